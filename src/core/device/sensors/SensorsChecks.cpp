/*
 * Checks the sensors tab's values before a write and turns them into the texts to send. Alarm
 * levels become one bit string, reaction names become their list index, and thresholds and the
 * period become numbers. Each check returns an outcome with either the text to send or the
 * messages for a refused or unchanged value. Nothing here talks to the unit.
 */
#include "core/device/sensors/SensorsChecks.h"

#include "core/values/ValueChecks.h"

namespace olmar {

namespace {

constexpr int SensorCount = 6;
constexpr qint32 MinPeriod = 5;
constexpr qint32 MaxPeriod = 50;

const QString PeriodNotWritten = QStringLiteral("Период опроса датчиков не перезаписан!");

} // namespace

AlarmMask alarmLevelMask(const QStringList &levels)
{
    AlarmMask mask;
    for (int n = 1; n <= SensorCount; ++n) {
        const QString level = levels.value(n - 1);
        // A level must equal one of the first two names; the first sensor in order 1 to 6 whose
        // level equals neither refuses the whole mask with its number.
        if (level != AlarmLevelNames.at(0) && level != AlarmLevelNames.at(1)) {
            mask.sensor = n;
            mask.message = QStringLiteral("Введен некорректный сигнал тревоги [Датчик") + QString::number(n)
                           + QStringLiteral("]!");
            return mask;
        }
    }
    QString digits;
    // Sensor 6 gives the leftmost digit and sensor 1 the rightmost, so with only sensors 1 and 3
    // at the second level the digits are "000101".
    for (int n = SensorCount; n >= 1; --n)
        digits += levels.at(n - 1) == AlarmLevelNames.at(1) ? QLatin1Char('1') : QLatin1Char('0');
    mask.ok = true;
    mask.value = BinStrToInt(digits);
    return mask;
}

CheckedText reactionCodeToSend(int sensor, const QString &name)
{
    // The code sent is the name's position in ReactionNames; indexOf gives -1 for an unknown name,
    // which refuses.
    const qsizetype code = ReactionNames.indexOf(name);
    if (code >= 0)
        return CheckedText::accepted(QString::number(code));
    return CheckedText::refused(QStringLiteral("Введена некорректная реакция на срабатывание [Датчик")
                                + QString::number(sensor) + QStringLiteral("]!"));
}

CheckedText thresholdReactionToSend(int index)
{
    // Any index outside the list, such as -1, is refused.
    if (index >= 0 && index < ReactionNames.size())
        return CheckedText::accepted(QString::number(index));
    return CheckedText::refused(QStringLiteral("Не выбрана реакция при достижении порогового напряжения!"));
}

QString generalNumberText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    // QString::number is locale-independent: "." and no grouping.
    return QString::number(value, 'g', 15);
}

Threshold checkThreshold(const QString &text, const QString &readCopy)
{
    Threshold threshold;
    double value = 0;
    // A text that does not parse returns the default-constructed Threshold.
    if (!TryStrToFracChecked(text, value))
        return threshold;
    // Texts are compared, not numbers, so "1.0" against a read copy "1" counts as changed and is
    // sent as "1".
    if (text == readCopy) {
        threshold.outcome = Threshold::Unchanged;
        return threshold;
    }
    threshold.outcome = Threshold::Send;
    threshold.text = generalNumberText(value);
    return threshold;
}

Period checkPeriod(const QString &text, qint32 readPeriod)
{
    Period period;
    if (!TryStrToIntStrict(text, period.value)) {
        period.messages = {QStringLiteral("Введено некорректное значение периода опроса датчиков!"), PeriodNotWritten};
        return period;
    }
    // Equality with the read value is tested before the range, so a period out of range that the
    // unit itself reported is Unchanged, not OutOfRange.
    if (period.value == readPeriod) {
        period.outcome = Period::Unchanged;
        period.messages = {QStringLiteral("Период опроса датчиков не изменен пользователем!")};
        return period;
    }
    // The bounds are inclusive: 5 and 50 are sent, 4 and 51 are refused.
    if (period.value < MinPeriod || period.value > MaxPeriod) {
        period.outcome = Period::OutOfRange;
        period.messages = {QStringLiteral("Период опроса датчиков должен быть в пределах 5 - 50 сек.!"),
                           PeriodNotWritten};
        return period;
    }
    period.outcome = Period::Send;
    period.text = QString::number(period.value);
    return period;
}

} // namespace olmar
