#pragma once
// The date and time dialog "Дата/время" behind the ellipsis of rows 13 (the unit's clock) and
// 14 (the archive start date) of the settings list. The user picks a date and a time, or takes
// the current ones ("now" keeps the time running until "Записать"). With a connection up (a
// modem connection, or a complete full read) "Записать" writes the value to the unit through
// the operation runner; otherwise it only puts the value into the row, which then shows as
// changed until "Записать" on the settings tab sends it. The main window is disabled while the
// dialog is open and enabled again however the dialog closes.

#include <QDialog>
#include <QPointer>

class QDateEdit;
class QHideEvent;
class QPushButton;
class QTimeEdit;
class QTimer;
class QToolButton;

namespace olmar {

class Clock;
class Connection;
class Dialogs;
struct DeviceValues;

class TFDateTimeEdit : public QDialog {
    Q_OBJECT
public:
    // What the dialog works with, all owned by the main window.
    struct Host {
        QWidget *mainWindow; // disabled while the dialog is open; the dialog is centred on it
        Clock &clock;        // "now" and the picker's running time
        Dialogs &dialogs;    // the error box of an unreadable row
        Connection &connection;
        DeviceValues &device; // the settings rows and FullReadOk
    };

    // Edits row SelectedSettingRow (13 or 14). Disables the main window at once. A window of
    // its own, not a child of the main window, so disabling that leaves the dialog usable.
    TFDateTimeEdit(const Host &host, int SelectedSettingRow);
    ~TFDateTimeEdit() override;

    QDateEdit *dtpDate;       // dd.MM.yyyy
    QTimeEdit *dtpTime;       // HH:mm:ss
    QToolButton *ButtonCTNow; // "Установить текущее время"
    QPushButton *Button1;     // "Записать"
    QTimer *Timer2;           // 200 ms, keeps dtpTime on the current time after "now"

    int row() const { return row_; }
    // The pickers' value in the unit's form, dd.MM.yyyy hh:mm:ss.
    QString valueText() const;

    // Fills the pickers from the row; an unreadable row shows the check's message in the
    // error box and leaves the pickers on the current date and time.
    void FormShow();
    void ButtonCTNowClick();
    void Timer2Timer();
    // Writes the value (to the unit or into the row) and closes the dialog.
    void Button1Click();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void setPickers(const QDateTime &value);
    void runWriteTime(const QString &text);
    void FormClose();

    Host host_;
    QPointer<QWidget> mainWindow_;
    int row_;
};

} // namespace olmar
