#pragma once
// What olmar7ctl shows on standard error: the log's lines as the window's log pane shows
// them (coloured only on a terminal), and the program's own notes and errors. With quiet
// only the red lines and the errors remain.

#include "core/connection/LogLines.h"

#include <QObject>
#include <QString>

namespace olmar::ctl {

class TerminalLog : public QObject {
    Q_OBJECT
public:
    TerminalLog(bool quiet, QString unit);

    // Prints every line the log adds from now on.
    void follow(LogLines &lines);
    // A note of the program's own ("nothing to write"); left out when quiet.
    void note(const QString &text);
    // An error; always shown.
    void error(const QString &text);

private:
    void print(const QString &text, TColor color);
    void linesChanged(int count);

    LogLines *lines_ = nullptr;
    int printed_ = 0;
    bool quiet_;
    bool colour_;
    QString unit_;
};

} // namespace olmar::ctl
