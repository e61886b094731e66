#include "core/connection/LogLines.h"

#include <QStringView>

namespace olmar {

namespace {
// Characters of one text block: large enough that blocks are few, small enough that
// filling one never copies much.
constexpr qsizetype BlockChars = 256 * 1024;
} // namespace

LogLines::LogLines(QObject *parent) : QObject(parent)
{
    lines_.push_back({0, 0, 0, clWindowText});
}

void LogLines::appendOne(const QString &text, TColor color)
{
    if (blocks_.empty() || blocks_.back().size() + text.size() > BlockChars) {
        blocks_.emplace_back();
        blocks_.back().reserve(qMax(BlockChars, text.size()));
    }
    QString &block = blocks_.back();
    lines_.push_back({quint32(blocks_.size() - 1), quint32(block.size()), quint32(text.size()), color});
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
    Line &last = lines_.back();
    if (!blocks_.empty() && last.length > 0 && last.block == blocks_.size() - 1
        && last.offset + last.length == quint32(blocks_.back().size()))
        blocks_.back().truncate(last.offset); // its text is the block's tail: reuse the room
    if (lines_.size() == 1)
        lines_.front() = {0, 0, 0, clWindowText};
    else
        lines_.pop_back();
    emit linesChanged(lineCount());
}

QString LogLines::lineText(int index) const
{
    if (index < 0 || index >= lineCount())
        return QString();
    const Line &l = lines_[size_t(index)];
    if (l.length == 0)
        return QString();
    return blocks_[l.block].mid(l.offset, l.length);
}

TColor LogLines::lineColor(int index) const
{
    if (index < 0 || index >= lineCount())
        return clWindowText;
    return lines_[size_t(index)].color;
}

} // namespace olmar
