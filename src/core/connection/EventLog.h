#pragma once
// The event log: coloured, time-stamped lines for the log pane (kept in LogLines, which the
// pane shows) and lines in "Log.txt" beside the executable.

#include "core/connection/Clock.h"
#include "core/connection/LogLines.h"

#include <QString>

namespace olmar {

class EventLog {
public:
    // logFolder is the folder that holds "Log.txt" (the executable's folder).
    EventLog(Clock &clock, QString logFolder);

    // The pane's lines.
    LogLines &lines() { return lines_; }
    const LogLines &lines() const { return lines_; }
    QString logFilePath() const;
    // Writes the file lines to this file instead of "Log.txt" in the log folder.
    void setLogFile(const QString &path) { logFile_ = path; }
    // Text put before every message, in the pane and in the file: the name of the unit a
    // line is about when several units are configured at once.
    void setMessagePrefix(const QString &prefix) { prefix_ = prefix; }

    // Pane line and file line (with CR LF pairs taken out of the file line).
    void _Outlog(const QString &aMsg, TColor aColor);
    // Pane line only.
    void OutlogDisplay(const QString &aMsg, TColor aColor);
    // File line only, message unchanged.
    void WriteToLog(const QString &aMsg);

    // Text helpers, public for tests.
    static QString removeCrLfPairs(QString msg);
    static QString paneTime(const QDateTime &t);
    static QString fileStamp(const QDateTime &t);

private:
    void appendToFile(const QString &msg);

    Clock &clock_;
    QString logFolder_;
    QString logFile_;
    QString prefix_;
    LogLines lines_;
};

// Converts text to Windows-1251 through the system's converter; characters it cannot
// represent become '?'.
QByteArray toWindows1251(const QString &text);

} // namespace olmar
