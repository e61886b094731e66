/*
 * Exposes the log pane to Qt's accessibility as one read-only, multi-line text: the log's lines
 * joined by LF, with offsets counted over that text through LogLines (textStart, lineAtTextOffset,
 * lineView, textLength). A factory, registered once by installLogPaneAccessibility, builds a
 * LogPaneAccessible whenever Qt asks about a LogPane. Selection and caret translate between
 * character offsets and the pane's whole-line selection. Reading reports the span of the selected
 * lines, and writing selects every line a range touches and then scrolls to it. Line and paragraph
 * boundaries, attributes and geometry are answered line by line without building the whole text,
 * and offsets wider than an int are clamped by accessibleOffset.
 */
#include "gui/widgets/LogPaneAccessible.h"

#include "gui/widgets/LogPane.h"

#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace olmar {

namespace {

// Qt passes each installed factory an object's class name; this factory answers only for LogPane
// and returns null otherwise, so other objects get their usual interfaces.
QAccessibleInterface *logPaneFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(LogPane::staticMetaObject.className()))
        if (auto *pane = qobject_cast<LogPane *>(object))
            return new LogPaneAccessible(pane);
    return nullptr;
}

// Formats a colour as "rgb(r,g,b)" for the attribute string; the alpha channel is dropped.
QString rgb(const QColor &c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

} // namespace

// Clamps to 0..INT_MAX, so a log of 3000000000 characters reports 2147483647, and a negative
// offset gives 0.
int accessibleOffset(qsizetype offset) { return int(std::clamp<qsizetype>(offset, 0, INT_MAX)); }

void installLogPaneAccessibility()
{
    // The function-local static runs the lambda once, so calling this from every pane installs the
    // factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&logPaneFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// The role is EditableText, but state() below marks the text read-only and not editable.
LogPaneAccessible::LogPaneAccessible(LogPane *pane) : QAccessibleWidget(pane, QAccessible::EditableText) {}

LogPane *LogPaneAccessible::pane() const { return static_cast<LogPane *>(widget()); }

QAccessible::State LogPaneAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.editable = false;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString LogPaneAccessible::text(QAccessible::Text t) const
{
    // Value builds the whole log as one string, so its cost grows with the log's length.
    if (t == QAccessible::Value)
        return text(0, characterCount());
    return QAccessibleWidget::text(t);
}

void *LogPaneAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // Qt finds the text interface only through this cast, even though the class inherits it.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

// ---- caret and selection ---------------------------------------------------------------

void LogPaneAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // There is at most one selection, so any index other than 0, or no selection at all, reports
    // 0..0.
    if (selectionIndex != 0 || !pane()->hasSelection())
        return;
    const LogLines &lines = pane()->lines();
    // The range runs from the first selected line's start to the end of the last line's text, with
    // its LF excluded; for lines starting at 10 and 20, where the second is 5 long, this gives
    // 10..25.
    const int last = pane()->selectionLast();
    *startOffset = accessibleOffset(lines.textStart(pane()->selectionFirst()));
    *endOffset = accessibleOffset(lines.textStart(last) + lines.lineView(last).size());
}

int LogPaneAccessible::selectionCount() const { return pane()->hasSelection() ? 1 : 0; }

// An added range replaces the single selection.
void LogPaneAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void LogPaneAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        pane()->clearSelection();
}

void LogPaneAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // The pane selects whole lines: every line the range touches.
    const LogLines &lines = pane()->lines();
    const int anchor = lines.lineAtTextOffset(startOffset);
    // endOffset is exclusive, so the last character touched is endOffset - 1. With a line starting
    // at 20, the range 10..20 ends on the line holding 19, not that line; an empty range selects
    // just the line under start.
    const int caret = lines.lineAtTextOffset(endOffset > startOffset ? endOffset - 1 : endOffset);
    pane()->selectLines(anchor, caret);
    pane()->scrollToLine(caret);
}

int LogPaneAccessible::cursorPosition() const
{
    const int caret = pane()->caretLine();
    // The caret is reported at the start of its line; with no caret the offset is 0.
    return caret >= 0 ? accessibleOffset(pane()->lines().textStart(caret)) : 0;
}

void LogPaneAccessible::setCursorPosition(int position)
{
    const int line = pane()->lines().lineAtTextOffset(position);
    // Moving the caret selects the line it lands on, as a click in the pane does.
    pane()->selectLines(line, line);
    pane()->scrollToLine(line);
}

// ---- text ------------------------------------------------------------------------------

QString LogPaneAccessible::text(int startOffset, int endOffset) const
{
    const LogLines &lines = pane()->lines();
    const qsizetype length = lines.textLength();
    // Start and end are clamped into the text, with end never before start, so a reversed or
    // out-of-range request yields an empty or shortened string.
    const qsizetype start = std::clamp<qsizetype>(startOffset, 0, length);
    const qsizetype end = std::clamp<qsizetype>(endOffset, start, length);
    QString text;
    text.reserve(end - start);
    // The loop starts at the line holding start and stops at the first line that begins at or
    // after end.
    for (int line = lines.lineAtTextOffset(start); line < lines.lineCount(); ++line) {
        const qsizetype lineStart = lines.textStart(line);
        if (lineStart >= end)
            break;
        // An LF goes before each line that begins after start. For lines "ab" and "cd" (starting
        // at 0 and 3), text(1, 4) gives "b", then LF, then "c".
        if (lineStart > start)
            text += QLatin1Char('\n');
        const QStringView view = lines.lineView(line);
        const qsizetype from = std::max<qsizetype>(0, start - lineStart);
        const qsizetype to = std::min<qsizetype>(view.size(), end - lineStart);
        if (to > from)
            text += view.mid(from, to - from);
    }
    return text;
}

int LogPaneAccessible::characterCount() const { return accessibleOffset(pane()->lines().textLength()); }

QString LogPaneAccessible::lineRange(int line, int *startOffset, int *endOffset) const
{
    const LogLines &lines = pane()->lines();
    const QStringView view = lines.lineView(line);
    *startOffset = accessibleOffset(lines.textStart(line));
    *endOffset = accessibleOffset(lines.textStart(line) + view.size());
    return view.toString();
}

// Lines and paragraphs are the pane's lines, found without building the whole text; other
// units fall back to the general way.
QString LogPaneAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                        int *endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary && boundaryType != QAccessible::ParagraphBoundary)
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    return lineRange(pane()->lines().lineAtTextOffset(offset), startOffset, endOffset);
}

QString LogPaneAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                            int *endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary && boundaryType != QAccessible::ParagraphBoundary)
        return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
    const int line = pane()->lines().lineAtTextOffset(offset);
    // The first line has no line before it, so the result is empty at 0..0.
    if (line == 0) {
        *startOffset = *endOffset = 0;
        return QString();
    }
    return lineRange(line - 1, startOffset, endOffset);
}

QString LogPaneAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                           int *endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary && boundaryType != QAccessible::ParagraphBoundary)
        return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
    const int line = pane()->lines().lineAtTextOffset(offset);
    // The last line has no line after it, so the result is empty with both offsets at the end of
    // the text.
    if (line + 1 >= pane()->lineCount()) {
        *startOffset = *endOffset = characterCount();
        return QString();
    }
    return lineRange(line + 1, startOffset, endOffset);
}

QString LogPaneAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    const LogLines &lines = pane()->lines();
    // Outside the text there is no run, so both offsets are -1 and there are no attributes.
    if (offset < 0 || offset >= characterCount()) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    // The run is the line with the LF that ends it: one colour each.
    const int line = lines.lineAtTextOffset(offset);
    *startOffset = accessibleOffset(lines.textStart(line));
    *endOffset = line + 1 < lines.lineCount() ? accessibleOffset(lines.textStart(line + 1)) : characterCount();
    // The background is the viewport's background-role colour. The foreground is the line's
    // unselected colour, so selection highlighting is not reported.
    const QWidget *viewport = pane()->viewport();
    return QStringLiteral("bg-color:%1;fg-color:%2;")
        .arg(rgb(viewport->palette().color(viewport->backgroundRole())), rgb(pane()->shownColor(line)));
}

// ---- geometry --------------------------------------------------------------------------

QRect LogPaneAccessible::characterRect(int offset) const
{
    const LogLines &lines = pane()->lines();
    const int line = lines.lineAtTextOffset(offset);
    // An offset on a line's LF gives a column equal to the line's length.
    const int column = int(offset - lines.textStart(line));
    const QRect rect = pane()->textRect(line, column, 1);
    // textRect is in viewport coordinates, and Qt expects screen coordinates.
    return QRect(pane()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int LogPaneAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint p = pane()->viewport()->mapFromGlobal(point);
    // Points outside the viewport, such as on the scroll bars, give -1.
    if (!pane()->viewport()->rect().contains(p))
        return -1;
    const int line = pane()->lineAt(p);
    // lineAt returns the nearest line even for a point below all lines, so this rectangle check
    // tells those points apart.
    if (!pane()->lineRect(line).contains(p))
        return -1; // below the last line
    // columnAt returns the line's length past its end, so a point to the right of the text gives
    // the offset of that line's LF.
    return accessibleOffset(pane()->lines().textStart(line) + pane()->columnAt(line, p.x()));
}

void LogPaneAccessible::scrollToSubstring(int startIndex, int)
{
    // Only the start is used; the pane scrolls as little as needed to show its line.
    pane()->scrollToLine(pane()->lines().lineAtTextOffset(startIndex));
}

} // namespace olmar
