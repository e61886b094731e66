#pragma once
// The tab "Сервис": the unit's serial number and name with their read and write buttons,
// and the modem parametrization, settings reset and archive erase buttons.

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace olmar {

class ServiceTab : public QWidget {
    Q_OBJECT
public:
    explicit ServiceTab(QWidget *parent = nullptr);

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
};

} // namespace olmar
