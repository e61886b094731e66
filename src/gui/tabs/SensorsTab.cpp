/*
 * Builds the sensor tab: a fixed table whose rows 1 to 6 hold state, alarm level and reaction per
 * sensor, the battery, threshold and polling period controls, and the read and write buttons.
 * Selecting a cell in column 2 or 3 lays ComboBox2 or ComboBox3 over it through an InCellList, and
 * closing or leaving that list hands the choice back through takeBack. User edits go into the
 * shared SensorsValues through takeEdits. A change of those values calls showValues, which puts
 * them back into the widgets and then refreshes the blue marks that ReadCopyMarks keeps against
 * the as-read copies. The destructor unhooks the change listener and the signal connections.
 */
#include "gui/tabs/SensorsTab.h"

#include "gui/widgets/FormUtils.h"
#include "gui/widgets/GridWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace olmar {

namespace {

// Starting widths of the four columns, handed to setUpFixedGrid; setUpTable later calls
// fitColumnsToHeadings on the same table.
constexpr int ColumnWidths[] = {64, 131, 138, 192};

QLabel *makeLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText); // the battery voltage is the unit's text, never markup
    return label;
}

} // namespace

SensorsTab::SensorsTab(SensorsValues &values, QWidget *parent) : QWidget(parent), values_(values)
{
    setObjectName(QStringLiteral("SensorsTab"));

    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("SensorsPanel"));
    StringGrid1 = new QTableWidget(7, 4, Panel);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setAccessibleName(QStringLiteral("Датчики"));
    setUpFixedGrid(StringGrid1, ColumnWidths);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lambda reads values_ each time it is called, so the marks always compare a cell against
    // the current as-read copy.
    marks_ = new ReadCopyMarks(StringGrid1, [this](int col, int row) { return values_.readCopyOf(col, row); });
    // The delegate asks cellColor for each cell, so the colour comes from the same marks that
    // isBlue and hasUnwrittenEdits use.
    StringGrid1->setItemDelegate(new MarkedCellDelegate(
        [this](int col, int row) { return cellColor(col, row); }, QPoint(2, 4), StringGrid1));
    setUpFixedHeaderCells(StringGrid1);

    ComboBox2 = newInCellComboBox("ComboBox2", AlarmLevelNames, Panel);
    ComboBox3 = newInCellComboBox("ComboBox3", ReactionNames, Panel);
    // Each InCellList pairs the table with one list: it lays the list over a cell and takes the
    // chosen item back into that cell.
    alarmList_ = new InCellList(StringGrid1, ComboBox2, Panel);
    reactionList_ = new InCellList(StringGrid1, ComboBox3, Panel);
    // Both closing the list and leaving it call takeBack, so a choice is taken whether it ends by
    // mouse or by a focus move.
    connect(ComboBox2, &InCellComboBox::closedUp, this, &SensorsTab::ComboBox2CloseUp);
    connect(ComboBox2, &InCellComboBox::exited, this, &SensorsTab::ComboBox2Exit);
    connect(ComboBox3, &InCellComboBox::closedUp, this, &SensorsTab::ComboBox3CloseUp);
    connect(ComboBox3, &InCellComboBox::exited, this, &SensorsTab::ComboBox3Exit);

    // The signal gives (row, column) while the handler takes (column, row), hence the swapped
    // order; canSelect is not looked at afterwards.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        bool canSelect = true;
        StringGrid1SelectCell(col, row, canSelect);
    });
    // A click on the cell that is already selected takes it over again, as choosing it anew.
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int col) {
        // Only when neither list is open, so a click on the cell a list already covers does not
        // lay it over again.
        if (row == StringGrid1->currentRow() && col == StringGrid1->currentColumn()
            && !alarmList_->isActive() && !reactionList_->isActive()) {
            bool canSelect = true;
            StringGrid1SelectCell(col, row, canSelect);
        }
    });

    auto *panelLayout = new QVBoxLayout(Panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(StringGrid1);

    Label3 = makeLabel("Label3", QStringLiteral("Напряжение батареи:"), this);
    Label5 = makeLabel("Label5", QString(), this);
    Label4 = makeLabel("Label4", QStringLiteral("Пороговое напряжение:"), this);
    Edit5 = new QLineEdit(this);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Edit5->setAccessibleName(QStringLiteral("Пороговое напряжение, В"));
    Edit5->setFixedWidth(80);
    Label7 = makeLabel("Label7", QStringLiteral("В."), this);
    Label6 = makeLabel("Label6", QStringLiteral("Реакция при достижении порогового напряжения:"), this);
    ComboBox6 = new QComboBox(this);
    ComboBox6->setObjectName(QStringLiteral("ComboBox6"));
    ComboBox6->setEditable(false);
    ComboBox6->addItems(ReactionNames);
    ComboBox6->setCurrentIndex(-1); // FormCreate selects the first item
    Label8 = makeLabel("Label8", QStringLiteral("Период опроса датчиков:"), this);
    Edit6 = new QLineEdit(this);
    Edit6->setObjectName(QStringLiteral("Edit6"));
    Edit6->setAccessibleName(QStringLiteral("Период опроса датчиков, сек."));
    Edit6->setFixedWidth(80);
    // Only the polling period is limited to digits; Edit5 takes any text.
    installDigitsOnly(Edit6);
    Label9 = makeLabel("Label9", QStringLiteral("сек."), this);

    Button9 = new QPushButton(readIcon(), QStringLiteral("Считать"), this);
    Button9->setObjectName(QStringLiteral("Button9"));
    Button10 = new QPushButton(writeIcon(), QStringLiteral("Записать"), this);
    Button10->setObjectName(QStringLiteral("Button10"));

    auto *controls = new QGridLayout;
    controls->setHorizontalSpacing(6);
    controls->setVerticalSpacing(4);
    controls->addWidget(Label3, 0, 0);
    controls->addWidget(Label5, 0, 1, 1, 2);
    controls->addWidget(Label4, 1, 0);
    controls->addWidget(Edit5, 1, 1);
    controls->addWidget(Label7, 1, 2);
    controls->addWidget(Label6, 2, 0);
    controls->addWidget(ComboBox6, 2, 1, 1, 3);
    controls->addWidget(Label8, 3, 0);
    controls->addWidget(Edit6, 3, 1);
    controls->addWidget(Label9, 3, 2);
    controls->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button9);
    buttons->addWidget(Button10);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(6);
    layout->addWidget(Panel);
    layout->addLayout(controls);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // Runs after both lists exist, because the row height is taken from their height.
    setUpTable();
    // Edits are hooked up only after setUpTable has written the headings.
    takeEdits();
    // The destructor replaces this listener with an empty one.
    values_.changed.listen([this] { showValues(); });
}

void SensorsTab::takeEdits()
{
    takeCellEdits(StringGrid1, this, values_);
    // showValues' own setText also fires these, writing the same text back into values_; a
    // ComboBox6 index of -1 (no item) is stored as is.
    connect(Edit5, &QLineEdit::textChanged, this, [this](const QString &text) { values_.threshold = text; });
    connect(ComboBox6, &QComboBox::currentIndexChanged, this, [this](int index) { values_.thresholdReaction = index; });
    connect(Edit6, &QLineEdit::textChanged, this, [this](const QString &text) { values_.period = text; });
}

void SensorsTab::showValues()
{
    // Writes rows 1 to SensorCount of the table from values_.
    showValueCells(StringGrid1, values_, SensorCount, 3);
    Label5->setText(values_.battery);
    // Each field is set only when it differs, so an unchanged field keeps its cursor and does not
    // fire textChanged again.
    if (Edit5->text() != values_.threshold)
        Edit5->setText(values_.threshold);
    if (ComboBox6->currentIndex() != values_.thresholdReaction)
        ComboBox6->setCurrentIndex(values_.thresholdReaction);
    if (Edit6->text() != values_.period)
        Edit6->setText(values_.period);
    // Recomputes the blue marks against the newly shown values.
    refresh();
}

SensorsTab::~SensorsTab()
{
    // An empty listener stops a later change of values_ from calling showValues on a tab that is
    // gone.
    values_.changed.listen({});
    StringGrid1->disconnect(this);
    // Closing the window moves the focus away from a list still laid over a cell; by then
    // this tab is gone, so its handlers must no longer run.
    ComboBox2->disconnect(this);
    ComboBox3->disconnect(this);
}

QString SensorsTab::cell(int col, int row) const { return cellText(StringGrid1, col, row); }
void SensorsTab::setCell(int col, int row, const QString &text) { setCellText(StringGrid1, col, row, text); }

void SensorsTab::setUpTable()
{
    setCell(1, 0, QStringLiteral("Состояние датчика"));
    setCell(2, 0, QStringLiteral("Сигнал тревоги"));
    setCell(3, 0, QStringLiteral("Реакция на срабатывание"));
    for (int n = 1; n <= SensorCount; ++n)
        setCell(0, n, QStringLiteral("Датчик") + QString::number(n));
    // The second call overrides the first, so rows end up as tall as ComboBox3; setFixedSize below
    // uses that same height.
    StringGrid1->verticalHeader()->setDefaultSectionSize(ComboBox2->height());
    StringGrid1->verticalHeader()->setDefaultSectionSize(ComboBox3->height());
    const int frame = 2 * StringGrid1->frameWidth();
    fitColumnsToHeadings(StringGrid1);
    // Height is seven rows of the list height plus both frames; for example with a list height of
    // 21 and a frame width of 1: 7 * 21 + 2 = 149.
    StringGrid1->setFixedSize(columnsWidth(StringGrid1) + frame, StringGrid1->rowCount() * ComboBox3->height() + frame);
    // The lists stay hidden until a cell selection lays one over a cell.
    ComboBox2->hide();
    ComboBox3->hide();
}

void SensorsTab::StringGrid1SelectCell(int col, int row, bool &canSelect)
{
    // The selection is always allowed; only rows 1 to 6 of columns 2 and 3 get a list, while
    // headers and the state column get none.
    canSelect = true;
    if (row < 1 || row > SensorCount)
        return;
    if (col == 2)
        alarmList_->layOver(col, row);
    else if (col == 3)
        reactionList_->layOver(col, row);
}

void SensorsTab::ComboBox2CloseUp() { alarmList_->takeBack(); }
void SensorsTab::ComboBox2Exit() { alarmList_->takeBack(); }
void SensorsTab::ComboBox3CloseUp() { reactionList_->takeBack(); }
void SensorsTab::ComboBox3Exit() { reactionList_->takeBack(); }

std::optional<QColor> SensorsTab::cellColor(int col, int row) const { return marks_->colour(col, row); }
// Checks columns 2 and 3 of rows 1 to 6 and stops at the first blue cell; the state column is
// never counted.
bool SensorsTab::hasUnwrittenEdits() const
{
    for (int row = 1; row <= SensorCount; ++row)
        for (int col : {2, 3})
            if (isBlue(col, row))
                return true;
    return false;
}

bool SensorsTab::isBlue(int col, int row) const { return marks_->isChanged(col, row); }
// Has the marks compare every cell again and redraw.
void SensorsTab::refresh() { marks_->refresh(); }

} // namespace olmar
