#include "core/connection/EventLog.h"

#include <QDir>
#include <QFile>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

namespace olmar {

QColor toQColor(TColor color)
{
    if ((color & 0xFF000000u) == 0xFF000000u)
        return QPalette().color(QPalette::WindowText);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// ---- LogPane ---------------------------------------------------------------------------

LogPane::LogPane(QWidget *parent) : QPlainTextEdit(parent), frameTimer_(new QTimer(this))
{
    frameTimer_->setSingleShot(true);
    frameTimer_->setInterval(30);
    connect(frameTimer_, &QTimer::timeout, this, &LogPane::showFrame);
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setUndoRedoEnabled(false);
    // The pane starts with a single empty line, which the first message follows.
}

void LogPane::appendLine(const QString &text, TColor color)
{
    QTextCharFormat format;
    format.setForeground(toQColor(color));
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const QStringList parts = text.split(QStringLiteral("\r\n"));
    for (const QString &part : parts) {
        cursor.insertBlock(QTextBlockFormat(), format);
        cursor.insertText(part, format);
        cursor.block().setUserState(int(color));
    }
    scheduleFrame();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum()); // follow the newest line
}

void LogPane::scheduleFrame()
{
    if (frameTimer_->isActive())
        return;
    viewport()->setUpdatesEnabled(false);
    verticalScrollBar()->setUpdatesEnabled(false);
    frameTimer_->start();
}

void LogPane::showFrame()
{
    viewport()->setUpdatesEnabled(true);
    verticalScrollBar()->setUpdatesEnabled(true);
    viewport()->update();
}

void LogPane::deleteLastLine()
{
    scheduleFrame();
    const QTextBlock last = document()->lastBlock();
    QTextCursor cursor(last);
    if (last.blockNumber() == 0) {
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.block().setUserState(-1);
        return;
    }
    // Take the line together with the line break before it; the line above keeps its colour.
    const int aboveState = last.previous().userState();
    cursor.movePosition(QTextCursor::PreviousCharacter);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    document()->lastBlock().setUserState(aboveState);
}

int LogPane::lineCount() const { return document()->blockCount(); }

QString LogPane::lineText(int index) const
{
    return document()->findBlockByNumber(index).text();
}

TColor LogPane::lineColor(int index) const
{
    // Every appended line keeps its colour as the block's user state; the pane's first,
    // empty line has none and shows in the window-text colour.
    const int state = document()->findBlockByNumber(index).userState();
    return state == -1 ? clWindowText : TColor(quint32(state));
}

// ---- EventLog --------------------------------------------------------------------------

EventLog::EventLog(Clock &clock, QString logFolder) : clock_(clock), logFolder_(std::move(logFolder))
{
}

QString EventLog::logFilePath() const { return QDir(logFolder_).filePath(QStringLiteral("Log.txt")); }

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
    // The pane holds its redrawing itself and repaints once a frame (LogPane).
    if (pane_)
        pane_->appendLine(paneTime(clock_.now()) + QStringLiteral("  ") + aMsg, aColor);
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
    const QString line = fileStamp(clock_.now()) + QLatin1Char('\t') + msg + QStringLiteral("\r\n");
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
