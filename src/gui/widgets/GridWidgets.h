#pragma once
// Pieces shared by the tables of the device tabs: header cells that look fixed and cannot be
// selected, the marking of values that differ from what was read from the unit, a cell
// painter that draws chosen cells in the marking colour, line-edit cell editors that give a
// value back only when the user changed it, and the drop-down list laid over a cell to edit it.

#include <QComboBox>
#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>
#include <optional>
#include <span>

class QAbstractItemView;
class QLineEdit;

namespace olmar {

// Sets a table up as the tables of the sensors and correctors are: no header bars (row 0 and
// column 0 serve as headers), rows and columns of fixed size with the given column widths,
// one cell selected at a time, text never elided, and no typing into the cells.
void setUpFixedGrid(QTableWidget *grid, std::span<const int> columnWidths);
// Makes row 0 and column 0 of the table header cells: drawn like buttons, not selectable,
// not editable. Every other cell gets an empty, editable item.
void setUpFixedHeaderCells(QTableWidget *grid);
// Widens each column whose heading (row 0) would not show in full, so no heading is cut.
void fitColumnsToHeadings(QTableWidget *grid);
// The width of all columns together.
int columnsWidth(const QTableWidget *grid);
// Makes every cell of the table hold an item (empty text).
void fillEmptyItems(QTableWidget *grid);

// Cell text, addressed as (column, row): the empty text for a cell without an item; setting
// the text of such a cell does nothing.
QString cellText(const QTableWidget *grid, int col, int row);
void setCellText(QTableWidget *grid, int col, int row, const QString &text);

// A tab's table over its values (any type with cell(col, row) and setCell(col, row, text)):
// showValueCells puts the values of rows 1..rows and columns 1..cols into the cells that
// differ; takeCellEdits puts every change of a cell back into the values.
template <typename Values>
void showValueCells(QTableWidget *grid, const Values &values, int rows, int cols)
{
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= cols; ++col)
            if (cellText(grid, col, row) != values.cell(col, row))
                setCellText(grid, col, row, values.cell(col, row));
}
template <typename Values>
void takeCellEdits(QTableWidget *grid, QObject *context, Values &values)
{
    QObject::connect(grid, &QTableWidget::itemChanged, context, [&values](QTableWidgetItem *item) {
        values.setCell(item->column(), item->row(), item->text());
    });
}

// The colour a marked value is drawn in: blue when it differs from its as-read copy, else black.
QColor changeMarkColour(bool changed);

// The cells of a table whose text is compared with an as-read copy. readCopyOf gives the copy
// of a compared cell and nothing for every other cell. Lives as long as the table.
class ReadCopyMarks : public QObject {
    Q_OBJECT
public:
    using ReadCopyOf = std::function<std::optional<QString>(int col, int row)>;
    ReadCopyMarks(QTableWidget *grid, ReadCopyOf readCopyOf);

    // Whether a compared cell's text differs from its copy; false for other cells.
    bool isChanged(int col, int row) const;
    // changeMarkColour of a compared cell; nothing for other cells, which are drawn as usual.
    std::optional<QColor> colour(int col, int row) const;
    // Repaints the table, for when only the copies changed.
    void refresh();

private:
    QTableWidget *grid_;
    ReadCopyOf readCopyOf_;
};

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

// A MarkedCellDelegate whose line-edit editors start with the whole value selected (typing
// replaces it) and give the value back to the cell, with its mask's fixed characters, only
// when the user changed it in the editor: opening and leaving a cell never reshapes a value
// the unit sent into the editor's mask, and a value that does not fit the mask (a phone
// number starting with "+") is edited without it, so every character stays.
// A value is taken by Return, Tab and by leaving the editor, also when it was emptied. A
// half-filled masked value is not taken: the editor stays open and the hint next to it says
// why, also when the user clicks another cell of the table or moves there with the keys;
// Escape gives the old value back. Tab and Shift+Tab take the value and leave the table.
// Editors of other kinds are left to the subclass.
class LineEditCellDelegate : public MarkedCellDelegate {
    Q_OBJECT
public:
    using MarkedCellDelegate::MarkedCellDelegate;

    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // The text of the hint shown next to a half-filled value.
    static const QString IncompleteValueHint;

protected:
    // A frameless line edit under the edit mask (none when the mask is empty).
    static QLineEdit *newLineEditor(QWidget *parent, const QString &editMask);
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // Takes the editor's value and closes it; a half-filled value stays with the hint.
    bool takeOrHint(QLineEdit *edit, bool showHint);
};

// The cell of a table whose open line editor holds a value that cannot be taken (a
// half-filled mask); an invalid index when there is none.
QModelIndex untakenEdit(const QAbstractItemView *view);
// Whether an open line editor of the table holds a change the user typed and the cell has
// not taken yet.
bool hasChangedEditor(const QAbstractItemView *view);

// A drop-down list that reports when its list closes (closedUp), when it loses the keyboard
// focus to another control (exited) and when the user gives up with Escape (cancelled);
// opening its own list is not a focus loss. Every usual way of choosing makes the choice the
// current item before closedUp comes: a click on an item of the open list, Return, arrows in
// the open list followed by Tab or by a click elsewhere, and arrows on the closed box.
class InCellComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit InCellComboBox(QWidget *parent = nullptr);
    void showPopup() override;
    void hidePopup() override;

signals:
    void closedUp();
    void exited();
    void cancelled();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool cancelling_ = false;     // Escape closes the open list
    bool keyHighlighted_ = false; // the open list's highlighted item was moved with the keys
};

// An InCellComboBox with the object name and items, 21 pixels high: the tables that use one
// take their row height from it.
InCellComboBox *newInCellComboBox(const char *name, const QStringList &items, QWidget *parent);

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
    // laid over, hides the box and gives the focus back to the table unless the user moved
    // it to another control. Does nothing while
    // the box is not laid over a cell.
    void takeBack();
    // Hides the box and gives the focus back to the table; the cell keeps its text.
    void cancel();

    bool isActive() const { return active_; }
    InCellComboBox *box() const { return box_; }

private:
    void hideBox();

    QTableWidget *grid_;
    InCellComboBox *box_;
    QWidget *holder_;
    bool active_ = false;
    int col_ = -1;
    int row_ = -1;
};

} // namespace olmar
