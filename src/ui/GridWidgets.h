#pragma once
// Pieces shared by the tables of the device tabs: header cells that look fixed and cannot be
// selected, a cell painter that draws chosen cells in the colour that marks a changed value,
// and the drop-down list laid over a cell to edit it.

#include <QComboBox>
#include <QColor>
#include <QObject>
#include <QPoint>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QTableWidget;

namespace olmar {

// Makes row 0 and column 0 of the table header cells: drawn like buttons, not selectable,
// not editable. Every other cell gets an empty, editable item.
void setUpFixedHeaderCells(QTableWidget *grid);
// Makes every cell of the table hold an item (empty text).
void fillEmptyItems(QTableWidget *grid);

// Draws each cell's text itself at a fixed offset from the cell's top-left corner, in the
// colour that colourOf gives for (column, row); cells without a colour are drawn as usual.
class MarkedCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using ColourOf = std::function<std::optional<QColor>(int col, int row)>;
    MarkedCellDelegate(ColourOf colourOf, QPoint textOffset, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    ColourOf colourOf_;
    QPoint textOffset_;
};

// A drop-down list that reports when its list closes (closedUp) and when it loses the
// keyboard focus to another control (exited); opening its own list is not a focus loss.
class InCellComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void hidePopup() override;

signals:
    void closedUp();
    void exited();

protected:
    void focusOutEvent(QFocusEvent *event) override;
};

// Edits one column of a table through a drop-down list laid over the selected cell. The
// list box is a child of `holder`, the widget that also holds the table; it is hidden until
// a cell is taken over. Only the selected item is ever taken back into the cell: the box
// takes no typed text.
class InCellList : public QObject {
    Q_OBJECT
public:
    InCellList(QTableWidget *grid, InCellComboBox *box, QWidget *holder);

    // Lays the box over the cell (1 pixel in from its top-left corner, 1 pixel wider and
    // higher than the cell, in the holder's coordinates), selects the first item equal to
    // the cell text (none when no item is), shows the box and gives it the focus.
    void layOver(int col, int row);
    // Puts the selected item's text (empty when none is selected) into the cell the box was
    // laid over, hides the box and gives the focus back to the table. Does nothing while
    // the box is not laid over a cell.
    void takeBack();

    bool isActive() const { return active_; }
    InCellComboBox *box() const { return box_; }

private:
    QTableWidget *grid_;
    InCellComboBox *box_;
    QWidget *holder_;
    bool active_ = false;
    int col_ = -1;
    int row_ = -1;
};

} // namespace olmar
