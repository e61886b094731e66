#include "core/connection/EventLog.h"

#include <QDir>

namespace olmar {

// ---- EventLog --------------------------------------------------------------------------

EventLog::EventLog(Clock &clock, QString logFolder, FileSystem &fs)
    : clock_(clock), logFolder_(std::move(logFolder)), fs_(fs)
{
}

QString EventLog::logFilePath() const
{
    return logFile_.isEmpty() ? QDir(logFolder_).filePath(QStringLiteral("Log.txt")) : logFile_;
}

QString EventLog::paneTime(const QDateTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); }

QString EventLog::fileStamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("dd.MM.yy HH:mm:ss:zzz"));
}

QString EventLog::removeCrLfPairs(QString msg)
{
    // Always the first pair, until none is left: taking a pair out may join a CR and
    // an LF into a new pair, which goes too.
    for (qsizetype pos = msg.indexOf(QStringLiteral("\r\n")); pos >= 0;
         pos = msg.indexOf(QStringLiteral("\r\n"), pos > 0 ? pos - 1 : 0))
        msg.remove(pos, 2);
    return msg;
}

void EventLog::OutlogDisplay(const QString &aMsg, TColor aColor)
{
    lines_.appendLine(paneTime(clock_.now()) + QStringLiteral("  ") + prefix_ + aMsg, aColor);
    processPendingEvents();
}

void EventLog::_Outlog(const QString &aMsg, TColor aColor)
{
    OutlogDisplay(aMsg, aColor);
    writeFileLine(removeCrLfPairs(aMsg));
}

void EventLog::WriteToLog(const QString &aMsg) { writeFileLine(aMsg); }

void EventLog::writeFileLine(const QString &msg)
{
    if (msg.isEmpty())
        return;
    const QString line = fileStamp(clock_.now()) + QLatin1Char('\t') + prefix_ + msg + QStringLiteral("\r\n");
    // Opened, appended to and closed for every line, so each line is on disk at once, and
    // a file that failed is tried again at the next line (freeing space resumes the log).
    try {
        appendToFile(logFilePath(), toWindows1251(line), fs_);
        fileFailing_ = false;
    } catch (const FileRefused &e) {
        if (fileFailing_)
            return;
        fileFailing_ = true;
        // Pane only, and without running pending events: the caller may be a log call
        // made from inside an event handler.
        lines_.appendLine(paneTime(clock_.now()) + QStringLiteral("  ") + fileWriteErrorText(logFilePath(), e.reason()),
                          clRed);
    }
}

} // namespace olmar
