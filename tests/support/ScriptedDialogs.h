#pragma once
// Dialogs for tests: records every box shown and answers questions from a script.

#include "core/connection/Dialogs.h"

#include <QStringList>
#include <QTest>

#include <deque>

namespace olmartest {

class ScriptedDialogs final : public olmar::Dialogs {
public:
    struct Shown {
        QString kind; // "information", "question" or "error"
        QString text;
        QString caption;
    };

    void information(const QString &text, const QString &caption) override
    {
        shown.push_back({QStringLiteral("information"), text, caption});
    }
    bool question(const QString &text, const QString &caption) override
    {
        shown.push_back({QStringLiteral("question"), text, caption});
        if (answers.empty()) {
            // A question the test did not expect is a failure of the test, not a "No".
            QTest::qFail(qPrintable(QStringLiteral("unscripted question: ") + text), __FILE__, __LINE__);
            return false;
        }
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void error(const QString &text) override { shown.push_back({QStringLiteral("error"), text, {}}); }

    std::deque<bool> answers; // answers to the next questions, Yes = true
    std::vector<Shown> shown;
};

} // namespace olmartest
