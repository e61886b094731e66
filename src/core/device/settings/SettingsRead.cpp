#include "core/device/settings/SettingsRead.h"

#include "core/connection/Connection.h"

namespace olmar {

namespace {
constexpr int IdentityCaptionFirst = 14;  // "Device name", "Device number", "SW version"
constexpr int PhoneCountCaption = 17;     // "Mobile numbers counter"
} // namespace

void applySettingRow(SettingsValues &tab, int row, const QString &value)
{
    if (row < 0 || row >= SettingRowCount)
        return;
    // The copy first, so that the row is drawn against the new copy.
    tab.setReadCopy(row, value);
    tab.setValue(row, value);
    tab.changed();
}

void applyIdentityField(DeviceIdentity &identity, int field, const QString &value)
{
    switch (field) {
    case 0: identity.DeviceName = value; break;
    case 1: identity.DeviceSerial = value; break;
    case 2: identity.DeviceVersion = value; break;
    default: break;
    }
}

void applyHeaderAssignment(SettingsValues &tab, DeviceIdentity &identity, const Assignment &a)
{
    if (a.index >= 0 && a.index < SettingReadCopyCount) {
        applySettingRow(tab, a.index, a.value);
    } else if (a.index >= IdentityCaptionFirst && a.index < PhoneCountCaption) {
        applyIdentityField(identity, a.index - IdentityCaptionFirst, a.value);
    } else if (a.index == PhoneCountCaption && a.value == QLatin1String("0")) {
        // No numbers stored: the rows are emptied, the read copies keep what was read.
        for (int row = 10; row <= 12; ++row)
            tab.setValue(row, QString());
        tab.changed();
    }
}

void ReadParamConnect(Connection &c, DeviceValues &device)
{
    SettingsValues &tab = device.settings;
    DeviceIdentity &identity = device.identity;
    OperationFrame frame(c);
    identity.clear();
    EventLog &log = c.log();
    if (!c.portIsOpen()) {
        log._Outlog(QStringLiteral("COM - порт закрыт"), clRed);
        return;
    }
    log._Outlog(QStringLiteral("Считывание настроек..."), clGreen);

    // Take in whatever the unit still sends (the marker never comes), leaving the port empty.
    QString sOut;
    bool rez = false;
    c.readers().Readotv_header(1, 600, sOut, QStringLiteral("DDDDDDDDDDDDDDDDD "), rez);
    if (c.NoCarier(sOut))
        return;

    c.write(QStringLiteral("header\r\n"));
    c.readers().Readotv_header(8, 300, sOut, QStringLiteral("Sensor06: "), rez);
    if (!rez) {
        log._Outlog(QStringLiteral("Не удалось считать настройки"), clRed);
        c.NoCarier(sOut);
        return;
    }
    for (const Assignment &a : parseHeader(sOut))
        applyHeaderAssignment(tab, identity, a);
    if (device.setPanel4Caption)
        device.setPanel4Caption(identity.caption());
    log._Outlog(QStringLiteral("Считывание настроек завершено"), clBlue);

    // An unconfirmed archive start date leaves the row as it was, without a log line; only a
    // lost carrier is acted on.
    const Connection::Exchange archive = c.exchange(QStringLiteral("ReadArchive4\r\n"), 3, QString());
    if (archive.ok)
        applySettingRow(tab, ArchiveStartRow, archive.value);
}

} // namespace olmar
