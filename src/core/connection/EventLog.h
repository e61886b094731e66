#pragma once
// The event log: coloured, time-stamped lines in the log pane and lines in "Log.txt"
// beside the executable.

#include "core/connection/Clock.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QString>
#include <QTimer>

namespace olmar {

// The program's colour values (0x00BBGGRR; a top byte of 0xFF names a system colour).
using TColor = quint32;
constexpr TColor clRed = 0x000000FF;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clGreen = 0x00008000;
constexpr TColor clWindowText = 0xFF000008;

// The colour a TColor is shown in (clWindowText becomes the palette's window text).
QColor toQColor(TColor color);

// The log pane: a plain-text widget that keeps one colour per line, appends at the end,
// can delete its last line and follows the newest line.
class LogPane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LogPane(QWidget *parent = nullptr);

    // Appends text as new line(s) in the colour; a CR LF inside continues on a new line.
    void appendLine(const QString &text, TColor color);
    void deleteLastLine();
    int lineCount() const;
    QString lineText(int index) const;
    TColor lineColor(int index) const;

private:
    // Lines come faster than anyone can read them: the pane shows the newest line and
    // repaints at most once a frame, however many lines arrived in between.
    void scheduleFrame();
    void showFrame();

    QTimer *frameTimer_;
};

class EventLog {
public:
    // logFolder is the folder that holds "Log.txt" (the executable's folder).
    EventLog(Clock &clock, QString logFolder);

    void setPane(LogPane *pane) { pane_ = pane; }
    LogPane *pane() const { return pane_; }
    QString logFilePath() const;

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
    LogPane *pane_ = nullptr;
};

// Converts text to Windows-1251 through the system's converter; characters it cannot
// represent become '?'.
QByteArray toWindows1251(const QString &text);

} // namespace olmar
