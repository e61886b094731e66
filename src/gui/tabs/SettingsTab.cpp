/*
 * Builds the settings tab: a two-column table with a fixed caption and one value per row, and read
 * and write buttons. SettingsDelegate picks each value cell's editor from per-row properties set
 * in setUpRows (a time or phone mask, or a read-only value with an optional ellipsis button) and
 * colours values marked as changed. Every change of a value cell is stored in the shared
 * SettingsValues and the cell is then rewritten in its normalised form; a change of SettingsValues
 * calls showValues, which rewrites only cells that differ. Editing stays off until the first cell
 * selection switches the edit triggers on.
 */
#include "gui/tabs/SettingsTab.h"

#include "gui/widgets/FormUtils.h"
#include "gui/widgets/GridWidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace olmar {

namespace {

constexpr int ValueColumn = 1;
constexpr int CaptionColumnWidth = 250;
constexpr int RowHeight = 18;

// The editor of a read-only row: the value, not editable, and the ellipsis button.
class EllipsisEditor : public QWidget {
public:
    // The focus proxy sends focus given to the editor on to its text field; the filled background
    // keeps the cell's own drawing from showing through.
    explicit EllipsisEditor(QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setFrame(false);
        button = new QToolButton(this);
        button->setText(QStringLiteral("..."));
        button->setObjectName(QStringLiteral("VLESettingEllipsis"));
        layout->addWidget(edit, 1);
        layout->addWidget(button);
        setFocusProxy(edit);
        setAutoFillBackground(true);
    }
    QLineEdit *edit;
    QToolButton *button;
};

} // namespace

// Cell editors of the value column: plain text, a masked edit, or the read-only value with
// the ellipsis button. Passing through a cell never rewrites its value (a read phone number
// starting with "+" would not fit the phone mask and would otherwise be cut): the value is
// taken back only when the user changed it, and never from the read-only editor.
class SettingsDelegate : public LineEditCellDelegate {
public:
    // Only the value column gets a colour; captions are drawn as usual.
    explicit SettingsDelegate(SettingsTab *tab)
        : LineEditCellDelegate(
              [tab](int col, int row) -> std::optional<QColor> {
                  if (col != ValueColumn)
                      return std::nullopt;
                  return tab->valueColour(row);
              },
              QPoint(4, 2), tab),
          tab_(tab)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int row = index.row();
        // Read-only rows also get this editor, with the button hidden unless the row has an
        // ellipsis; setUpRows sets both flags together.
        if (tab_->hasEllipsis(row) || tab_->isReadOnly(row)) {
            auto *editor = new EllipsisEditor(parent);
            editor->button->setVisible(tab_->hasEllipsis(row));
            QObject::connect(editor->button, &QToolButton::clicked, tab_,
                             [tab = tab_] { emit tab->VLESettingEditButtonClick(); });
            return editor;
        }
        QLineEdit *edit = newLineEditor(parent, tab_->editMask(row));
        // Each typed key goes through VLESettingKeyPress, which may replace it before the edit
        // sees it.
        installKeystrokeFilter(edit, [tab = tab_](QChar &key) { tab->VLESettingKeyPress(key); });
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *e = dynamic_cast<EllipsisEditor *>(editor)) {
            e->edit->setText(index.data(Qt::EditRole).toString());
            return;
        }
        LineEditCellDelegate::setEditorData(editor, index);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The editor covers the whole cell.
        editor->setGeometry(option.rect);
    }

private:
    SettingsTab *tab_;
};

SettingsTab::SettingsTab(SettingsValues &values, QWidget *parent) : QWidget(parent), values_(values)
{
    setObjectName(QStringLiteral("SettingsTab"));
    VLESetting = new QTableWidget(SettingRowCount, 2, this);
    VLESetting->setObjectName(QStringLiteral("VLESetting"));
    VLESetting->setAccessibleName(QStringLiteral("Параметры устройства"));
    VLESetting->horizontalHeader()->hide();
    VLESetting->verticalHeader()->hide();
    VLESetting->verticalHeader()->setMinimumSectionSize(0);
    VLESetting->verticalHeader()->setDefaultSectionSize(RowHeight);
    VLESetting->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    VLESetting->horizontalHeader()->setStretchLastSection(true);
    VLESetting->setColumnWidth(0, CaptionColumnWidth);
    VLESetting->setSelectionMode(QAbstractItemView::SingleSelection);
    VLESetting->setSelectionBehavior(QAbstractItemView::SelectItems);
    VLESetting->setTabKeyNavigation(false); // Tab leaves the list; the arrows move in it
    VLESetting->setItemDelegate(new SettingsDelegate(this));
    for (int r = 0; r < SettingRowCount; ++r) {
        // Captions are enabled only, so they can be neither selected nor edited.
        auto *caption = new QTableWidgetItem(SettingRowCaptions.at(r));
        caption->setFlags(Qt::ItemIsEnabled);
        caption->setBackground(VLESetting->palette().brush(QPalette::Button));
        VLESetting->setItem(r, 0, caption);
        // Each row gets an empty value item, so value and setValue always find one.
        VLESetting->setItem(r, ValueColumn, new QTableWidgetItem());
    }
    // Editing is off until a cell is selected; VLESettingSelectCell switches it on.
    VLESetting->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(VLESetting, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        // A row of -1 means no current cell; there is nothing to select.
        if (row < 0)
            return;
        if (col == 0) {
            // The caption column is fixed: selecting it selects the row's value.
            VLESetting->setCurrentCell(row, ValueColumn);
            return;
        }
        bool canSelect = true;
        VLESettingSelectCell(col, row, canSelect);
    });
    connect(VLESetting, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() != ValueColumn)
            return;
        values_.setValue(item->row(), item->text());
        // Setting the normalised text fires itemChanged again, storing it; the repeat stops once
        // normalisedValue returns the text unchanged.
        normaliseForDisplay(item->row());
    });

    Button1 = new QPushButton(readIcon(), QStringLiteral("Считать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(writeIcon(), QStringLiteral("Записать"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    layout->addWidget(VLESetting, 1);
    layout->addLayout(buttons);

    // Runs after the caption items exist, since rows are found by their caption text.
    setUpRows();
    values_.changed.listen([this] { showValues(); });
}

SettingsTab::~SettingsTab()
{
    values_.changed.listen({});
    // Drops the table's connections to this tab, so its handlers no longer run.
    VLESetting->disconnect(this);
}

void SettingsTab::showValues()
{
    for (int row = 0; row < SettingRowCount; ++row)
        if (value(row) != values_.value(row))
            setValue(row, values_.value(row));
    refresh();
}

QString SettingsTab::value(int row) const
{
    return cellText(VLESetting, ValueColumn, row);
}

void SettingsTab::setValue(int row, const QString &text)
{
    setCellText(VLESetting, ValueColumn, row, text); // normalised by the itemChanged handler
}

int SettingsTab::rowOfCaption(const QString &caption) const
{
    // Linear search over the captions; the first match wins and -1 means none.
    for (int r = 0; r < SettingRowCount; ++r)
        if (VLESetting->item(r, 0) && VLESetting->item(r, 0)->text() == caption)
            return r;
    return -1;
}

void SettingsTab::setUpRows()
{
    // Rows are looked up by caption text rather than by index; a caption that is not found yields
    // nullptr and that row is skipped.
    auto props = [this](int captionIndex) -> RowProperties * {
        const int r = rowOfCaption(SettingRowCaptions.at(captionIndex));
        return r >= 0 ? &rows_[size_t(r)] : nullptr;
    };
    for (int i : {6, 8})
        if (RowProperties *p = props(i))
            p->editMask = TimeEditMask;
    for (int i : {10, 11, 12})
        if (RowProperties *p = props(i))
            p->editMask = PhoneEditMask;
    for (int i : {13, 14})
        if (RowProperties *p = props(i)) {
            p->readOnly = true;
            p->ellipsis = true;
        }
    // Each value that normalisation alters is rewritten, which fires itemChanged and stores it in
    // values_.
    for (int r = 0; r < SettingRowCount; ++r)
        normaliseForDisplay(r);
}

QString SettingsTab::editMask(int row) const
{
    // An out-of-range row gives an empty mask; isReadOnly and hasEllipsis give false.
    return row >= 0 && row < SettingRowCount ? rows_[size_t(row)].editMask : QString();
}

bool SettingsTab::isReadOnly(int row) const
{
    return row >= 0 && row < SettingRowCount && rows_[size_t(row)].readOnly;
}

bool SettingsTab::hasEllipsis(int row) const
{
    return row >= 0 && row < SettingRowCount && rows_[size_t(row)].ellipsis;
}

void SettingsTab::VLESettingSelectCell(int, int row, bool &canSelect)
{
    // Only the first selection finds editing off, because this file never switches the triggers
    // off again.
    const bool wasEditing = VLESetting->editTriggers() != QAbstractItemView::NoEditTriggers;
    VLESetting->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked
                                | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    SelectedSettingRow = row;
    canSelect = true;
    // From now on the list opens the editor of each value cell selected; the cell selected
    // first, while editing was still off, gets its editor here.
    const QModelIndex index = VLESetting->model()->index(row, ValueColumn);
    if (!wasEditing && VLESetting->currentIndex() == index)
        VLESetting->edit(index);
}

// Works on fixed row numbers: rows 7 and 9 take digits and backspace, rows 10 to 12 also '+'; a
// rejected key becomes QChar(0), and other rows are not filtered.
void SettingsTab::filterKey(int row, QChar &key)
{
    const bool digit = key >= u'0' && key <= u'9';
    const bool backspace = key == QChar(8);
    if (row == 7 || row == 9) {
        if (!digit && !backspace)
            key = QChar(0);
    } else if (row >= 10 && row <= 12) {
        if (!digit && !backspace && key != u'+')
            key = QChar(0);
    }
}

void SettingsTab::VLESettingKeyPress(QChar &key)
{
    // Uses the current row, which is the row whose editor is open.
    filterKey(VLESetting->currentRow(), key);
}

void SettingsTab::normaliseForDisplay(int row)
{
    const QString current = value(row);
    const QString normal = SettingsValues::normalisedValue(row, current);
    // Writes back only a different text, so an already normal value fires no itemChanged.
    if (normal != current)
        setValue(row, normal);
}

bool SettingsTab::hasUnwrittenEdits() const
{
    // An open editor whose text was changed counts first.
    if (hasChangedEditor(VLESetting))
        return true;
    for (int row = 0; row < SettingRowCount; ++row)
        if (isBlue(row) && values_.value(row) != SettingsValues::normalisedValue(row, values_.readCopy(row)))
            return true;
    return false;
}

QString SettingsTab::untakenEditName() const
{
    const QModelIndex cell = untakenEdit(VLESetting);
    // Gives the caption of the row whose editor holds the value, or an empty string when there is
    // none.
    return cell.isValid() ? cellText(VLESetting, 0, cell.row()) : QString();
}

bool SettingsTab::isBlue(int row) const
{
    // Changed means changed according to SettingsValues, not by comparing cell text.
    return values_.isChanged(row);
}

QColor SettingsTab::valueColour(int row) const
{
    return changeMarkColour(isBlue(row));
}

void SettingsTab::refresh()
{
    // Repainting the viewport makes the delegate fetch every value colour again.
    VLESetting->viewport()->update();
}

} // namespace olmar
