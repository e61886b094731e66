#pragma once
// Checks of the settings tab's write: phone numbers, the GSM and GPRS windows, the archive
// start date, and the date-time text the unit takes. No widgets and no port: the write feeds
// in the rows' texts and sends or logs what these functions decide.

#include "core/device/WriteCheck.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace olmar {

// Phone row (10 to 12) as sent: every "-" removed. Accepted when the trimmed result has 11
// characters, or when it is empty before trimming; the untrimmed dash-free text is sent. A
// number the line cannot carry as it is (isSendableValue: a CR, LF or other control
// character, a character above U+00FF) is refused, so it never splits the request line.
// Refused with "Значение [caption] = value" + "не перезаписано! Некорректный номер телефона".
CheckedText phoneToSend(const QString &caption, const QString &value);

// The window group's checks, in the order they run; the first failure stops them.
enum class WindowCheck {
    Passed,
    GsmStartInvalid, // row 6 is no time
    GsmLengthInvalid, // row 7 is no whole number of minutes
    GsmLengthTooLong, // row 7 above 1440
    GprsStartInvalid, // row 8 is no time
    GprsLengthInvalid, // row 9 is no whole number of minutes
    GprsLengthTooLong, // row 9 above 1440
};

// The four window rows taken apart; the values are set only when check is Passed.
struct WindowGroup {
    WindowCheck check = WindowCheck::Passed;
    int row = -1; // the row the message names, -1 when passed
    QString message; // the first red line of a failure
    QTime gsmStart;
    int gsmLength = 0;
    QTime gprsStart;
    int gprsLength = 0;
};

// Checks rows 6 to 9 (GSM start, GSM length, GPRS start, GPRS length) in that order. A length
// is a decimal whole number of minutes from 0 to 1440; a negative length counts as no valid
// number, so the unit is never sent a window that ends before it starts.
WindowGroup checkWindowGroup(const QString &gsmStart, const QString &gsmLength,
                             const QString &gprsStart, const QString &gprsLength);

// True when the windows are too close: on whole minutes (seconds dropped), the gap after one
// window must be at least 6 minutes on one side. A window starting at exactly 00:00:00 with
// length 0 is switched off, and a switched-off window overlaps nothing.
bool windowsOverlap(const QTime &gsmStart, int gsmLength, const QTime &gprsStart, int gprsLength);
bool windowsOverlap(const WindowGroup &windows);

// Red line before the rows of an overlapping pair: "GPRS и GSM окна не должны пересекаться! ".
inline const QString WindowsOverlapMessage = QStringLiteral("GPRS и GSM окна не должны пересекаться! ");

// Red line for a row whose value the line cannot carry (isSendableValue): "Значение [" +
// caption of row + "] не перезаписано! Значение содержит символ, который прибор не
// принимает". The value itself stays out of the line, as it may hold a line break.
QString unsendableValueMessage(int row);

// Red line for a window row left unwritten: "Значение [" + caption of row + "] не перезаписано!".
QString rowNotWrittenMessage(int row);

// A date and time text split at its first blank: the date before it, the time after it. Without
// a blank the date part is empty and the whole text is the time part.
struct DateTimeParts {
    QString date;
    QString time;
};
DateTimeParts splitDateTime(const QString &text);

// Row 14 (archive start) as sent after "ReadArchive4=": split at its first blank into date and
// time parts (no blank: the whole text is the time part). A bad date part is refused silently
// (empty message); a bad time part with "Введено некорректное время начальной даты
// считывания архива ОЛМАР-7".
CheckedText archiveStartToSend(const QString &value);

} // namespace olmar
