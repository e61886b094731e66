/*
 * Reads the sensors tab from the unit and applies each answer to SensorsValues. ReadSensors sends
 * its requests in a fixed order through Connection::exchange. Each accepted answer goes to an
 * apply function, which sets the cells or fields, refreshes the matching as-read copy, clears the
 * matching Taken value and fires tab.changed. The alarm levels and the six reactions are only
 * asked for when "register" succeeds. A lost carrier on any request but "sample" ends the read at
 * once, while a plain failure only skips that value.
 */
#include "core/device/sensors/SensorsRead.h"

#include "core/connection/Connection.h"
#include "core/device/sensors/SensorsValues.h"
#include "core/values/ValueChecks.h"


namespace olmar {

namespace {

// Sets column col of rows 1 to 6 from the low six bits of value: character 7 - n of the
// six-character binary text stands for sensor n.
void applyBits(SensorsValues &tab, int col, qint32 value, const QString &clear, const QString &set)
{
    // Example: value 5 gives "000101". Sensor 1 reads at(5) = '1' and gets `set`, sensor 2 reads
    // at(4) = '0' and gets `clear`, and sensor 3 reads at(3) = '1' and gets `set`.
    const QString bits = IntToBinStr(value, SensorsValues::SensorCount);
    for (int n = 1; n <= SensorsValues::SensorCount; ++n)
        tab.setCell(col, n, bits.at(SensorsValues::SensorCount - n) == QLatin1Char('1') ? set : clear);
    // Fired once after all six cells, not once per cell.
    tab.changed();
}

// "0" to "3" exactly: the reaction code; anything else: -1.
int reactionCode(const QString &value)
{
    // Only a single character from '0' to '3' counts, so "2" gives 2, while "", "03", " 1" and "4"
    // give -1.
    if (value.size() == 1 && value.at(0) >= QLatin1Char('0') && value.at(0) <= QLatin1Char('3'))
        return value.at(0).unicode() - u'0';
    return -1;
}

} // namespace

void applyRegister(SensorsValues &tab, qint32 value)
{
    // Column 1 is StateColumn; this column has no read copy.
    applyBits(tab, 1, value, QStringLiteral("Норма"), QStringLiteral("Тревога"));
}

void applyAlarmLevels(SensorsValues &tab, qint32 value)
{
    // Copies first, so that the cells are drawn against them.
    const QString bits = IntToBinStr(value, SensorsValues::SensorCount);
    for (int n = 1; n <= SensorsValues::SensorCount; ++n)
        tab.SensorAlarmRead[size_t(n)] = AlarmLevelNames.at(bits.at(SensorsValues::SensorCount - n) == QLatin1Char('1'));
    applyBits(tab, 2, value, AlarmLevelNames.at(0), AlarmLevelNames.at(1));
}

void applyMask(SensorsValues &tab, int n, const QString &value)
{
    // A sensor outside 1 to 6 is ignored, so the seven-slot read-copy arrays are never indexed
    // past their end.
    if (n < 1 || n > SensorsValues::SensorCount)
        return;
    const int code = reactionCode(value);
    // An unknown code keeps the cell's current text. The read copy still takes that text, so the
    // cell no longer counts as changed.
    const QString text = code >= 0 ? ReactionNames.at(code) : tab.cell(3, n);
    tab.SensorReactionRead[size_t(n)] = text;
    tab.setCell(3, n, text);
    tab.changed();
}

void applyBatteryText(SensorsValues &tab, const QString &text)
{
    tab.battery = text;
    tab.changed();
}

void applyLowAlarmWarning(SensorsValues &tab, const QString &value)
{
    tab.threshold = value;
    tab.LowAlarmWarningRead = value;
    // A fresh read drops the record of earlier confirmed writes.
    tab.LowAlarmWarningTaken.reset();
    tab.changed();
}

void applyLowAlarmEvent(SensorsValues &tab, const QString &value)
{
    const int code = reactionCode(value);
    // An unknown code keeps the earlier selection. The read copy then takes whatever is selected,
    // an empty text when thresholdReaction is -1.
    if (code >= 0)
        tab.thresholdReaction = code;
    tab.LowAlarmEventRead = tab.thresholdReactionText();
    tab.LowAlarmEventTaken.reset();
    tab.changed();
}

void applySample(SensorsValues &tab, const QString &value)
{
    tab.period = value;
    qint32 seconds = 0;
    // On a text that is not a whole number, e.g. "abc", the field shows "abc" while SampleRead
    // keeps its previous number.
    if (TryStrToIntStrict(value, seconds))
        tab.SampleRead = seconds;
    tab.SampleTaken.reset();
    tab.changed();
}

void ReadSensors(Connection &c, SensorsValues &tab)
{
    EventLog &log = c.log();
    log._Outlog(QStringLiteral("Считывание состояния датчиков..."), clGreen);
    OperationFrame frame(c);
    // The closing line comes on every way out, before the frame restarts the keep-alive and
    // enables the tabs: after the end, a closed port, a lost carrier or a conversion error.
    struct ClosingLine {
        EventLog &log;
        ~ClosingLine()
        {
            try {
                log._Outlog(QStringLiteral("Считывание состояния датчиков завершено."), clBlue);
            } catch (...) {
                // A failing log file must not replace the error that ends the read.
            }
        }
    } closing{log};

    // The early return still writes the closing line through `closing`.
    if (!c.portIsOpen()) {
        log._Outlog(QStringLiteral("СОМ-порт закрыт!"), clRed); // Cyrillic С, О, М
        return;
    }

    const auto states = c.exchange(QStringLiteral("register\r\n"), 2,
                                   QStringLiteral("Не удалось считать состояния датчиков!"));
    // A lost carrier skips every later request; a failed answer without it only skips this branch.
    if (states.carrierLost)
        return;
    if (states.ok) {
        // Only an answer the exchange accepted is converted here.
        applyRegister(tab, StrToIntChecked(states.value));
        log._Outlog(QStringLiteral("Текущее состояние датчиков считано."), clBlue);

        const auto levels = c.exchange(QStringLiteral("ESTATSENS\r\n"), 2,
                                       QStringLiteral("Не удалось считать состояния тревог датчиков!"));
        if (levels.carrierLost)
            return;
        if (levels.ok) {
            applyAlarmLevels(tab, StrToIntChecked(levels.value));
            log._Outlog(QStringLiteral("Состояние тревог датчиков считано."), clBlue);
        }

        // Each sensor is asked on its own. One failed reaction only skips that sensor's cell and
        // log line, and the loop goes on with the next.
        for (int n = 1; n <= SensorsValues::SensorCount; ++n) {
            const QString number = QString::number(n);
            const auto mask = c.exchange(QStringLiteral("Mask") + number + QStringLiteral("\r\n"), 2,
                                         QStringLiteral("Не удалось считать реакцию на срабатывание датчика ")
                                             + number + QLatin1Char('!'));
            if (mask.carrierLost)
                return;
            if (mask.ok) {
                applyMask(tab, n, mask.value);
                log._Outlog(QStringLiteral("Реакция на срабатывание датчика ") + number + QStringLiteral(" считана."),
                            clBlue);
            }
        }
    }

    const auto battery = c.exchange(QStringLiteral("BATTERY\r\n"), 2,
                                    QStringLiteral("Не удалось считать напряжение батареи!"));
    if (battery.carrierLost)
        return;
    if (battery.ok) {
        // The unit's answer is shown with " В." appended.
        applyBatteryText(tab, battery.value + QStringLiteral(" В."));
        log._Outlog(QStringLiteral("Напряжение батареи считано."), clBlue);
    }

    const auto warning = c.exchange(QStringLiteral("LowAlarmWarning\r\n"), 2,
                                    QStringLiteral("Не удалось считать пороговое напряжение батареи!"));
    if (warning.carrierLost)
        return;
    if (warning.ok) {
        applyLowAlarmWarning(tab, warning.value);
        log._Outlog(QStringLiteral("Пороговое напряжение батареи считано."), clBlue);
    }

    const auto event = c.exchange(QStringLiteral("LowAlarmEvent\r\n"), 2,
                                  QStringLiteral("Не удалось считать реакцию при достижении порогового напряжения!"));
    if (event.carrierLost)
        return;
    if (event.ok) {
        applyLowAlarmEvent(tab, event.value);
        log._Outlog(QStringLiteral("Реакция на достижение порогового напряжения считана."), clBlue);
    }

    // The last request: it writes no log line of its own on success.
    const auto sample = c.exchange(QStringLiteral("sample\r\n"), 2,
                                   QStringLiteral("Не удалось считать частоту опроса датчиков!"));
    if (sample.ok)
        applySample(tab, sample.value);
}

} // namespace olmar
