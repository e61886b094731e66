#include "core/device/settings/SettingsWrite.h"

#include "core/connection/Connection.h"
#include "core/connection/Dialogs.h"
#include "core/device/RowWrite.h"
#include "core/device/settings/SettingsChecks.h"
#include "core/device/settings/SettingsRead.h"
#include "core/values/ValueChecks.h"

namespace olmar {

namespace {

constexpr int WindowFirstRow = 6;
constexpr int WindowLastRow = 9;
constexpr int ArchiveStartKey = 17; // "ReadArchive4" in DeviceKeys

bool isWindowRow(int row) { return row >= WindowFirstRow && row <= WindowLastRow; }
bool isPhoneRow(int row) { return row >= 10 && row <= 12; }

// One run of "Записать": the two flags of the run and the writes of its rows.
class SettingsWriter {
public:
    SettingsWriter(Connection &connection, SettingsValues &tab)
        : c_(connection), tab_(tab), log_(connection.log())
    {
    }

    // Rows 0 to 13, then the archive start date. False when the carrier was lost.
    bool writeChangedRows();
    // "Запись настроек завершена" after any write was tried, else "Данные настроек не
    // изменены пользователем.".
    void closingLine();

private:
    // The single write of a row: key=text; confirmed, the read copy takes the row's value. A
    // text the line cannot carry is refused with its red line and not sent. False when the
    // carrier was lost.
    bool write(int row, const QString &key, const QString &text, const QString &failureMessage);
    bool writeRow(int row, const QString &text);
    bool writeOtherRow(int row);
    bool writeWindows();
    bool writeArchiveStart();
    void logWindowsNotWritten(bool changedOnly);

    Connection &c_;
    SettingsValues &tab_;
    EventLog &log_;
    bool rowsChanged_ = false;
    bool windowsChanged_ = false;
};

bool SettingsWriter::write(int row, const QString &key, const QString &text, const QString &failureMessage)
{
    const CheckedText request = writeRequest(key, text);
    if (!request.ok) {
        log_._Outlog(unsendableValueMessage(row), clRed);
        return true;
    }
    const Connection::Exchange e = c_.exchange(request.text, 3, failureMessage);
    if (!e.ok)
        return !e.carrierLost;
    const QString value = tab_.value(row);
    log_._Outlog(QStringLiteral("Перезапись [") + SettingRowCaptions.at(row) + QStringLiteral("]: ")
                     + tab_.readCopy(row) + QStringLiteral(" --> ") + value,
                 clBlue);
    tab_.setReadCopy(row, value);
    // The row turns black as soon as the unit holds it, also when a later hang-up ends the run.
    tab_.changed();
    return true;
}

bool SettingsWriter::writeRow(int row, const QString &text)
{
    return write(row, DeviceKeys.at(row), text,
                 QStringLiteral("Не удалось перезаписать значение [") + SettingRowCaptions.at(row)
                     + QStringLiteral("]!"));
}

// Rows 0 to 5 and 13 as they are, phone numbers without their dashes.
bool SettingsWriter::writeOtherRow(int row)
{
    rowsChanged_ = true;
    if (!isPhoneRow(row))
        return writeRow(row, tab_.value(row));
    const CheckedText phone = phoneToSend(SettingRowCaptions.at(row), tab_.value(row));
    if (!phone.ok) {
        log_._Outlog(phone.message, clRed);
        return true;
    }
    return writeRow(row, phone.text);
}

void SettingsWriter::logWindowsNotWritten(bool changedOnly)
{
    for (int row = WindowFirstRow; row <= WindowLastRow; ++row)
        if (!changedOnly || tab_.isChanged(row))
            log_._Outlog(rowNotWrittenMessage(row), clRed);
}

// Rows 6 to 9 are checked together and written together, or none of them.
bool SettingsWriter::writeWindows()
{
    const WindowGroup windows = checkWindowGroup(tab_.value(6), tab_.value(7), tab_.value(8), tab_.value(9));
    if (windows.check != WindowCheck::Passed) {
        log_._Outlog(windows.message, clRed);
        logWindowsNotWritten(false);
        return true;
    }
    if (windowsOverlap(windows)) {
        log_._Outlog(WindowsOverlapMessage, clRed);
        logWindowsNotWritten(true);
        return true;
    }
    for (int row = WindowFirstRow; row <= WindowLastRow; ++row)
        if (tab_.isChanged(row) && !writeRow(row, tab_.value(row)))
            return false;
    return true;
}

bool SettingsWriter::writeArchiveStart()
{
    if (!tab_.isChanged(ArchiveStartRow))
        return true;
    const CheckedText start = archiveStartToSend(tab_.value(ArchiveStartRow));
    if (!start.ok) {
        if (!start.message.isEmpty())
            log_._Outlog(start.message, clRed);
        return true;
    }
    rowsChanged_ = true;
    return write(ArchiveStartRow, DeviceKeys.at(ArchiveStartKey), start.text,
                 QStringLiteral("Не удалось перезаписать нач. дату считывания архива ОЛМАР-7!"));
}

bool SettingsWriter::writeChangedRows()
{
    for (int row = 0; row < SettingReadCopyCount; ++row) {
        if (tab_.isChanged(row)) {
            if (isWindowRow(row))
                windowsChanged_ = true;
            else if (!writeOtherRow(row))
                return false;
        }
        if (row == WindowLastRow && windowsChanged_ && !writeWindows())
            return false;
    }
    return writeArchiveStart();
}

void SettingsWriter::closingLine()
{
    if (rowsChanged_ || windowsChanged_) {
        log_._Outlog(QStringLiteral("Запись настроек завершена"), clGreen);
        tab_.changed();
    } else {
        log_._Outlog(QStringLiteral("Данные настроек не изменены пользователем."), clBlue);
    }
}

bool isDateTimeRow(int row) { return row == UnitClockRow || row == ArchiveStartRow; }

} // namespace

void WriteParamConnect(Connection &c, SettingsValues &tab)
{
    if (!c.dialogs().question(QStringLiteral("Записать измененные параметры?"), QStringLiteral("Изменение!")))
        return;
    OperationFrame frame(c);
    c.log()._Outlog(QStringLiteral("Запись настроек..."), clGreen);
    if (!tab.untakenEdit.isEmpty())
        c.log()._Outlog(untakenEditMessage(tab.untakenEdit), clRed);
    SettingsWriter writer(c, tab);
    if (!c.portIsOpen())
        c.log()._Outlog(QStringLiteral("COM-порт закрыт!"), clRed);
    else if (!writer.writeChangedRows())
        return; // the modem hung up: no closing line
    writer.closingLine();
}

void WriteTime(Connection &c, SettingsValues &tab, int row, const QString &text)
{
    if (!isDateTimeRow(row))
        return;
    OperationFrame frame(c, false);
    if (!c.portIsOpen()) {
        // Spelt with the Cyrillic letters С, О, М, unlike the Latin "COM" of "Записать".
        c.log()._Outlog(QStringLiteral("СОМ-порт закрыт!"), clRed);
        return;
    }
    const bool clock = row == UnitClockRow;
    const QString key = clock ? DeviceKeys.at(UnitClockRow) : DeviceKeys.at(ArchiveStartKey);
    const CheckedText request = writeRequest(key, text);
    const Connection::Exchange e =
        request.ok ? c.exchange(request.text, 2, QString()) : Connection::Exchange{};
    if (!e.ok) {
        c.dialogs().information(QStringLiteral("Не удалось записать дату/время !"),
                                QStringLiteral("Запись даты/времени"));
        return;
    }
    c.log()._Outlog(clock ? QStringLiteral("Дата/время устройства перезаписана!")
                          : QStringLiteral("Нач. дата считывания архива ОЛМАР-7 перезаписана!"),
                    clBlue);
    applySettingRow(tab, row, text);
}

RowDateTime readRowDateTime(const QString &text)
{
    const DateTimeParts parts = splitDateTime(text);
    RowDateTime result;
    try {
        result.date = StrToDateChecked(parts.date);
        result.time = StrToTimeChecked(parts.time);
        result.ok = true;
    } catch (const EConvertError &e) {
        result.message = e.message();
    }
    return result;
}

} // namespace olmar
