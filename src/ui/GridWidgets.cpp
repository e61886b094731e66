/*
 * Helpers for the tables of the device tabs. setUpFixedHeaderCells first fills every empty cell
 * through fillEmptyItems, then makes row 0 and column 0 look like fixed headers.
 * MarkedCellDelegate lets the style draw a cell without its text, then draws the text itself in
 * the colour its callback gives. InCellComboBox and InCellList form an overlay editor. layOver
 * places, fills and focuses the box over one cell and remembers that cell; takeBack writes the
 * chosen item into it and hides the box. The box's closedUp and exited signals tell apart a list
 * that closed and a focus that left the box.
 */
#include "ui/GridWidgets.h"

#include "device/settings/Utils.h"

#include <QApplication>
#include <QFocusEvent>
#include <QAbstractItemView>
#include <QPainter>
#include <QTableWidget>

namespace olmar {

void fillEmptyItems(QTableWidget *grid)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (!grid->item(r, c))
                grid->setItem(r, c, new QTableWidgetItem());
}

void setUpFixedHeaderCells(QTableWidget *grid)
{
    // This must run first: item(r, c) below returns null for a cell that never got an item, and
    // the flag and brush calls would then dereference it.
    fillEmptyItems(grid);
    const QBrush headerBrush = grid->palette().brush(QPalette::Button);
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem *item = grid->item(r, c);
            // Header cells keep only ItemIsEnabled: with no selectable or editable flag they
            // cannot be selected or edited. Other items keep the flags they were made with.
            if (r == 0 || c == 0) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(headerBrush);
            }
        }
    }
}

// ---- MarkedCellDelegate ------------------------------------------------------------------

MarkedCellDelegate::MarkedCellDelegate(ColourOf colourOf, QPoint textOffset, QObject *parent)
    : QStyledItemDelegate(parent), colourOf_(std::move(colourOf)), textOffset_(textOffset)
{
}

void MarkedCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    // A delegate built without a colourOf function treats every cell as uncoloured. The callback
    // takes the column first, then the row.
    const std::optional<QColor> colour = colourOf_ ? colourOf_(index.column(), index.row()) : std::nullopt;
    if (!colour) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's background and frame as the table draws them, then the text in the colour.
    QStyleOptionViewItem opt = option;
    // The text is copied out and cleared before the style draws. The style then paints the
    // background, selection and focus frame without the text, and no second copy shows under the
    // coloured one.
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    painter->save();
    painter->setFont(opt.font);
    painter->setPen(*colour);
    // The offset moves only the top-left corner. For a cell at (10, 20) sized 80 by 18 with an
    // offset of (3, 2), the text box is at (13, 22) and sized 77 by 16.
    const QRect textRect = option.rect.adjusted(textOffset_.x(), textOffset_.y(), 0, 0);
    // Clipping to the whole cell keeps long text from running into the neighbouring cells.
    painter->setClipRect(option.rect);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}

// ---- InCellComboBox ----------------------------------------------------------------------

void InCellComboBox::hidePopup()
{
    // Qt also calls this when no list is shown; only a list that was open closes up.
    const bool wasOpen = view() && view()->isVisible();
    // wasOpen is read before this call because the base hidePopup hides the view, and afterwards
    // it would always read as closed.
    QComboBox::hidePopup();
    if (wasOpen)
        emit closedUp();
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
    // A non-editable box takes no typed text: only listed items can become the cell's value.
    box_->setEditable(false);
    box_->hide();
}

void InCellList::layOver(int col, int row)
{
    const QTableWidgetItem *item = grid_->item(row, col);
    if (!item)
        return;
    const QRect cell = grid_->visualItemRect(item);
    const QPoint topLeft = grid_->viewport()->mapTo(holder_, cell.topLeft());
    // The box is a child of holder, so the cell rectangle is mapped from the table viewport into
    // holder coordinates before it is placed.
    box_->setGeometry(topLeft.x() + 1, topLeft.y() + 1, cell.width() + 1, cell.height() + 1);

    QString items;
    for (int i = 0; i < box_->count(); ++i)
        items += box_->itemText(i) + QStringLiteral("\r\n");
    // The items are joined one per line with CRLF for LineIndexOf. Any index at or past the item
    // count leaves the box with no selection (-1).
    const int index = LineIndexOf(item->text(), items);
    box_->setCurrentIndex(index < box_->count() ? index : -1);

    // The cell is remembered for takeBack, and active_ is what lets takeBack act.
    col_ = col;
    row_ = row;
    active_ = true;
    box_->raise();
    box_->show();
    box_->setFocus(Qt::OtherFocusReason);
}

void InCellList::takeBack()
{
    // This guard makes a repeated call a no-op, so the cell is written once per layOver.
    if (!active_)
        return;
    // active_ is cleared before the box is hidden and the focus moves. Any call back into takeBack
    // from signals raised by hiding the focused box then returns at once.
    active_ = false;
    const QString text = box_->currentIndex() >= 0 ? box_->itemText(box_->currentIndex()) : QString();
    // The item is looked up again at takeBack time. When the cell no longer holds an item, nothing
    // is written, but the box is still hidden.
    if (QTableWidgetItem *item = grid_->item(row_, col_))
        item->setText(text);
    box_->hide();
    grid_->setFocus(Qt::OtherFocusReason);
}

} // namespace olmar
