#pragma once
// The lines of the log pane with their colours, kept apart from any widget: the event log
// appends to it, the pane in the window draws what of it is visible. The lines' text is
// packed into large blocks, so a long session costs little more than its text.

#include <QObject>
#include <QString>
#include <QStringView>

#include <climits>
#include <vector>

namespace olmar {

// The program's colour values (0x00BBGGRR; a top byte of 0xFF names a system colour).
using TColor = quint32;
constexpr TColor clRed = 0x000000FF;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clGreen = 0x00008000;
constexpr TColor clWindowText = 0xFF000008;

class LogLines : public QObject {
    Q_OBJECT
public:
    // The log starts with one empty line in the window-text colour, which the first
    // message follows.
    explicit LogLines(QObject *parent = nullptr);

    // Appends text as new line(s) in the colour; a CR LF inside continues on a new line, and
    // a CR or LF on its own is shown as a blank.
    void appendLine(const QString &text, TColor color);
    // Takes the last line away; the first line is only emptied.
    void deleteLastLine();

    int lineCount() const { return int(lines_.size()); }
    QString lineText(int index) const;
    // The line's text without a copy; valid until the log next changes.
    QStringView lineView(int index) const;
    TColor lineColor(int index) const;

    // The log as one text, its lines joined by LF (no LF after the last one): where a line
    // starts in it, the line that holds an offset (an LF belongs to the line it ends), and
    // its length.
    qsizetype textStart(int index) const;
    int lineAtTextOffset(qsizetype offset) const;
    qsizetype textLength() const;

    // Appends to `found` the lines in [first, end) that hold `needle`, compared without
    // regard to case, in order, at most `limit` of them. Searches the packed text blocks,
    // not copies of the lines.
    void findLines(QStringView needle, int first, int end, std::vector<int> &found, int limit = INT_MAX) const;

signals:
    // Lines were added at the end or taken from it; the count is the new number of lines.
    void linesChanged(int lineCount);
    // The last line was taken away (or, for the only line, emptied); sent before
    // linesChanged, with the text the line had.
    void lineRemoved(int index, const QString &text);

private:
    struct Line {
        quint32 block;
        quint32 offset;
        quint32 length;
        TColor color;
        qint64 start; // offset in the log as one text
    };
    void appendOne(const QString &text, TColor color);

    std::vector<QString> blocks_; // each at most BlockChars long, filled in turn
    std::vector<Line> lines_;
};

} // namespace olmar
