/*
 * Runs the "Дата/время" dialog. The constructor builds the pickers, the "now" button, the write
 * button and a 200 ms timer, then disables the main window; FormShow then fills the pickers from
 * the row, or leaves them on the clock's time. "Now" starts the timer, which keeps the time picker
 * on the clock until Button1Click. Button1Click either writes through the connection's runner or
 * puts the text into the row, then closes. FormClose is reached from the destructor and from every
 * non-spontaneous hide; it stops the timer and enables the main window again, so the window comes
 * back however the dialog ends.
 */
#include "gui/UDateTimeEdit.h"

#include "core/connection/Clock.h"
#include "core/connection/Connection.h"
#include "core/connection/Dialogs.h"
#include "core/device/DeviceValues.h"
#include "core/device/WriteCheck.h"
#include "core/device/settings/SettingsWrite.h"
#include "gui/widgets/FormUtils.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace olmar {

namespace {
constexpr int NowTickMs = 200;
} // namespace

TFDateTimeEdit::TFDateTimeEdit(const Host &host, int SelectedSettingRow)
    : QDialog(nullptr), host_(host), mainWindow_(host.mainWindow), row_(SelectedSettingRow)
{
    setObjectName(QStringLiteral("FDateTimeEdit"));
    setWindowTitle(QStringLiteral("Дата/время"));
    setAttribute(Qt::WA_DeleteOnClose);
    if (mainWindow_)
        setFont(mainWindow_->font());

    dtpDate = new QDateEdit(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtpDate->setCalendarPopup(true);
    dtpTime = new QTimeEdit(this);
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    dtpTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    ButtonCTNow = new QToolButton(this);
    ButtonCTNow->setObjectName(QStringLiteral("ButtonCTNow"));
    ButtonCTNow->setIcon(nowIcon());
    ButtonCTNow->setToolTip(QStringLiteral("Установить текущее время"));
    Button1 = new QPushButton(writeIcon(), QStringLiteral("Записать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(NowTickMs);

    auto *pickers = new QHBoxLayout;
    pickers->addWidget(dtpDate);
    pickers->addWidget(dtpTime);
    pickers->addWidget(ButtonCTNow);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pickers);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    // The size is fixed to the laid-out hint. Subtracting rect().center() from the main window's
    // frame centre gives the top-left corner that centres the dialog.
    setFixedSize(sizeHint());
    if (mainWindow_)
        move(mainWindow_->frameGeometry().center() - rect().center());

    connect(ButtonCTNow, &QToolButton::clicked, this, [this] { ButtonCTNowClick(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // While the dialog is open the user works in it alone.
    if (mainWindow_)
        mainWindow_->setEnabled(false);
}

TFDateTimeEdit::~TFDateTimeEdit() { FormClose(); }

QString TFDateTimeEdit::valueText() const { return unitDateTimeText(dtpDate->date(), dtpTime->time()); }

void TFDateTimeEdit::setPickers(const QDateTime &value)
{
    dtpDate->setDate(value.date());
    dtpTime->setTime(value.time());
}

void TFDateTimeEdit::FormShow()
{
    // The pickers start on the clock's time, which stays in place for an empty or unreadable row.
    setPickers(host_.clock.now());
    const QString text = host_.device.settings.value(row_);
    if (text.isEmpty())
        return;
    const RowDateTime value = readRowDateTime(text);
    if (!value.ok) {
        host_.dialogs.error(value.message);
        return;
    }
    setPickers(QDateTime(value.date, value.time));
}

void TFDateTimeEdit::ButtonCTNowClick()
{
    setPickers(host_.clock.now());
    Timer2->start();
}

void TFDateTimeEdit::Timer2Timer() { dtpTime->setTime(host_.clock.now().time()); }

void TFDateTimeEdit::Button1Click()
{
    Button1->setEnabled(false);
    // The running time is taken at the press itself, not at the last tick.
    if (Timer2->isActive())
        Timer2Timer();
    const QString text = valueText();
    const QPointer<TFDateTimeEdit> self(this);
    // The write goes to the unit only with a modem connection or after a complete full read.
    if (host_.connection.modemConnected || host_.device.FullReadOk) {
        runWriteTime(text);
        // If the dialog was deleted while the write ran, self is null and no member may be
        // touched.
        if (!self)
            return;
    } else {
        // Only into the row: its read copy stays, so it shows as changed.
        host_.device.settings.setValue(row_, text);
        host_.device.settings.changed();
    }
    if (mainWindow_)
        mainWindow_->setEnabled(true);
    Timer2->stop();
    Button1->setEnabled(true);
    close();
}

void TFDateTimeEdit::runWriteTime(const QString &text)
{
    // The operation holds what it needs by value: when a keep-alive exchange defers it, it
    // runs after this dialog has closed.
    Connection &c = host_.connection;
    SettingsValues &settings = host_.device.settings;
    const int row = row_;
    ButtonCTNow->setEnabled(false);
    const QPointer<TFDateTimeEdit> self(this);
    // The inner work captures row and text by value, and the connection and settings by reference
    // to objects outside this dialog, so a deferred run never reaches the deleted dialog.
    c.guarded([&] { c.ExecuteReadOrWrite(OperationId::WriteTime, [&c, &settings, row, text] { WriteTime(c, settings, row, text); }); });
    if (self)
        ButtonCTNow->setEnabled(!c.portLost);
}

void TFDateTimeEdit::hideEvent(QHideEvent *event)
{
    // A minimised dialog is still open; any other hiding is its closing.
    if (!event->spontaneous())
        FormClose();
    QDialog::hideEvent(event);
}

void TFDateTimeEdit::FormClose()
{
    Timer2->stop();
    if (mainWindow_)
        mainWindow_->setEnabled(true);
}

} // namespace olmar
