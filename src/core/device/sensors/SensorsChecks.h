#pragma once
// Checks of the sensors tab's write: the alarm-level mask, the reaction codes, the threshold
// voltage and the polling period. No widgets and no port: the write feeds in the texts of the
// table and the fields and sends or logs what these functions decide.

#include "core/device/WriteCheck.h"

#include "core/device/sensors/SensorsValues.h"

#include <QString>
#include <QStringList>

namespace olmar {

// The value of "ESTATSENS=": sensors 6 down to 1 give "1" (opening) or "0" (closing), read as
// a binary number. A cell that names neither level (or a missing one) refuses the whole mask
// with "Введен некорректный сигнал тревоги [Датчик" + n + "]!" for the first such sensor, so a
// gap never shifts the other sensors' bits.
struct AlarmMask {
    bool ok = false;
    qint32 value = 0;
    int sensor = 0; // the first sensor, 1 to 6, whose cell names no level; 0 when ok
    QString message;
};
AlarmMask alarmLevelMask(const QStringList &levels); // levels[0] is sensor 1

// The code "0" to "3" sent after "Mask" + n + "=" for a reaction name. A text that names no
// reaction is refused with "Введена некорректная реакция на срабатывание [Датчик" + n + "]!".
CheckedText reactionCodeToSend(int sensor, const QString &name);

// The index sent after "LowAlarmEvent=": the selected reaction at the threshold. No item
// selected (index -1) is refused with "Не выбрана реакция при достижении порогового
// напряжения!" rather than sending -1.
CheckedText thresholdReactionToSend(int index);

// The threshold voltage field against its read copy, in the order the write tests them.
struct Threshold {
    enum Outcome { Invalid, Unchanged, Send };
    Outcome outcome = Invalid;
    QString text; // the number as sent, with "." (Send only)
};
Threshold checkThreshold(const QString &text, const QString &readCopy);

// A number as a general decimal text with "." as separator: shortest form, at most 15
// significant digits, no grouping; 3.6 gives "3.6", 0 gives "0".
QString generalNumberText(double value);

inline const QString ThresholdInvalidBoxText = QStringLiteral("Введено некорректное значение порогового напряжения!");
inline const QString ThresholdInvalidBoxCaption = QStringLiteral("Запись порогового напряжения!");
inline const QString ThresholdNotWrittenMessage = QStringLiteral("Не удалось записать пороговое напряжение!");
inline const QString ThresholdUnchangedMessage = QStringLiteral("Пороговое напряжение батареи не изменено пользователем.");

// The polling period field against the period last read, in the order the write tests them:
// whole number, equal to the read one, range 5 to 50.
struct Period {
    enum Outcome { NotInteger, Unchanged, OutOfRange, Send };
    Outcome outcome = NotInteger;
    qint32 value = 0; // the typed period (all outcomes but NotInteger)
    QString text; // the period as sent, decimal without leading zeros (Send only)
    QStringList messages; // the lines to log, red for a refusal, blue for Unchanged
};
Period checkPeriod(const QString &text, qint32 readPeriod);

} // namespace olmar
