#pragma once
// Every message box and question of the program goes through Dialogs, so the core never
// shows a window itself: the main window gives the real boxes, tests give scripted answers
// and see what was shown.

#include <QString>

namespace olmar {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Information icon, OK button.
    virtual void information(const QString &text, const QString &caption) = 0;
    // Question icon, Yes and No buttons; true when the answer is Yes.
    virtual bool question(const QString &text, const QString &caption) = 0;
    // The error box that shows the text of an error that ended an operation.
    virtual void error(const QString &text) = 0;
};

} // namespace olmar
