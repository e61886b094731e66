#pragma once
// The fixed tables of the settings list and of the unit's keys: the captions of the list's
// rows, the English captions that identify the lines of the unit's "header" answer, and the
// unit's keys in the order that reads, writes and the full read share. No widgets here, so
// the code that parses answers can use them too.

#include <QString>
#include <QStringList>

namespace olmar {

// Rows of the settings list.
constexpr int SettingRowCount = 15;
// Rows 0 to 13 have a header caption and a device key; row 14 is the archive start date.
constexpr int SettingReadCopyCount = 14;
// The row of the archive start date ("ReadArchive4"), compared with ArchiveStartReadCopy.
constexpr int ArchiveStartRow = 14;

// Captions of the settings list rows 0 to 14 (column 0).
inline const QStringList SettingRowCaptions{
    QStringLiteral("APN адрес"), // 0
    QStringLiteral("APN логин"), // 1
    QStringLiteral("APN пароль"), // 2
    QStringLiteral("FTP адрес"), // 3
    QStringLiteral("FTP логин"), // 4
    QStringLiteral("FTP пароль"), // 5
    QStringLiteral("Начало GSM окна"), // 6
    QStringLiteral("Длина GSM окна (минуты)"), // 7
    QStringLiteral("Начало GPRS окна"), // 8
    QStringLiteral("Длина GPRS окна (минуты)"), // 9
    QStringLiteral("Номер телефона 1"), // 10
    QStringLiteral("Номер телефона 2"), // 11
    QStringLiteral("Номер телефона 3"), // 12
    QStringLiteral("Дата/время устройства"), // 13
    QStringLiteral("Нач. дата считывания архива ОЛМАР-7"), // 14
};

// Captions of the "header" answer lines: 0 to 13 are the list rows, 14 to 17 the identity and the phone count.
inline const QStringList SettingCaptions{
    QStringLiteral("APN"), // 0
    QStringLiteral("GPRS ckolc"), // 1
    QStringLiteral("GPRS pass"), // 2
    QStringLiteral("Server's addr and port"), // 3
    QStringLiteral("FTP ckolc"), // 4
    QStringLiteral("FTP pass"), // 5
    QStringLiteral("GSM window start"), // 6
    QStringLiteral("GSM window length, min"), // 7
    QStringLiteral("GPRS window start"), // 8
    QStringLiteral("GPRS window length, min"), // 9
    QStringLiteral("Mobile 1"), // 10
    QStringLiteral("Mobile 2"), // 11
    QStringLiteral("Mobile 3"), // 12
    QStringLiteral("Readout date and time"), // 13
    QStringLiteral("Device name"), // 14
    QStringLiteral("Device number"), // 15
    QStringLiteral("SW version"), // 16
    QStringLiteral("Mobile numbers counter"), // 17
};

// The unit's keys: 0 to 13 are the list rows, the rest as the full read uses them.
inline const QStringList DeviceKeys{
    QStringLiteral("GPRSapn"), // 0
    QStringLiteral("GPRSlogin"), // 1
    QStringLiteral("GPRSpass"), // 2
    QStringLiteral("ipaddress"), // 3
    QStringLiteral("FTPlogin"), // 4
    QStringLiteral("FTPpass"), // 5
    QStringLiteral("GSMstart"), // 6
    QStringLiteral("GSMlen"), // 7
    QStringLiteral("GPRSstart"), // 8
    QStringLiteral("GPRSlen"), // 9
    QStringLiteral("mobile1"), // 10
    QStringLiteral("mobile2"), // 11
    QStringLiteral("mobile3"), // 12
    QStringLiteral("date"), // 13
    QStringLiteral("DEVNAME"), // 14
    QStringLiteral("DEVSERIAL"), // 15
    QStringLiteral("DEVVERS"), // 16
    QStringLiteral("ReadArchive4"), // 17
    QStringLiteral("register"), // 18
    QStringLiteral("ESTATSENS"), // 19
    QStringLiteral("Mask1"), // 20
    QStringLiteral("Mask2"), // 21
    QStringLiteral("Mask3"), // 22
    QStringLiteral("Mask4"), // 23
    QStringLiteral("Mask5"), // 24
    QStringLiteral("Mask6"), // 25
    QStringLiteral("BATTERY"), // 26
    QStringLiteral("LowAlarmWarning"), // 27
    QStringLiteral("LowAlarmEvent"), // 28
    QStringLiteral("BrInt1"), // 29
    QStringLiteral("BrInt2"), // 30
    QStringLiteral("BrInt3"), // 31
    QStringLiteral("ReadArchive1"), // 32
    QStringLiteral("ReadArchive2"), // 33
    QStringLiteral("ReadArchive3"), // 34
    QStringLiteral("sample"), // 35
    QStringLiteral("NAME_CORRECTOR1"), // 36
    QStringLiteral("NAME_CORRECTOR2"), // 37
    QStringLiteral("NAME_CORRECTOR3"), // 38
    QStringLiteral("SN_CORRECTOR1"), // 39
    QStringLiteral("SN_CORRECTOR2"), // 40
    QStringLiteral("SN_CORRECTOR3"), // 41
    QStringLiteral("VER_CORRECTOR1"), // 42
    QStringLiteral("VER_CORRECTOR2"), // 43
    QStringLiteral("VER_CORRECTOR3"), // 44
};

// Edit masks of the settings list: a time of day and a phone number.
inline const QString TimeEditMask = QStringLiteral("!00:00:00;1;_");
inline const QString PhoneEditMask = QStringLiteral("8!-0000000000;1;_");

} // namespace olmar
