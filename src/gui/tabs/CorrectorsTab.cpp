/*
 * Shows the correctors' values in a grid of four rows and six columns: headings in row 0,
 * connector names in column 0, each connector's values beside its name. The selected cell decides
 * how it is edited. The serial number and date columns take typing, the date under DateEditMask;
 * the speed column gets ComboBox5 laid over the cell; the type and version columns are read-only.
 * ReadCopyMarks judges each cell against its read copy to colour changed ones blue. Every change
 * of values_ runs showValues, which refills the cells and refreshes the marks.
 */
#include "gui/tabs/CorrectorsTab.h"

#include "gui/widgets/FormUtils.h"
#include "gui/widgets/GridWidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace olmar {

namespace {

// One width for each of the six columns, in column order.
constexpr int ColumnWidths[] = {64, 65, 105, 61, 81, 147};

// Typing starts on a double click, a click on a selected cell, the edit key or any key press.
// These triggers are set only while a typed column is current.
constexpr auto TypingTriggers = QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;

// Cell editors of the typed columns: free text for the serial number, the date under its
// edit mask.
class CorrectorsDelegate : public LineEditCellDelegate {
public:
    explicit CorrectorsDelegate(CorrectorsTab *tab)
        : LineEditCellDelegate([tab](int col, int row) { return tab->cellColor(col, row); }, QPoint(2, 4), tab),
          tab_(tab)
    {
    }

    // The mask comes from StringGrid2GetEditMask, so only column 5 gets an edit mask; the other
    // typed column gets a plain editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        QString mask;
        tab_->StringGrid2GetEditMask(index.column(), index.row(), mask);
        return newLineEditor(parent, mask);
    }

private:
    CorrectorsTab *tab_;
};

} // namespace

CorrectorsTab::CorrectorsTab(CorrectorsValues &values, QWidget *parent) : QWidget(parent), values_(values)
{
    setObjectName(QStringLiteral("CorrectorsTab"));

    StringGrid2 = new QTableWidget(4, 6, this);
    StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
    StringGrid2->setAccessibleName(QStringLiteral("Корректоры"));
    setUpFixedGrid(StringGrid2, ColumnWidths); // typing is switched on per cell
    // readCopyOf gives each cell's read copy, the value against which the marks decide whether a
    // cell is changed.
    marks_ = new ReadCopyMarks(StringGrid2, [this](int col, int row) { return values_.readCopyOf(col, row); });
    StringGrid2->setItemDelegate(new CorrectorsDelegate(this));
    setUpFixedHeaderCells(StringGrid2);

    ComboBox5 = newInCellComboBox("ComboBox5", {QStringLiteral("9600"), QStringLiteral("19200")}, this);
    speedList_ = new InCellList(StringGrid2, ComboBox5, this);
    connect(ComboBox5, &InCellComboBox::closedUp, this, &CorrectorsTab::ComboBox5CloseUp);
    connect(ComboBox5, &InCellComboBox::exited, this, &CorrectorsTab::ComboBox5Exit);

    // Each move of the current cell runs the selection rule again, switching the grid's edit
    // triggers for the new column.
    connect(StringGrid2, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        bool canSelect = true;
        StringGrid2SelectCell(col, row, canSelect);
    });
    // A click on the speed cell that is already selected opens the list again.
    connect(StringGrid2, &QTableWidget::cellClicked, this, [this](int row, int col) {
        // Only for column 4, when the clicked cell is already current (so currentCellChanged did
        // not fire) and the list is not already laid over it.
        if (col == 4 && row == StringGrid2->currentRow() && col == StringGrid2->currentColumn()
            && !speedList_->isActive()) {
            bool canSelect = true;
            StringGrid2SelectCell(col, row, canSelect);
        }
    });

    Button8 = new QPushButton(readIcon(), QStringLiteral("Считать"), this);
    Button8->setObjectName(QStringLiteral("Button8"));
    Button11 = new QPushButton(writeIcon(), QStringLiteral("Записать"), this);
    Button11->setObjectName(QStringLiteral("Button11"));
    Button16 = new QPushButton(QStringLiteral("Автоопределение"), this);
    Button16->setObjectName(QStringLiteral("Button16"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button8);
    buttons->addWidget(Button11);
    buttons->addStretch(1);
    buttons->addWidget(Button16);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    layout->addWidget(StringGrid2, 1);
    layout->addLayout(buttons);

    setUpTable();
    takeCellEdits(StringGrid2, this, values_);
    // From here on every change of values_ refills the grid; the destructor replaces this listener
    // with an empty one.
    values_.changed.listen([this] { showValues(); });
}

void CorrectorsTab::showValues()
{
    showValueCells(StringGrid2, values_, ConnectorCount, 5);
    refresh();
}

CorrectorsTab::~CorrectorsTab()
{
    // Cleared first, so a change of values_ no longer calls showValues on a tab being destroyed.
    values_.changed.listen({});
    StringGrid2->disconnect(this);
    // Closing the window moves the focus away from a list still laid over a cell; by then
    // this tab is gone, so its handlers must no longer run.
    ComboBox5->disconnect(this);
}

QString CorrectorsTab::cell(int col, int row) const { return cellText(StringGrid2, col, row); }
void CorrectorsTab::setCell(int col, int row, const QString &text) { setCellText(StringGrid2, col, row, text); }

void CorrectorsTab::setUpTable()
{
    const QStringList headings{QStringLiteral("Разъем"), QStringLiteral("Тип"), QStringLiteral("Серийный номер"),
                               QStringLiteral("Версия"), QStringLiteral("Скорость"),
                               QStringLiteral("Нач. дата считывания")};
    for (int c = 0; c < headings.size(); ++c)
        setCell(c, 0, headings.at(c));
    // Row n takes ConnectorNames.at(n), so the list needs at least ConnectorCount + 1 entries;
    // entry 0 is not read here.
    for (int n = 1; n <= ConnectorCount; ++n)
        setCell(0, n, ConnectorNames.at(n));
    fitColumnsToHeadings(StringGrid2);
    // Rows take the combo box's height so the laid-over list fits a cell; the box stays hidden
    // until a speed cell is selected.
    StringGrid2->verticalHeader()->setDefaultSectionSize(ComboBox5->height());
    ComboBox5->hide();
}

void CorrectorsTab::StringGrid2SelectCell(int col, int row, bool &canSelect)
{
    canSelect = true;
    // The heading row and rows past ConnectorCount leave the edit triggers unchanged, as do
    // columns 0 and any not listed below.
    if (row < 1 || row > ConnectorCount)
        return;
    switch (col) {
    case 1:
    case 3:
        StringGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
        break;
    case 2:
    case 5:
        StringGrid2->setEditTriggers(TypingTriggers);
        break;
    case 4:
        StringGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Instead of an editor, the list is laid over the cell; ComboBox5CloseUp and ComboBox5Exit
        // both end it with takeBack.
        speedList_->layOver(col, row);
        break;
    default:
        break;
    }
}

void CorrectorsTab::StringGrid2GetEditMask(int col, int, QString &value) const
{
    value = col == 5 ? DateEditMask : QString();
}

void CorrectorsTab::ComboBox5CloseUp() { speedList_->takeBack(); }
void CorrectorsTab::ComboBox5Exit() { speedList_->takeBack(); }

bool CorrectorsTab::typingEnabled() const
{
    // Typing counts as on whenever any trigger is set; only the selection rule changes them.
    return StringGrid2->editTriggers() != QAbstractItemView::NoEditTriggers;
}

std::optional<QColor> CorrectorsTab::cellColor(int col, int row) const { return marks_->colour(col, row); }
bool CorrectorsTab::hasUnwrittenEdits() const
{
    // An open editor whose text has changed counts, even before the cell has taken it.
    if (hasChangedEditor(StringGrid2))
        return true;
    // Only the serial number, speed and date columns are checked for blue.
    for (int row = 1; row <= ConnectorCount; ++row)
        for (int col : {2, 4, 5})
            if (isBlue(col, row))
                return true;
    return false;
}

QString CorrectorsTab::untakenEditName() const
{
    const QModelIndex cell = untakenEdit(StringGrid2);
    // Gives the cell as "connector, heading" from column 0 and row 0, or an empty string when no
    // edit is left untaken.
    return cell.isValid() ? this->cell(0, cell.row()) + QStringLiteral(", ") + this->cell(cell.column(), 0) : QString();
}

bool CorrectorsTab::isBlue(int col, int row) const { return marks_->isChanged(col, row); }
void CorrectorsTab::refresh() { marks_->refresh(); }

} // namespace olmar
