/*
 * Runs the full read. It sends "group_info", waits for the end marker, parses the answer and
 * routes each assignment by its DeviceKeys index into the settings, identity, sensor or corrector
 * values. Once the answer is applied, the panel caption and the service tab's name and serial are
 * refreshed from the reported identity. The outcome is mirrored into DeviceValues::FullReadOk by a
 * scope guard, so it is set on every return and also when an apply step throws.
 */
#include "core/device/FullRead.h"

#include "core/connection/Connection.h"
#include "core/device/correctors/CorrectorsRead.h"
#include "core/device/sensors/SensorsRead.h"
#include "core/device/settings/SettingsRead.h"
#include "core/values/ValueChecks.h"

namespace olmar {

namespace {
// Positions in DeviceKeys.
enum : int {
    // Each enumerator equals the position of its key in DeviceKeys. The ranges below rely on the
    // numbered keys being consecutive.
    KeyDevName = 14,
    KeyReadArchive4 = 17,
    KeyRegister = 18,
    KeyEstatsens = 19,
    KeyMask1 = 20,
    KeyMask6 = 25,
    KeyBattery = 26,
    KeyLowAlarmWarning = 27,
    KeyLowAlarmEvent = 28,
    KeyBrInt1 = 29,
    KeyBrInt3 = 31,
    KeyReadArchive1 = 32,
    KeyReadArchive3 = 34,
    KeySample = 35,
    KeyName1 = 36,
    KeyName3 = 38,
    KeySN1 = 39,
    KeySN3 = 41,
    KeyVer1 = 42,
    KeyVer3 = 44,
};
// The service tab's fields show the identity the unit reported, so that a rename starts
// from the unit's name; a field the answer left unknown keeps its text.
void showIdentityFields(DeviceValues &t)
{
    if (!t.identity.DeviceSerial.isEmpty())
        t.service.serial = t.identity.DeviceSerial;
    if (!t.identity.DeviceName.isEmpty())
        t.service.name = t.identity.DeviceName;
    t.service.changed();
}

} // namespace

void applyGroupInfoAssignment(DeviceValues &t, const Assignment &a)
{
    const int i = a.index;
    const QString &v = a.value;
    // Each index from 0 to 44 falls into exactly one branch. Rows 0 to 13 go straight to the
    // settings list, and row 14 is reached only through ReadArchive4.
    if (i >= 0 && i < SettingReadCopyCount)
        applySettingRow(t.settings, i, v);
    else if (i >= KeyDevName && i < KeyReadArchive4)
        applyIdentityField(t.identity, i - KeyDevName, v);
    else if (i == KeyReadArchive4)
        applySettingRow(t.settings, ArchiveStartRow, v);
    else if (i == KeyRegister)
        applyRegister(t.sensors, StrToIntChecked(v));
    else if (i == KeyEstatsens)
        applyAlarmLevels(t.sensors, StrToIntChecked(v));
    else if (i >= KeyMask1 && i <= KeyMask6)
        applyMask(t.sensors, i - KeyMask1 + 1, v);
    else if (i == KeyBattery)
        applyBatteryText(t.sensors, v);
    else if (i == KeyLowAlarmWarning)
        applyLowAlarmWarning(t.sensors, v);
    else if (i == KeyLowAlarmEvent)
        applyLowAlarmEvent(t.sensors, v);
    else if (i >= KeyBrInt1 && i <= KeyBrInt3)
        applySpeed(t.correctors, i - KeyBrInt1 + 1, v);
    else if (i >= KeyReadArchive1 && i <= KeyReadArchive3)
        applyArchiveDate(t.correctors, i - KeyReadArchive1 + 1, v);
    else if (i == KeySample)
        applySample(t.sensors, v);
    else if (i >= KeyName1 && i <= KeyName3)
        applyType(t.correctors, i - KeyName1 + 1, v, true);
    else if (i >= KeySN1 && i <= KeySN3)
        applySerial(t.correctors, i - KeySN1 + 1, v);
    else if (i >= KeyVer1 && i <= KeyVer3)
        applyVersion(t.correctors, i - KeyVer1 + 1, v);
}

bool ReadAllParam(Connection &c, DeviceValues &t)
{
    bool &FullReadOk = t.FullReadOk;
    OperationFrame frame(c, false); // the callers disable the tabs
    bool rez = false;
    // Set on every way out, also when a value of the complete answer cannot be converted.
    struct Result {
        bool &FullReadOk;
        const bool &rez;
        // rez is held by reference, so the guard stores the value rez has when the function is
        // left, not its value at construction.
        ~Result() { FullReadOk = rez; }
    } result{FullReadOk, rez};

    EventLog &log = c.log();
    if (!c.portIsOpen()) {
        log._Outlog(QStringLiteral("COM-порт закрыт!"), clRed); // Latin C, O, M
        return false;
    }
    log._Outlog(QStringLiteral("Считывание настроек..."), clGreen);
    QString sOut;
    c.write(QStringLiteral("group_info\r\n"));
    c.readers().Readotv_header(11, 500, sOut, QStringLiteral("[END GROUP_INFO]"), rez);
    if (!rez) {
        log._Outlog(QStringLiteral("Не удалось считать настройки"), clRed);
        c.NoCarier(sOut);
        return false;
    }
    for (const Assignment &a : parseGroupInfo(sOut))
        applyGroupInfoAssignment(t, a);
    // The caption is replaced only when a name was reported and a caption setter is installed.
    if (!t.identity.DeviceName.isEmpty() && t.setPanel4Caption)
        t.setPanel4Caption(t.identity.caption());
    showIdentityFields(t);
    log._Outlog(QStringLiteral("Считывание настроек завершено"), clBlue);
    return rez;
}

} // namespace olmar
