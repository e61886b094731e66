#include "core/connection/LogLines.h"

#include <algorithm>

namespace olmar {

namespace {
// Characters of one text block: large enough that blocks are few, small enough that
// filling one never copies much.
constexpr qsizetype BlockChars = 256 * 1024;
} // namespace

LogLines::LogLines(QObject *parent) : QObject(parent)
{
    lines_.push_back({0, 0, 0, clWindowText, 0});
}

void LogLines::appendOne(const QString &text, TColor color)
{
    if (blocks_.empty() || blocks_.back().size() + text.size() > BlockChars) {
        blocks_.emplace_back();
        blocks_.back().reserve(qMax(BlockChars, text.size()));
    }
    QString &block = blocks_.back();
    const Line &previous = lines_.back();
    const qint64 start = previous.start + previous.length + 1;
    lines_.push_back({quint32(blocks_.size() - 1), quint32(block.size()), quint32(text.size()), color, start});
    block.append(text);
}

namespace {
// A CR or LF that is not part of a CR LF pair (the unit's echoes can carry one) becomes a
// blank: the line stays one line, in its colour.
QString withoutLoneBreaks(QString piece)
{
    for (QChar &c : piece) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return piece;
}
} // namespace

void LogLines::appendLine(const QString &text, TColor color)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QStringLiteral("\r\n"), start);
        if (end < 0) {
            appendOne(withoutLoneBreaks(text.mid(start)), color);
            break;
        }
        appendOne(withoutLoneBreaks(text.mid(start, end - start)), color);
        start = end + 2;
    }
    emit linesChanged(lineCount());
}

void LogLines::deleteLastLine()
{
    const int lastIndex = lineCount() - 1;
    const QString removed = lineText(lastIndex);
    Line &last = lines_.back();
    if (!blocks_.empty() && last.length > 0 && last.block == blocks_.size() - 1
        && last.offset + last.length == quint32(blocks_.back().size()))
        blocks_.back().truncate(last.offset); // its text is the block's tail: reuse the room
    if (lines_.size() == 1)
        lines_.front() = {0, 0, 0, clWindowText, 0};
    else
        lines_.pop_back();
    emit lineRemoved(lastIndex, removed);
    emit linesChanged(lineCount());
}

QString LogLines::lineText(int index) const { return lineView(index).toString(); }

QStringView LogLines::lineView(int index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    const Line &l = lines_[size_t(index)];
    if (l.length == 0)
        return {};
    return QStringView(blocks_[l.block]).mid(l.offset, l.length);
}

qsizetype LogLines::textStart(int index) const
{
    if (index <= 0)
        return 0;
    if (index >= lineCount())
        return textLength();
    return qsizetype(lines_[size_t(index)].start);
}

qsizetype LogLines::textLength() const
{
    const Line &last = lines_.back();
    return qsizetype(last.start + last.length);
}

int LogLines::lineAtTextOffset(qsizetype offset) const
{
    if (offset <= 0)
        return 0;
    // The last line that starts at or before the offset.
    const auto after = std::upper_bound(lines_.begin(), lines_.end(), qint64(offset),
                                        [](qint64 value, const Line &l) { return value < l.start; });
    return int(after - lines_.begin()) - 1;
}

TColor LogLines::lineColor(int index) const
{
    if (index < 0 || index >= lineCount())
        return clWindowText;
    return lines_[size_t(index)].color;
}

void LogLines::findLines(QStringView needle, int first, int end, std::vector<int> &found, int limit) const
{
    first = qMax(first, 0);
    end = qMin(end, lineCount());
    if (needle.isEmpty() || limit <= 0)
        return;
    int left = limit;
    const auto begin = lines_.begin();
    int i = first;
    while (i < end) {
        // Lines i to blockEnd - 1 lie side by side in one block, without separators: one
        // search runs over all of them, and a hit is kept only when it lies inside one line.
        const quint32 block = lines_[size_t(i)].block;
        const int blockEnd = int(std::upper_bound(begin + i, begin + end, block,
                                                  [](quint32 b, const Line &l) { return b < l.block; })
                                 - begin);
        if (block >= blocks_.size()) { // lines with no text yet
            i = blockEnd;
            continue;
        }
        const Line &lastLine = lines_[size_t(blockEnd - 1)];
        const QStringView text = QStringView(blocks_[block]).left(qsizetype(lastLine.offset + lastLine.length));
        int next = i; // lines before it are done
        qsizetype from = lines_[size_t(i)].offset;
        for (;;) {
            const qsizetype pos = text.indexOf(needle, from, Qt::CaseInsensitive);
            if (pos < 0)
                break;
            // Usually the hit is in the first line not yet done: no search for its line then.
            const int holder =
                next + 1 >= blockEnd || pos < qsizetype(lines_[size_t(next + 1)].offset)
                    ? next
                    : int(std::upper_bound(begin + next, begin + blockEnd, pos,
                                           [](qsizetype p, const Line &l) { return p < qsizetype(l.offset); })
                          - begin)
                          - 1;
            const Line &line = lines_[size_t(holder)];
            if (pos + needle.size() > qsizetype(line.offset + line.length)) {
                from = pos + 1; // runs into the next line: not a hit
                continue;
            }
            found.push_back(holder);
            if (--left == 0)
                return;
            next = holder + 1;
            if (next >= blockEnd)
                break;
            from = lines_[size_t(next)].offset;
        }
        i = blockEnd;
    }
}

} // namespace olmar
