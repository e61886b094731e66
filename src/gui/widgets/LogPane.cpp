/*
 * Shows a LogLines store as a scrolling list of coloured text lines and lets the user select whole
 * lines, copy them, save the whole log and step through the matches of a LogSearch. The pane keeps
 * no text of its own: it reads the lines on each paint. It listens to the store's linesChanged and
 * lineRemoved signals to keep the scroll range, the line selection and the count of lines already
 * announced to assistive technology up to date. The selection is held as anchor_ and caret_, each
 * -1 when unset. Repaints after new lines are batched by a 30 ms single-shot timer, and while the
 * view is not at the end a floating button offers to jump there.
 */
#include "gui/widgets/LogPane.h"

#include "core/config/FileWrites.h"
#include "core/connection/Dialogs.h"
#include "gui/widgets/LogFindBar.h"
#include "gui/widgets/LogPaneAccessible.h"
#include "gui/widgets/ReadableColours.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace olmar {

namespace {
constexpr int TextMargin = 4;
const QString SaveCaption = QStringLiteral("Сохранить журнал как");
} // namespace

// A value whose top byte is all ones takes the palette's WindowText. Any other value holds red in
// its low byte, then green, then blue, so 0x00336699 becomes red 0x99, green 0x66 and blue 0x33.
QColor toQColor(TColor color)
{
    if ((color & 0xFF000000u) == 0xFF000000u)
        return QPalette().color(QPalette::WindowText);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

LogPane::LogPane(LogLines &lines, QWidget *parent)
    : QAbstractScrollArea(parent), lines_(lines), search_(lines), announcedLines_(lines.lineCount())
{
    installLogPaneAccessibility();
    setAccessibleName(QStringLiteral("Журнал"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    // scheduleFrame freezes the vertical bar and starts this timer. The timeout then shows the bar
    // and the lines as they are at that moment, so a burst of new lines within 30 ms costs one
    // repaint.
    frameTimer_.setSingleShot(true);
    frameTimer_.setInterval(30);
    connect(&frameTimer_, &QTimer::timeout, this, [this] {
        verticalScrollBar()->setUpdatesEnabled(true);
        verticalScrollBar()->update();
        viewport()->update();
    });
    connect(&lines_, &LogLines::linesChanged, this, &LogPane::linesChanged);
    connect(&lines_, &LogLines::lineRemoved, this, &LogPane::lineRemoved);
    connect(&search_, &LogSearch::matchesChanged, viewport(), qOverload<>(&QWidget::update));

    newLinesMarker_ = new QToolButton(this);
    newLinesMarker_->setObjectName(QStringLiteral("NewLinesMarker"));
    newLinesMarker_->setText(QStringLiteral("↓ Новые строки"));
    newLinesMarker_->setAccessibleName(QStringLiteral("Новые строки: перейти к концу журнала"));
    newLinesMarker_->setToolTip(QStringLiteral("Ниже появились новые строки; перейти к концу журнала"));
    newLinesMarker_->setCursor(Qt::ArrowCursor);
    newLinesMarker_->setFocusPolicy(Qt::NoFocus);
    newLinesMarker_->hide();
    connect(newLinesMarker_, &QToolButton::clicked, this, &LogPane::scrollToEnd);

    makeActions();
    updateScrollBars();
}

LogPane::~LogPane()
{
    // The scroll bars go with the base class, after this pane's own members.
    disconnect(&lines_, nullptr, this, nullptr);
    // Blocked so that range or value changes while the bars are torn down cannot call back into
    // this pane's overrides, such as scrollContentsBy. Disconnecting from the store likewise keeps
    // its signals from reaching a pane that is going away.
    verticalScrollBar()->blockSignals(true);
    horizontalScrollBar()->blockSignals(true);
}

void LogPane::makeActions()
{
    // An action given UnknownKey gets no shortcut and is reachable from the menu only, as the save
    // action is.
    const auto make = [this](const QString &text, QKeySequence::StandardKey key, auto slot) {
        auto *action = new QAction(text, this);
        if (key != QKeySequence::UnknownKey) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetShortcut);
            addAction(action); // the shortcut works while the pane has the focus
        }
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    copyAction_ = make(QStringLiteral("Копировать"), QKeySequence::Copy, [this] { copy(); });
    selectAllAction_ = make(QStringLiteral("Выделить всё"), QKeySequence::SelectAll, [this] { selectAll(); });
    // Opened once the menu that chose it has closed, so the focus it gives the find bar
    // is not handed back to the pane as the menu goes.
    findAction_ = make(QStringLiteral("Найти…"), QKeySequence::Find,
                       [this] { QMetaObject::invokeMethod(this, &LogPane::openFind, Qt::QueuedConnection); });
    saveAction_ = make(QStringLiteral("Сохранить журнал как…"), QKeySequence::UnknownKey, [this] { saveAs(); });
    // Copy stays off until a selection exists; selectionWasChanged switches it.
    copyAction_->setEnabled(false);
    findAction_->setEnabled(false); // until a find bar is there to open
}

QMenu *LogPane::makeContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("LogPaneMenu"));
    menu->addAction(copyAction_);
    menu->addAction(selectAllAction_);
    menu->addSeparator();
    menu->addAction(findAction_);
    menu->addAction(saveAction_);
    return menu;
}

// ---- geometry and scrolling ------------------------------------------------------------

int LogPane::rowHeight() const { return fontMetrics().lineSpacing(); }

// Counts whole rows only, and at least one, so paging and the scroll range still work in a
// viewport shorter than a line.
int LogPane::visibleRows() const { return qMax(1, viewport()->height() / qMax(1, rowHeight())); }

int LogPane::firstVisibleLine() const { return verticalScrollBar()->value(); }

QRect LogPane::lineRect(int index) const
{
    return QRect(0, (index - firstVisibleLine()) * rowHeight(), viewport()->width(), rowHeight());
}

// For points above the viewport the row is rounded toward minus infinity. With rows 16 pixels
// high, y = -1 gives row -1 and y = -17 gives row -2. The line is then clamped to the lines that
// exist.
int LogPane::lineAt(const QPoint &viewportPoint) const
{
    const int y = viewportPoint.y();
    const int row = y < 0 ? -1 - (-y - 1) / rowHeight() : y / rowHeight();
    return qBound(0, firstVisibleLine() + row, lineCount() - 1);
}

// The rectangle covers count characters from column, shifted by the margin and the horizontal
// scroll. An empty span still gets one average character's width, so it remains visible.
QRect LogPane::textRect(int line, int column, int count) const
{
    const QStringView text = lines_.lineView(line);
    const QFontMetrics metrics = fontMetrics();
    const int x = TextMargin - horizontalScrollBar()->value()
                  + metrics.horizontalAdvance(text.left(column).toString());
    const QString part = text.mid(column, count).toString();
    const int width = part.isEmpty() ? metrics.averageCharWidth() : metrics.horizontalAdvance(part);
    return QRect(x, lineRect(line).top(), width, rowHeight());
}

// Returns the first column whose text, up to and including it, is wider than the offset, which is
// the character under x. Past the end of the line it returns the line length.
int LogPane::columnAt(int line, int x) const
{
    const QString text = lines_.lineText(line);
    const QFontMetrics metrics = fontMetrics();
    const int offset = x - TextMargin + horizontalScrollBar()->value();
    for (int column = 0; column < text.size(); ++column)
        if (metrics.horizontalAdvance(text.left(column + 1)) > offset)
            return column;
    return int(text.size());
}

void LogPane::scrollToLine(int index)
{
    QScrollBar *bar = verticalScrollBar();
    if (index < bar->value())
        bar->setValue(index);
    else if (index >= bar->value() + visibleRows())
        bar->setValue(index - visibleRows() + 1);
}

void LogPane::scrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    newLinesMarker_->hide();
}

bool LogPane::atEnd() const { return verticalScrollBar()->value() >= verticalScrollBar()->maximum(); }

// The vertical range ends where the last line fills the bottom row, so 100 lines in 20 rows give
// 0..80. The horizontal range uses widestSeen_, the widest line painted so far, plus both margins.
void LogPane::updateScrollBars()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, qMax(0, lines_.lineCount() - visibleRows()));
    bar->setPageStep(visibleRows());
    bar->setSingleStep(1);
    QScrollBar *across = horizontalScrollBar();
    across->setRange(0, qMax(0, widestSeen_ + 2 * TextMargin - viewport()->width()));
    across->setPageStep(viewport()->width());
}

void LogPane::updateScrollBarsFollowing()
{
    // Taken before the range changes, since a grown range would no longer count as being at the
    // end.
    const bool follow = atEnd();
    updateScrollBars();
    if (follow)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum()); // follow the newest line
}

void LogPane::linesChanged(int lineCount)
{
    // Taken before the bars move, so the marker shows only when the user had scrolled away from
    // the end. When the line count shrinks, caret and anchor are pulled onto the new last line: an
    // unset -1 stays -1, and with no lines left both become -1.
    const bool followed = atEnd();
    updateScrollBarsFollowing();
    // The selection stays on its lines; only lines taken from the end can take it along.
    if (caret_ >= lineCount || anchor_ >= lineCount) {
        caret_ = qMin(caret_, lineCount - 1);
        anchor_ = qMin(anchor_, lineCount - 1);
        selectionWasChanged();
    }
    // Lines past announcedLines_ are new; a shorter log only resets the count.
    if (lineCount > announcedLines_) {
        announceInserted(announcedLines_, lineCount);
        if (!followed)
            placeNewLinesMarker();
    }
    announcedLines_ = lineCount;
    scheduleFrame();
}

void LogPane::lineRemoved(int index, const QString &text)
{
    // After a removal the announced count follows the store, so the next linesChanged compares
    // against the reduced count. The removal is reported only while accessibility is active.
    announcedLines_ = lines_.lineCount();
    if (!QAccessible::isActive())
        return;
    // The line and the LF before it (the only line is emptied: its text alone).
    const int position = accessibleOffset(lines_.textLength());
    QAccessibleTextRemoveEvent event(this, position, index > 0 ? QLatin1Char('\n') + text : text);
    QAccessible::updateAccessibility(&event);
}

void LogPane::announceInserted(int firstLine, int endLine)
{
    if (!QAccessible::isActive())
        return;
    QString text;
    for (int i = firstLine; i < endLine; ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += lines_.lineView(i);
    }
    const int position = accessibleOffset(lines_.textStart(firstLine) - (firstLine > 0 ? 1 : 0));
    QAccessibleTextInsertEvent event(this, position, text);
    QAccessible::updateAccessibility(&event);
}

void LogPane::placeNewLinesMarker()
{
    // Sized to its text, placed 6 pixels from the viewport's right edge and 4 from its bottom, and
    // raised over the viewport.
    newLinesMarker_->adjustSize();
    const QRect area = viewport()->geometry();
    newLinesMarker_->move(area.right() - newLinesMarker_->width() - 6, area.bottom() - newLinesMarker_->height() - 4);
    newLinesMarker_->raise();
    newLinesMarker_->show();
}

void LogPane::scheduleFrame()
{
    // While a frame is pending, further calls only join it.
    if (frameTimer_.isActive())
        return;
    verticalScrollBar()->setUpdatesEnabled(false);
    frameTimer_.start();
}

void LogPane::scrollContentsBy(int, int)
{
    if (atEnd())
        newLinesMarker_->hide();
    // A scroll the user makes shows at once; one that follows new lines waits for the frame.
    if (!frameTimer_.isActive())
        viewport()->update();
}

void LogPane::resizeEvent(QResizeEvent *event)
{
    // Runs after the base has laid out the viewport, so visibleRows uses the new height. A view at
    // the end stays there, and the marker keeps to its corner.
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBarsFollowing();
    if (newLinesMarker_->isVisible())
        placeNewLinesMarker();
}

// ---- drawing ---------------------------------------------------------------------------

QColor LogPane::shownColor(int index) const
{
    return readableOn(toQColor(lines_.lineColor(index)), viewport()->palette().color(viewport()->backgroundRole()));
}

void LogPane::drawMatches(QPainter &painter, int line, bool selected)
{
    // Marks every case-insensitive occurrence, searching on from the end of each one, so marks
    // never overlap: "aaa" with the needle "aa" gets one mark.
    const QString &needle = search_.needle();
    if (needle.isEmpty() || search_.matchIndex(line) < 0)
        return;
    const QStringView text = lines_.lineView(line);
    // A light veil of the selection colour; on a selected line, of its text colour.
    QColor mark = palette().color(selected ? QPalette::HighlightedText : QPalette::Highlight);
    mark.setAlpha(selected ? 110 : 90);
    for (qsizetype pos = text.indexOf(needle, 0, Qt::CaseInsensitive); pos >= 0;
         pos = text.indexOf(needle, pos + needle.size(), Qt::CaseInsensitive))
        painter.fillRect(textRect(line, int(pos), int(needle.size())), mark);
}

void LogPane::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const int height = rowHeight();
    const int ascent = fontMetrics().ascent();
    const int first = firstVisibleLine();
    // Draws one row past the last full row, so a partly shown bottom line appears too.
    const int last = qMin(lines_.lineCount() - 1, first + visibleRows());
    const int dx = horizontalScrollBar()->value();
    const QColor background = viewport()->palette().color(viewport()->backgroundRole());
    const QColor selected = palette().color(QPalette::Highlight);
    const int selFirst = selectionFirst();
    const int selLast = selectionLast();
    // Each painted line is measured. widestSeen_ only grows, and the horizontal range is rebuilt
    // only when it did.
    int widest = widestSeen_;
    for (int i = first, y = 0; i <= last; ++i, y += height) {
        const QString text = lines_.lineText(i);
        const bool isSelected = i >= selFirst && i <= selLast;
        if (isSelected)
            painter.fillRect(QRect(0, y, viewport()->width(), height), selected);
        drawMatches(painter, i, isSelected);
        // A line's colour is made readable against what it actually sits on, which is the
        // highlight for selected lines.
        painter.setPen(readableOn(toQColor(lines_.lineColor(i)), isSelected ? selected : background));
        painter.drawText(TextMargin - dx, y + ascent, text);
        widest = qMax(widest, fontMetrics().horizontalAdvance(text));
        // The caret line gets a dotted frame only while the pane has the focus; the focus events
        // repaint to add or drop it.
        if (i == caret_ && hasFocus()) {
            painter.setPen(QPen(palette().color(isSelected ? QPalette::HighlightedText : QPalette::Text), 1, Qt::DotLine));
            painter.drawRect(QRect(0, y, viewport()->width() - 1, height - 1));
        }
    }
    if (widest != widestSeen_) {
        widestSeen_ = widest;
        updateScrollBars();
    }
}

// ---- selection and copy ----------------------------------------------------------------

void LogPane::selectLines(int anchor, int caret)
{
    // Both ends are clamped to existing lines. An unchanged pair returns early, so no signal or
    // accessibility event fires for nothing.
    const int last = lineCount() - 1;
    anchor = qBound(0, anchor, last);
    caret = qBound(0, caret, last);
    if (anchor == anchor_ && caret == caret_)
        return;
    anchor_ = anchor;
    caret_ = caret;
    selectionWasChanged();
}

void LogPane::clearSelection()
{
    // Only the anchor is unset; the caret stays, so keys and find steps go on from it.
    if (anchor_ < 0)
        return;
    anchor_ = -1;
    selectionWasChanged();
}

void LogPane::selectAll() { selectLines(0, lineCount() - 1); }

void LogPane::selectionWasChanged()
{
    copyAction_->setEnabled(hasSelection());
    viewport()->update();
    // Tells assistive technology that the caret moved to the start of the caret line (offset 0
    // with no caret). It then reports the selection as read back through the pane's own accessible
    // text interface, so the event agrees with what that interface gives.
    if (QAccessible::isActive()) {
        const int caretOffset = caret_ >= 0 ? accessibleOffset(lines_.textStart(caret_)) : 0;
        QAccessibleTextCursorEvent moved(this, caretOffset);
        QAccessible::updateAccessibility(&moved);
        int start = 0;
        int end = 0;
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(this))
            if (QAccessibleTextInterface *text = iface->textInterface())
                text->selection(0, &start, &end);
        QAccessibleTextSelectionEvent selection(this, start, end);
        QAccessible::updateAccessibility(&selection);
    }
    emit selectionChanged();
}

QString LogPane::selectedText() const
{
    if (!hasSelection())
        return QString();
    const int first = selectionFirst();
    const int last = selectionLast();
    // Reserves room for each line plus an LF, one more than needed, since the lines are joined
    // without a final LF.
    qsizetype size = 0;
    for (int i = first; i <= last; ++i)
        size += lines_.lineView(i).size() + 1;
    QString text;
    text.reserve(size);
    for (int i = first; i <= last; ++i) {
        if (i > first)
            text += QLatin1Char('\n');
        text += lines_.lineView(i);
    }
    return text;
}

void LogPane::copy() const
{
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

void LogPane::moveCaret(int line, bool extend)
{
    line = qBound(0, line, lineCount() - 1);
    // Extending keeps an existing anchor. With only a caret, the caret becomes the anchor. Without
    // extending, the selection collapses onto the line.
    if (extend && hasSelection())
        selectLines(anchor_, line);
    else if (extend && caret_ >= 0)
        selectLines(caret_, line);
    else
        selectLines(line, line);
    scrollToLine(line);
}

// ---- saving ----------------------------------------------------------------------------

bool LogPane::saveTo(const QString &path, QString *error) const
{
    // Every line, the last included, ends with an LF, and the text is written as UTF-8. error must
    // point to a string, because FileRefused's reason is stored there.
    QByteArray text;
    for (int i = 0; i < lineCount(); ++i) {
        text += lines_.lineView(i).toUtf8();
        text += '\n';
    }
    // Whole or not at all: a file left short (a full disk) is not put in place, the old one
    // (if any) stays.
    try {
        saveNamedFile(path, text);
    } catch (const FileRefused &e) {
        *error = e.reason();
        return false;
    }
    return true;
}

void LogPane::saveAs()
{
    // chooseSaveFile_, when set, replaces the file dialog; an empty path from either one means the
    // user cancelled.
    const QString path = chooseSaveFile_ ? chooseSaveFile_(this)
                                         : QFileDialog::getSaveFileName(
                                               this, SaveCaption, QDir::home().filePath(QStringLiteral("Журнал.txt")),
                                               QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*)"));
    if (path.isEmpty())
        return; // cancelled
    QString error;
    if (saveTo(path, &error))
        return;
    const QString text =
        QStringLiteral("Не удалось сохранить журнал в файл %1: %2").arg(QDir::toNativeSeparators(path), error);
    // The error goes through dialogs_ when it is set, else into a message box.
    if (dialogs_)
        dialogs_->error(text);
    else
        QMessageBox::critical(this, SaveCaption, text);
}

// ---- finding ---------------------------------------------------------------------------

void LogPane::setFindBar(LogFindBar *bar)
{
    findBar_ = bar;
    // The find action and Ctrl+F work only while a bar is registered; a null bar turns them off.
    findAction_->setEnabled(bar != nullptr);
}

void LogPane::openFind()
{
    if (findBar_)
        findBar_->open();
}

void LogPane::setFindText(const QString &text)
{
    search_.setNeedle(text);
    viewport()->update();
    // A new needle jumps to the next match from the caret line, or from the top visible line when
    // there is no caret. An empty needle only clears the marks.
    if (!text.isEmpty())
        goToMatch(search_.nextMatch(caret_ >= 0 ? caret_ : firstVisibleLine()));
}

void LogPane::findNext()
{
    if (!search_.needle().isEmpty())
        goToMatch(search_.nextMatch(caret_ + 1));
}

void LogPane::findPrevious()
{
    // With no caret, the backward search starts at the last line.
    if (!search_.needle().isEmpty())
        goToMatch(search_.previousMatch(caret_ >= 0 ? caret_ - 1 : lineCount() - 1));
}

void LogPane::goToMatch(int line)
{
    // A negative line means no match; the selection and the view then stay as they were.
    if (line < 0)
        return;
    selectLines(line, line);
    scrollToLine(line);
}

// ---- input -----------------------------------------------------------------------------

void LogPane::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Home:
        moveCaret(0, shift);
        break;
    case Qt::Key_End:
        moveCaret(lineCount() - 1, shift);
        break;
    case Qt::Key_Up:
        // Without a caret, Up and Down put it on the top visible line. The page keys move by one
        // screen of rows, and moveCaret clamps the result.
        moveCaret(caret_ >= 0 ? caret_ - 1 : firstVisibleLine(), shift);
        break;
    case Qt::Key_Down:
        moveCaret(caret_ >= 0 ? caret_ + 1 : firstVisibleLine(), shift);
        break;
    case Qt::Key_PageUp:
        moveCaret((caret_ >= 0 ? caret_ : firstVisibleLine()) - visibleRows(), shift);
        break;
    case Qt::Key_PageDown:
        moveCaret((caret_ >= 0 ? caret_ : firstVisibleLine()) + visibleRows(), shift);
        break;
    case Qt::Key_F3:
        // F3 before any text has been searched opens the find bar instead.
        if (search_.needle().isEmpty())
            openFind();
        else if (shift)
            findPrevious();
        else
            findNext();
        break;
    case Qt::Key_Escape:
        // When no find bar is open, Escape is ignored so a parent widget can handle it.
        if (findBar_ && findBar_->isVisible())
            findBar_->close();
        else
            event->ignore();
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
}

void LogPane::mousePressEvent(QMouseEvent *event)
{
    const int line = lineAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        moveCaret(line, event->modifiers() & Qt::ShiftModifier);
        dragging_ = true;
    } else if (event->button() == Qt::RightButton) {
        // A right-click inside the selection keeps all of it for the menu.
        if (line < selectionFirst() || line > selectionLast())
            selectLines(line, line); // the menu works on the line under the mouse
    }
}

void LogPane::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    // Scrolls one line per move event past an edge, then extends the selection to the line lineAt
    // clamps the point to.
    const QPoint p = event->position().toPoint();
    // Dragging past the top or the bottom scrolls on.
    if (p.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (p.y() >= viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    moveCaret(lineAt(p), true);
}

void LogPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
}

void LogPane::contextMenuEvent(QContextMenuEvent *event)
{
    // A fresh menu is made for each request and deleted once it closes.
    QMenu *menu = makeContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void LogPane::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void LogPane::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace olmar
