#include "core/connection/EventLog.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

namespace olmar {

// ---- EventLog --------------------------------------------------------------------------

EventLog::EventLog(Clock &clock, QString logFolder) : clock_(clock), logFolder_(std::move(logFolder))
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
    appendToFile(removeCrLfPairs(aMsg));
}

void EventLog::WriteToLog(const QString &aMsg) { appendToFile(aMsg); }

void EventLog::appendToFile(const QString &msg)
{
    if (msg.isEmpty())
        return;
    const QString line = fileStamp(clock_.now()) + QLatin1Char('\t') + prefix_ + msg + QStringLiteral("\r\n");
    const QByteArray bytes = toWindows1251(line);
    // Opened, appended to and closed for every line, so each line is on disk at once.
    const QByteArray path = QFile::encodeName(logFilePath());
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return; // a log that cannot be written loses the line silently
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
}

QByteArray toWindows1251(const QString &text)
{
    QByteArray out;
    iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
    if (cd == iconv_t(-1))
        return text.toLatin1();
    QByteArray in = text.toUtf8();
    out.resize(in.size() + 4);
    char *inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        if (errno == EILSEQ) {
            // A character without a Windows-1251 code: write '?' and skip its UTF-8 bytes.
            if (outLeft == 0)
                break;
            *outPtr++ = '?';
            --outLeft;
            int len = 1;
            const unsigned char lead = static_cast<unsigned char>(*inPtr);
            if (lead >= 0xF0) len = 4;
            else if (lead >= 0xE0) len = 3;
            else if (lead >= 0xC0) len = 2;
            len = int(qMin<size_t>(size_t(len), inLeft));
            inPtr += len;
            inLeft -= size_t(len);
        } else {
            break;
        }
    }
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

} // namespace olmar
