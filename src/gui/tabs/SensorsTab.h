#pragma once
// The tab "Датчики": the sensor table StringGrid1 (state, alarm level and reaction of the six
// sensors) with its in-cell lists, the battery controls and the polling period below it,
// the as-read copies that mark changed values, and "Считать" / "Записать".

#include "core/device/sensors/SensorsValues.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace olmar {

class InCellComboBox;
class InCellList;
class ReadCopyMarks;

class SensorsTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int SensorCount = 6;

    // Shows the values and puts the user's edits into them.
    explicit SensorsTab(SensorsValues &values, QWidget *parent = nullptr);
    ~SensorsTab() override;

    // ---- controls ------------------------------------------------------------------------
    QWidget *Panel;             // holds StringGrid1 and the in-cell lists
    QTableWidget *StringGrid1;  // 4 columns x 7 rows; row 0 and column 0 are headers
    InCellComboBox *ComboBox2;  // alarm level over column 2
    InCellComboBox *ComboBox3;  // reaction over column 3
    QLabel *Label3;             // "Напряжение батареи:"
    QLabel *Label5;             // battery voltage
    QLabel *Label4;             // "Пороговое напряжение:"
    QLineEdit *Edit5;           // threshold voltage
    QLabel *Label7;             // "В."
    QLabel *Label6;             // "Реакция при достижении порогового напряжения:"
    QComboBox *ComboBox6;       // reaction at the threshold
    QLabel *Label8;             // "Период опроса датчиков:"
    QLineEdit *Edit6;           // polling period, digits only
    QLabel *Label9;             // "сек."
    QPushButton *Button9;       // "Считать"
    QPushButton *Button10;      // "Записать"

    const SensorsValues &values() const { return values_; }

    // Cell text of the table, addressed as (column, row); setting a cell is an edit.
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);

    // Start-up: headings, row captions, row height from the in-cell lists, lists hidden.
    void setUpTable();

    // ---- handlers ----------------------------------------------------------------------------
    void StringGrid1SelectCell(int col, int row, bool &canSelect);
    void ComboBox2CloseUp();
    void ComboBox2Exit();
    void ComboBox3CloseUp();
    void ComboBox3Exit();

    // Colour the text of a cell is drawn in: rows 1 to 6 of columns 2 and 3 are blue when
    // they differ from their as-read copy, else black; other cells are drawn as usual.
    std::optional<QColor> cellColor(int col, int row) const;
    bool isBlue(int col, int row) const;
    // Whether a value of columns 2 and 3 is blue (changed and not written).
    bool hasUnwrittenEdits() const;
    void refresh();
    // Shows the values again (they changed).
    void showValues();

    InCellList *alarmList() const { return alarmList_; }
    InCellList *reactionList() const { return reactionList_; }

private:
    void takeEdits();

    SensorsValues &values_;
    InCellList *alarmList_;
    InCellList *reactionList_;
    ReadCopyMarks *marks_;
};

} // namespace olmar
