#include "gui/widgets/GridWidgets.h"
#include "gui/widgets/LogPane.h"
#include "gui/widgets/ReadableColours.h"

#include "core/connection/EventLog.h"
#include "core/values/ValueChecks.h"
#include "gui/widgets/FormUtils.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QHeaderView>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTableWidget>

#include <utility>

namespace olmar {

void fillEmptyItems(QTableWidget *grid)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (!grid->item(r, c))
                grid->setItem(r, c, new QTableWidgetItem());
}

void setUpFixedGrid(QTableWidget *grid, std::span<const int> columnWidths)
{
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setMinimumSectionSize(0);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < int(columnWidths.size()); ++c)
        grid->setColumnWidth(c, columnWidths[size_t(c)]);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setTextElideMode(Qt::ElideNone);
    grid->setWordWrap(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setTabKeyNavigation(false); // Tab leaves the table; the arrows move in it
}

void fitColumnsToHeadings(QTableWidget *grid)
{
    // The text margins of a cell, as the style draws them, on both sides.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 4;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const int needed = grid->fontMetrics().horizontalAdvance(cellText(grid, c, 0)) + margins;
        if (grid->columnWidth(c) < needed)
            grid->setColumnWidth(c, needed);
    }
}

int columnsWidth(const QTableWidget *grid)
{
    int width = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        width += grid->columnWidth(c);
    return width;
}

void setUpFixedHeaderCells(QTableWidget *grid)
{
    fillEmptyItems(grid);
    const QBrush headerBrush = grid->palette().brush(QPalette::Button);
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem *item = grid->item(r, c);
            if (r == 0 || c == 0) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(headerBrush);
            }
        }
    }
}

QString cellText(const QTableWidget *grid, int col, int row)
{
    const QTableWidgetItem *item = grid->item(row, col);
    return item ? item->text() : QString();
}

void setCellText(QTableWidget *grid, int col, int row, const QString &text)
{
    if (QTableWidgetItem *item = grid->item(row, col))
        item->setText(text);
}

namespace {
constexpr TColor UnchangedValueColour = 0x00000000; // black
constexpr TColor ChangedValueColour = clBlue;
} // namespace

QColor changeMarkColour(bool changed)
{
    return toQColor(changed ? ChangedValueColour : UnchangedValueColour);
}

// ---- ReadCopyMarks -------------------------------------------------------------------------

ReadCopyMarks::ReadCopyMarks(QTableWidget *grid, ReadCopyOf readCopyOf)
    : QObject(grid), grid_(grid), readCopyOf_(std::move(readCopyOf))
{
}

bool ReadCopyMarks::isChanged(int col, int row) const
{
    const std::optional<QString> copy = readCopyOf_(col, row);
    return copy && cellText(grid_, col, row) != *copy;
}

std::optional<QColor> ReadCopyMarks::colour(int col, int row) const
{
    if (!readCopyOf_(col, row))
        return std::nullopt;
    return changeMarkColour(isChanged(col, row));
}

void ReadCopyMarks::refresh()
{
    grid_->viewport()->update();
}

// ---- MarkedCellDelegate ------------------------------------------------------------------

MarkedCellDelegate::MarkedCellDelegate(ColourOf colourOf, QPoint textOffset, QObject *parent)
    : QStyledItemDelegate(parent), colourOf_(std::move(colourOf)), textOffset_(textOffset)
{
}

void MarkedCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const std::optional<QColor> colour = colourOf_ ? colourOf_(index.column(), index.row()) : std::nullopt;
    if (!colour) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's background and frame as the table draws them, then the text in the colour.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    painter->save();
    painter->setFont(opt.font);
    // Black means the palette's own text colour; blue stays a readable blue on any palette,
    // also on a selected row.
    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    const QPalette &palette = opt.palette;
    const QColor shown = *colour == QColor(Qt::black)
                             ? palette.color(selected ? QPalette::HighlightedText : QPalette::Text)
                             : *colour;
    painter->setPen(readableOn(shown, palette.color(selected ? QPalette::Highlight : QPalette::Base)));
    const QRect textRect = option.rect.adjusted(textOffset_.x(), textOffset_.y(), 0, 0);
    painter->setClipRect(option.rect);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}

// ---- LineEditCellDelegate ----------------------------------------------------------------

const QString LineEditCellDelegate::IncompleteValueHint = QStringLiteral(
    "Заполните все позиции или очистите значение полностью. Esc вернёт прежнее значение.");

namespace {

const QString EditHintName = QStringLiteral("CellEditHint");

// The hint next to an editor, a label of the table's viewport laid just below the editor (or
// above it at the foot of the table); it goes when the user edits again or the editor closes.
void showEditHint(QLineEdit *edit, const QString &text)
{
    QWidget *area = edit->parentWidget();
    if (!area)
        return;
    auto *hint = area->findChild<QLabel *>(EditHintName, Qt::FindDirectChildrenOnly);
    if (!hint) {
        hint = new QLabel(area);
        hint->setObjectName(EditHintName);
        hint->setTextFormat(Qt::PlainText);
        hint->setWordWrap(true);
        hint->setFrameShape(QFrame::Box);
        hint->setMargin(2);
        hint->setAutoFillBackground(true);
        hint->setForegroundRole(QPalette::ToolTipText);
        hint->setBackgroundRole(QPalette::ToolTipBase);
    }
    hint->setText(text);
    hint->setFixedWidth(qMin(area->width(), hint->fontMetrics().horizontalAdvance(text) + 12));
    hint->setFixedHeight(hint->heightForWidth(hint->width()));
    const QRect cell = edit->geometry();
    int y = cell.bottom() + 1;
    if (y + hint->height() > area->height())
        y = qMax(0, cell.top() - hint->height());
    const int x = qMax(0, qMin(cell.left(), area->width() - hint->width()));
    hint->move(x, y);
    hint->raise();
    hint->show();
    QObject::connect(edit, &QLineEdit::textEdited, hint, &QWidget::hide, Qt::UniqueConnection);
    QObject::connect(edit, &QObject::destroyed, hint, &QWidget::hide, Qt::UniqueConnection);
}

// Keeps an open editor that holds a half-filled value open while the user tries to move to
// another cell of its table. The table would take the editor's value on the way (which a
// half-filled value is not) and close the editor, and the value would vanish without a word.
// A press on another cell, the drag and release after it, and the keys that move between
// cells show the hint instead, and the editor keeps the focus. It lives as long as its editor.
class HalfFilledEditGuard : public QObject {
public:
    explicit HalfFilledEditGuard(QLineEdit *edit) : QObject(edit), edit_(edit)
    {
        if (QWidget *viewport = edit->parentWidget()) {
            viewport->installEventFilter(this);
            if (QWidget *view = viewport->parentWidget())
                view->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        const bool onViewport = object == edit_->parentWidget();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!onViewport || !holdsHalfFilledValue())
                return false;
            pressHeld_ = true;
            hold();
            return true;
        case QEvent::MouseMove:
            return onViewport && pressHeld_;
        case QEvent::MouseButtonRelease:
            if (!onViewport || !pressHeld_)
                return false;
            pressHeld_ = false;
            return true;
        case QEvent::KeyPress:
            // Keys the editor leaves to the table reach the table itself.
            if (onViewport || !movesBetweenCells(static_cast<QKeyEvent *>(event)->key()) || !holdsHalfFilledValue())
                return false;
            hold();
            return true;
        default:
            return false;
        }
    }

private:
    bool holdsHalfFilledValue() const
    {
        return edit_->isVisible() && !edit_->isReadOnly() && !maskTakesValue(edit_);
    }
    void hold()
    {
        showEditHint(edit_, LineEditCellDelegate::IncompleteValueHint);
        edit_->setFocus(Qt::OtherFocusReason);
    }
    static bool movesBetweenCells(int key)
    {
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
        }
    }

    QLineEdit *edit_;
    bool pressHeld_ = false;
};

// Sends a Tab or Shift+Tab to the table, which moves the focus to the control after or before it.
void leaveTable(QWidget *view, bool forward)
{
    QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(view, &tab);
}

} // namespace

void LineEditCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // A value put in anew (also by a read while the editor is open) needs no hint.
        if (QWidget *area = edit->parentWidget())
            if (auto *hint = area->findChild<QLabel *>(EditHintName, Qt::FindDirectChildrenOnly))
                hint->hide();
        const QString value = index.data(Qt::EditRole).toString();
        // Under a mask the value would lose or change what does not fit; it is edited as it is.
        if (!valueFitsMask(value, edit->inputMask()))
            edit->setInputMask(QString());
        edit->setText(value);
        edit->setModified(false);
        edit->selectAll();
    }
}

void LineEditCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit || !edit->isModified())
        return;
    if (!maskTakesValue(edit)) {
        edit->setModified(false); // a half-filled value is not taken: the cell keeps its value
        return;
    }
    model->setData(index, maskedValue(edit), Qt::EditRole);
    edit->setModified(false);
}

bool LineEditCellDelegate::takeOrHint(QLineEdit *edit, bool showHint)
{
    if (!maskTakesValue(edit)) {
        if (showHint)
            showEditHint(edit, IncompleteValueHint);
        return false;
    }
    emit commitData(edit);
    emit closeEditor(edit, QAbstractItemDelegate::NoHint);
    return true;
}

bool LineEditCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(object);
    if (!edit || edit->isReadOnly())
        return MarkedCellDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            takeOrHint(edit, true);
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            QWidget *view = edit->parentWidget() ? edit->parentWidget()->parentWidget() : nullptr;
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            if (takeOrHint(edit, true) && view)
                leaveTable(view, forward);
            return true;
        }
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // The focus that stays in the editor (its context menu) is no leaving.
        if (edit->isActiveWindow() && QApplication::focusWidget() == edit)
            return false;
        for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (w == edit)
                return false;
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason)
            return false;
        // Another window taking the focus leaves a half-filled value open without a word.
        takeOrHint(edit, reason != Qt::ActiveWindowFocusReason);
        return false;
    }
    return MarkedCellDelegate::eventFilter(object, event);
}

namespace {
// Open editors are the visible line edits laid on the viewport; a closed one is hidden at
// once and deleted later.
QList<QLineEdit *> openLineEditors(const QAbstractItemView *view)
{
    QList<QLineEdit *> open;
    for (QLineEdit *edit : view->viewport()->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        if (edit->isVisible())
            open.append(edit);
    return open;
}
} // namespace

QModelIndex untakenEdit(const QAbstractItemView *view)
{
    for (const QLineEdit *edit : openLineEditors(view))
        if (!maskTakesValue(edit))
            return view->indexAt(edit->geometry().center());
    return {};
}

bool hasChangedEditor(const QAbstractItemView *view)
{
    for (const QLineEdit *edit : openLineEditors(view))
        if (edit->isModified())
            return true;
    return false;
}

QLineEdit *LineEditCellDelegate::newLineEditor(QWidget *parent, const QString &editMask)
{
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    applyEditMask(edit, editMask);
    new HalfFilledEditGuard(edit);
    return edit;
}

// ---- InCellComboBox ----------------------------------------------------------------------

InCellComboBox *newInCellComboBox(const char *name, const QStringList &items, QWidget *parent)
{
    constexpr int Height = 21;
    auto *box = new InCellComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->resize(box->width(), Height);
    return box;
}

InCellComboBox::InCellComboBox(QWidget *parent) : QComboBox(parent)
{
    view()->installEventFilter(this);
}

void InCellComboBox::showPopup()
{
    cancelling_ = false;
    keyHighlighted_ = false;
    QComboBox::showPopup();
}

void InCellComboBox::hidePopup()
{
    // Qt also calls this when no list is shown; only a list that was open closes up.
    const bool wasOpen = view() && view()->isVisible();
    const bool cancelled = std::exchange(cancelling_, false);
    if (wasOpen && !cancelled && std::exchange(keyHighlighted_, false) && view()->currentIndex().isValid())
        setCurrentIndex(view()->currentIndex().row());
    keyHighlighted_ = false;
    QComboBox::hidePopup();
    if (!wasOpen)
        return;
    // A click on an item and Return close the list first and make the item current only
    // afterwards, so the closing is reported once that has happened.
    QMetaObject::invokeMethod(
        this,
        [this, cancelled] {
            if (cancelled)
                emit this->cancelled();
            else
                emit closedUp();
        },
        Qt::QueuedConnection);
}

bool InCellComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != view())
        return QComboBox::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Cancel)) {
            cancelling_ = true;
        } else if (event->type() == QEvent::KeyPress) {
            switch (key->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                keyHighlighted_ = true;
                hidePopup();
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                keyHighlighted_ = true;
                break;
            default:
                break;
            }
        }
    } else if (event->type() == QEvent::MouseMove) {
        keyHighlighted_ = false; // an item under the pointer is not chosen until clicked
    }
    return false;
}

void InCellComboBox::keyPressEvent(QKeyEvent *event)
{
    // On the closed box: Escape gives up, Return takes the current item.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        emit cancelled();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit closedUp();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void InCellComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // The focus that moves into the box's own open list stays with the box.
    const bool ownList = event->reason() == Qt::PopupFocusReason || (view() && view()->isVisible());
    if (!ownList)
        emit exited();
}

// ---- InCellList ----------------------------------------------------------------------------

InCellList::InCellList(QTableWidget *grid, InCellComboBox *box, QWidget *holder)
    : QObject(box), grid_(grid), box_(box), holder_(holder)
{
    box_->setEditable(false);
    box_->hide();
    connect(box_, &InCellComboBox::cancelled, this, &InCellList::cancel);
}

void InCellList::layOver(int col, int row)
{
    const QTableWidgetItem *item = grid_->item(row, col);
    if (!item)
        return;
    const QRect cell = grid_->visualItemRect(item);
    const QPoint topLeft = grid_->viewport()->mapTo(holder_, cell.topLeft());
    box_->setGeometry(topLeft.x() + 1, topLeft.y() + 1, cell.width() + 1, cell.height() + 1);

    QString items;
    for (int i = 0; i < box_->count(); ++i)
        items += box_->itemText(i) + QStringLiteral("\r\n");
    const int index = LineIndexOf(item->text(), items);
    box_->setCurrentIndex(index < box_->count() ? index : -1);

    col_ = col;
    row_ = row;
    active_ = true;
    box_->raise();
    box_->show();
    box_->setFocus(Qt::OtherFocusReason);
}

void InCellList::takeBack()
{
    if (!active_)
        return;
    active_ = false;
    const QString text = box_->currentIndex() >= 0 ? box_->itemText(box_->currentIndex()) : QString();
    if (QTableWidgetItem *item = grid_->item(row_, col_))
        item->setText(text);
    hideBox();
}

void InCellList::hideBox()
{
    // The focus goes back to the table unless the user has already moved it to another
    // control (Tab, a click elsewhere).
    QWidget *focus = QApplication::focusWidget();
    const bool focusElsewhere = focus && focus != box_ && !box_->isAncestorOf(focus) && focus != box_->view()
                                && !box_->view()->isAncestorOf(focus);
    box_->hide();
    if (!focusElsewhere)
        grid_->setFocus(Qt::OtherFocusReason);
}

void InCellList::cancel()
{
    if (!active_)
        return;
    active_ = false;
    hideBox();
}

} // namespace olmar
