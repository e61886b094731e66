#pragma once
// The tab "Корректоры": the corrector table StringGrid2 (type, serial number, version, polling
// speed and archive start date per connector), its in-place editing with the speed list
// ComboBox5, the as-read copies that mark changed values, and the tab's three buttons.

#include "core/device/correctors/CorrectorsValues.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>

class QPushButton;
class QTableWidget;

namespace olmar {

class InCellComboBox;
class InCellList;
class ReadCopyMarks;

class CorrectorsTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int ConnectorCount = 3;
    // Edit mask of the archive start date column.
    static inline const QString DateEditMask = QStringLiteral("00.00.0000, 00:00:00");

    // Shows the values and puts the user's edits into them.
    explicit CorrectorsTab(CorrectorsValues &values, QWidget *parent = nullptr);
    ~CorrectorsTab() override;

    // ---- controls ------------------------------------------------------------------------
    QTableWidget *StringGrid2; // 6 columns x 4 rows; row 0 and column 0 are headers
    InCellComboBox *ComboBox5; // speed over column 4
    QPushButton *Button8;      // "Считать"
    QPushButton *Button11;     // "Записать"
    QPushButton *Button16;     // "Автоопределение"

    const CorrectorsValues &values() const { return values_; }

    // Cell text of the table, addressed as (column, row); setting a cell is an edit.
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);

    // Start-up: headings, connector names, row height from ComboBox5, list hidden.
    void setUpTable();

    // ---- handlers ----------------------------------------------------------------------------
    // Switches typing on for columns 2 and 5, off for the others; column 4 gets ComboBox5.
    void StringGrid2SelectCell(int col, int row, bool &canSelect);
    // The edit mask of a cell: the date mask for column 5, none elsewhere.
    void StringGrid2GetEditMask(int col, int row, QString &value) const;
    void ComboBox5CloseUp();
    void ComboBox5Exit();
    // Whether typing into the table is switched on.
    bool typingEnabled() const;

    // Rows 1 to 3 of columns 2, 4, 5 are blue when they differ from their as-read copy, else
    // black; other cells are drawn as usual.
    std::optional<QColor> cellColor(int col, int row) const;
    bool isBlue(int col, int row) const;
    // Whether a value of columns 2, 4, 5 is blue (changed and not written) or typed into an
    // editor that is still open.
    bool hasUnwrittenEdits() const;
    // "connector, column heading" of the cell whose open editor holds a value that cannot be
    // taken (a half-filled date); empty when there is none.
    QString untakenEditName() const;
    void refresh();
    // Shows the values again (they changed).
    void showValues();

    InCellList *speedList() const { return speedList_; }

private:
    CorrectorsValues &values_;
    InCellList *speedList_;
    ReadCopyMarks *marks_;
};

} // namespace olmar
