#include "core/device/service/ServiceProcedures.h"

#include "core/connection/Connection.h"
#include "core/connection/Dialogs.h"
#include "core/device/DeviceValues.h"
#include "core/device/FullRead.h"
#include "core/device/SettingsKeys.h"

#include <exception>

namespace olmar {

namespace {

// Communication settings the reset empties: rows 0 to 12 of the settings list.
constexpr int ResetSettingCount = 13;
const QString ArchiveCaption = QStringLiteral("Удаление архива прибора ОЛМАР-7");

// The value the reset writes to a communication setting: midnight for the window starts,
// no minutes for their lengths, nothing for the texts and phone numbers.
QString resetValue(int row)
{
    if (row == 6 || row == 8)
        return QStringLiteral("00:00:00");
    if (row == 7 || row == 9)
        return QStringLiteral("0");
    return QString();
}

// One request of the reset: its blue line when the unit confirms, its red line otherwise.
bool resetStep(Connection &c, const QString &request, const QString &done, const QString &failed)
{
    const bool ok = c.exchangeUnchecked(request + QStringLiteral("\r\n"), 2).ok;
    c.log()._Outlog(ok ? done : failed, ok ? clBlue : clRed);
    return ok;
}

void resetSettings(Connection &c)
{
    for (int row = 0; row < ResetSettingCount; ++row) {
        const QString caption = SettingRowCaptions.at(row) + QLatin1Char(']');
        resetStep(c, DeviceKeys.at(row) + QLatin1Char('=') + resetValue(row),
                  QStringLiteral("Очистка параметра [") + caption, QStringLiteral("Ошибка очистки параметра [") + caption);
    }
}

void resetSensors(Connection &c)
{
    if (!resetStep(c, QStringLiteral("ESTATSENS="),
                   QStringLiteral("Установка нормального состояния датчиков - разомкнутое"),
                   QStringLiteral("Ошибка установки нормального состояния датчиков")))
        return;
    for (int n = 1; n <= SensorsValues::SensorCount; ++n) {
        const QString sensor = QStringLiteral("Датчик") + QString::number(n);
        resetStep(c, QStringLiteral("Mask") + QString::number(n) + QStringLiteral("=0"),
                  sensor + QStringLiteral(": сброс реакции на срабатывание"),
                  sensor + QStringLiteral(": ошибка сброса реакции на срабатывание"));
    }
}

void resetCorrectors(Connection &c)
{
    resetStep(c, QStringLiteral("SELDEVICE=0"), QStringLiteral("Cброс опроса корректоров"), // Latin C
              QStringLiteral("Ошибка сброса корректоров"));
    for (int n = 1; n <= CorrectorsValues::ConnectorCount; ++n)
        resetStep(c, QStringLiteral("BrInt") + QString::number(n) + QStringLiteral("=19200"),
                  ConnectorNames.at(n) + QStringLiteral(" установка скорости опроса = 19200 бит/сек"),
                  QStringLiteral("Ошибка установки скорости опроса"));
    resetStep(c, QStringLiteral("DefaultDev="), QStringLiteral("Сброс разъема по умолчанию"),
              QStringLiteral("Ошибка сброса прибора по умолчанию"));
}

// The series of the reset. A failed request is logged and the series goes on; a lost carrier
// is not checked, so after it every remaining request fails on its own.
void resetSeries(Connection &c)
{
    if (!c.portIsOpen()) {
        c.log()._Outlog(QStringLiteral("COM-порт закрыт!"), clRed);
        return;
    }
    resetSettings(c);
    resetSensors(c);
    resetCorrectors(c);
}

} // namespace

void ClearSettigs(Connection &c, DeviceValues &device)
{
    OperationFrame frame(c, false); // the keep-alive waits from before the question on
    if (!c.dialogs().question(QStringLiteral("Очистить настройки прибора ОЛМАР-7?"),
                              QStringLiteral("Настройки ОЛМАР-7")))
        return;
    TabsLock tabs(c);
    c.log()._Outlog(QStringLiteral("Старт очищения настроек прибора ОЛМАР-7 ..."), clGreen);
    try {
        resetSeries(c);
    } catch (...) {
        // The settings are read back on this way out too; the error that ended the series
        // is the one reported.
        try {
            ReadAllParam(c, device);
        } catch (...) {
        }
        throw;
    }
    ReadAllParam(c, device);
}

void ClearArchive(Connection &c)
{
    OperationFrame frame(c, false);
    if (!c.dialogs().question(QStringLiteral("Удалить архив прибора ОЛМАР-7?"), ArchiveCaption))
        return;
    TabsLock tabs(c);
    c.log()._Outlog(QStringLiteral("Старт удаления архива прибора ОЛМАР-7 ..."), clGreen);
    if (!c.portIsOpen()) {
        c.log()._Outlog(QStringLiteral("COM-порт закрыт!"), clRed);
        return;
    }
    const auto answer = c.exchangeUnchecked(QStringLiteral("ERASEARCH\r\n"), 3);
    const QString text = answer.ok ? QStringLiteral("Архив прибора ОЛМАР-7 удален!")
                                   : QStringLiteral("Ошибка удаления архива прибора ОЛМАР-7!");
    c.log()._Outlog(text, answer.ok ? clBlue : clRed);
    c.dialogs().information(text, ArchiveCaption);
    if (!answer.ok)
        c.NoCarier(answer.answer);
}

void ParamModem(Connection &c)
{
    OperationFrame frame(c);
    c.log()._Outlog(QStringLiteral("Старт параметризации модема..."), clGreen);
    if (!c.portIsOpen()) {
        c.log()._Outlog(QStringLiteral("COM-порт закрыт!"), clRed);
        return;
    }
    c.write(QStringLiteral("mdmprm\r\n"));
    QString sOut;
    bool rez = false;
    c.readers().ReadParametrization(50, sOut, rez);
    const QString text = rez ? QStringLiteral("Модем параметризован!") : QStringLiteral("Ошибка парметризации!");
    c.log()._Outlog(text, rez ? clGreen : clRed);
    c.dialogs().information(text, QStringLiteral("Считывание данных"));
}

} // namespace olmar
