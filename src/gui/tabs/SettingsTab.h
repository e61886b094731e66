#pragma once
// The tab "Параметры устройства": the settings list VLESetting (caption and value of the
// unit's communication settings), its editing rules, the marking of changed values and the
// read copies that the write compares against; "Считать" and "Записать" at its foot.

#include "core/device/settings/SettingsValues.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>

class QPushButton;
class QTableWidget;

namespace olmar {

class SettingsTab : public QWidget {
    Q_OBJECT
public:
    // Shows the values and puts the user's edits into them.
    explicit SettingsTab(SettingsValues &values, QWidget *parent = nullptr);
    ~SettingsTab() override;

    // The fixed tables (SettingsKeys.h), reachable through the tab as well.
    static inline const QStringList &SettingCaptions = olmar::SettingCaptions;
    static inline const QStringList &DeviceKeys = olmar::DeviceKeys;

    // ---- controls ------------------------------------------------------------------------
    QTableWidget *VLESetting;
    QPushButton *Button1; // "Считать"
    QPushButton *Button2; // "Записать"

    const SettingsValues &values() const { return values_; }
    // The row whose cell was selected last.
    int SelectedSettingRow = 0;

    // Value (column 1) of a row as the list shows it; setting it is an edit, normalised at once.
    QString value(int row) const;
    void setValue(int row, const QString &text);

    // Row properties applied at window creation, by row caption: edit masks of the time
    // and phone rows, read-only rows 13 and 14 with their ellipsis button.
    void setUpRows();
    QString editMask(int row) const;
    bool isReadOnly(int row) const;
    bool hasEllipsis(int row) const;

    // ---- editing ---------------------------------------------------------------------------
    // Cell selection: switches editing on and remembers the row. Never refuses.
    void VLESettingSelectCell(int col, int row, bool &canSelect);
    // Keystroke filter for the value cell of the current row: the key is discarded by
    // setting it to QChar(0). Backspace is code 8.
    void VLESettingKeyPress(QChar &key);
    static void filterKey(int row, QChar &key);

    // Applies the values' display normalisation to a row. The list runs it whenever a value
    // changes (an edit, a read, a preset) and for every row at set-up, so a value is always
    // kept in the form it is shown in; the stored value is what a write compares and sends.
    void normaliseForDisplay(int row);

    // The value's colour: blue when it differs from its read copy, else black.
    bool isBlue(int row) const;
    QColor valueColour(int row) const;
    // Whether a value was changed and not written: blue, and not just the display form of
    // its read copy (an empty window length shows as "0" before anything is read), or
    // typed into an editor that is still open.
    bool hasUnwrittenEdits() const;
    // The caption of the row whose open editor holds a value that cannot be taken (a
    // half-filled mask); empty when there is none.
    QString untakenEditName() const;
    // Repaints the list, for when only read copies changed.
    void refresh();
    // Shows the values again (they changed).
    void showValues();

signals:
    // The ellipsis button of rows 13 and 14 was pressed (the date and time dialog).
    void VLESettingEditButtonClick();

private:
    SettingsValues &values_;
    struct RowProperties {
        QString editMask;
        bool readOnly = false;
        bool ellipsis = false;
    };
    std::array<RowProperties, SettingRowCount> rows_;
    int rowOfCaption(const QString &caption) const;
    friend class SettingsDelegate;
};

} // namespace olmar
