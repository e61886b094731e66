#pragma once
// The tab "Сервис": the unit's serial number and name with their read and write buttons,
// and the modem parametrization, settings reset and archive erase buttons.

#include "core/device/service/ServiceValues.h"

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace olmar {

class ServiceTab : public QWidget {
    Q_OBJECT
public:
    // Shows the values and puts the user's edits into them.
    explicit ServiceTab(ServiceValues &values, QWidget *parent = nullptr);
    ~ServiceTab() override;

    // Shows the values again (they changed).
    void showValues();

    QGroupBox *GroupBox1;  // "Серийный номер"
    QLineEdit *Edit3;      // serial number: at most 10 characters, digits only
    QPushButton *Button3;  // "Считать"
    QPushButton *Button4;  // "Записать"
    QGroupBox *GroupBox2;  // "Наименование прибора"
    QLineEdit *Edit4;      // name: at most 10 characters
    QPushButton *Button5;  // "Считать"
    QPushButton *Button6;  // "Записать"
    QPushButton *Button15; // "Параметризировать модем"
    QPushButton *Button19; // "Очистить настройки"
    QPushButton *Button7;  // "Удалить архив"

private:
    ServiceValues &values_;
};

} // namespace olmar
