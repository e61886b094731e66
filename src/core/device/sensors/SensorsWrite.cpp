/*
 * Writes the sensors tab back to the unit in six steps that WriteSensors runs in order: alarm
 * mask, reactions, battery reread, threshold, threshold reaction, period. Each step compares its
 * value with the as-read copies in SensorsValues, and logs an unchanged or refused value without
 * sending it. A step returns false only when the carrier is lost, and that stops the series. The
 * alarm and reaction copies follow the cells once the unit confirms, while the threshold, its
 * reaction and the period record confirmations in the Taken fields instead.
 */
#include "core/device/sensors/SensorsWrite.h"

#include "core/connection/Connection.h"
#include "core/connection/Dialogs.h"
#include "core/device/RowWrite.h"
#include "core/device/sensors/SensorsChecks.h"
#include "core/device/sensors/SensorsRead.h"
#include "core/device/sensors/SensorsValues.h"

namespace olmar {

namespace {

constexpr int SensorCount = SensorsValues::SensorCount;
constexpr int AlarmColumn = SensorsValues::AlarmColumn;
constexpr int ReactionColumn = SensorsValues::ReactionColumn;
// The timeout handed to every exchange of the write.
constexpr int TimeOut = 2;

// "Перезапись [Датчик" + n + ", " + what + "]: " + old + " --> " + new, in blue.
void logRewrite(Connection &c, int n, const QString &what, const QString &old, const QString &now)
{
    c.log()._Outlog(QStringLiteral("Перезапись [Датчик") + QString::number(n) + QStringLiteral(", ") + what
                        + QStringLiteral("]: ") + old + QStringLiteral(" --> ") + now,
                    clBlue);
}

// One "key=value" write of the value called `name`; on success the blue line, when there is
// one. A value the line cannot carry is not sent and logs its refusal.
Connection::Exchange writeValue(Connection &c, const QString &key, const QString &name, const QString &value,
                                const QString &success, const QString &failure)
{
    // A value writeRequest refuses sends nothing, and the caller gets a value-initialised
    // Exchange.
    const CheckedText request = writeRequest(key, value);
    if (!request.ok) {
        c.log()._Outlog(unsendableRowMessage(name), clRed);
        return {};
    }
    const auto answer = c.exchange(request.text, TimeOut, failure);
    // An empty success text logs nothing; the alarm mask passes one and logs per-row lines
    // instead.
    if (answer.ok && !success.isEmpty())
        c.log()._Outlog(success, clBlue);
    return answer;
}

// writeValue of a threshold value or the period, keeping in `taken` what the unit confirmed;
// false when the carrier was lost.
bool writeTaken(Connection &c, const QString &key, const QString &name, const QString &value, const QString &success,
                const QString &failure, std::optional<QString> &taken, const QString &confirmed)
{
    const auto answer = writeValue(c, key, name, value, success, failure);
    // `taken` gets `confirmed`, which can differ from the text sent: the threshold reaction sends
    // its index but records its name.
    if (answer.ok)
        taken = confirmed;
    return !answer.carrierLost;
}

QStringList alarmCells(const SensorsValues &tab)
{
    QStringList cells;
    // Sensor 1 comes first, since alarmLevelMask reads levels[0] as sensor 1.
    for (int n = 1; n <= SensorCount; ++n)
        cells << tab.cell(AlarmColumn, n);
    return cells;
}

bool anyAlarmChanged(const SensorsValues &tab)
{
    for (int n = 1; n <= SensorCount; ++n)
        if (tab.isChanged(AlarmColumn, n))
            return true;
    return false;
}

// Each step below gives false when the carrier was lost and the write must end.

// All six levels go in one mask; after the unit took it, each changed row is logged and
// its read copy follows the cell.
bool writeAlarmLevels(Connection &c, SensorsValues &tab)
{
    // Without a changed row no request is sent at all.
    if (!anyAlarmChanged(tab)) {
        c.log()._Outlog(QStringLiteral("Состояния тревог датчиков пользователем не изменены."), clBlue);
        return true;
    }
    const AlarmMask mask = alarmLevelMask(alarmCells(tab));
    // A refused mask is only logged. The step returns true, so the reactions and the rest are
    // still written.
    if (!mask.ok) {
        c.log()._Outlog(mask.message, clRed);
        return true;
    }
    // Example: sensor 1 set to opening and the others to closing gives binary 000001, so the
    // request is "ESTATSENS=1".
    const auto answer = writeValue(c, QStringLiteral("ESTATSENS"), QStringLiteral("Состояния тревог датчиков"), QString::number(mask.value), QString(),
                                   QStringLiteral("Ошибка изменения состояний датчиков!"));
    // On a failure with the carrier up, the copies stay, so the rows still count as changed.
    if (!answer.ok)
        return !answer.carrierLost;
    // logRewrite runs before the copy is updated, so the logged old value is the previous read
    // copy.
    for (int n = 1; n <= SensorCount; ++n) {
        if (!tab.isChanged(AlarmColumn, n))
            continue;
        logRewrite(c, n, QStringLiteral("сигнал тревоги"), tab.SensorAlarmRead[size_t(n)], tab.cell(AlarmColumn, n));
        tab.SensorAlarmRead[size_t(n)] = tab.cell(AlarmColumn, n);
    }
    return true;
}

bool writeReactions(Connection &c, SensorsValues &tab)
{
    // Per sensor n, the lambdas test the reaction cell against its copy, map its name to a code
    // with reactionCodeToSend, and give the failure and row texts. The last lambda logs the
    // rewrite and moves the read copy to the cell.
    const ColumnWrite reactions{
        QStringLiteral("Mask"),
        TimeOut,
        SensorCount,
        [&tab](int n) { return tab.isChanged(ReactionColumn, n); },
        [&tab](int n) { return reactionCodeToSend(n, tab.cell(ReactionColumn, n)); },
        [](int n) {
            return QStringLiteral("Не удалось перезаписать реакцию на срабатывание датчика") + QString::number(n)
                   + QLatin1Char('!');
        },
        [](int n) { return QStringLiteral("Датчик") + QString::number(n) + QStringLiteral(", реакция на срабатывание"); },
        [&c, &tab](int n, const QString &) {
            logRewrite(c, n, QStringLiteral("реакция на срабатывание"), tab.SensorReactionRead[size_t(n)],
                       tab.cell(ReactionColumn, n));
            tab.SensorReactionRead[size_t(n)] = tab.cell(ReactionColumn, n);
        },
    };
    const ColumnWriteResult result = writeChangedRows(c, reactions);
    // A lost carrier skips the summary line too.
    if (result.carrierLost)
        return false;
    c.log()._Outlog(result.changed ? QStringLiteral("Реакции на срабатывания датчиков перезаписаны.")
                                   : QStringLiteral("Реакции на срабатывания датчиков пользователем не изменены"),
                    clBlue);
    return true;
}

bool refreshBattery(Connection &c, SensorsValues &tab)
{
    // A failed battery read is not fatal; only a lost carrier ends the write.
    const auto battery =
        c.exchange(QStringLiteral("BATTERY\r\n"), TimeOut, QStringLiteral("Не удалось считать напряжение батареи!"));
    if (battery.ok)
        applyBatteryText(tab, battery.value + QStringLiteral(" В."));
    return !battery.carrierLost;
}

bool writeThreshold(Connection &c, SensorsValues &tab)
{
    // LowAlarmWarningRead stays as read, so a threshold sent by an earlier write still differs
    // from it and is sent again until the next read.
    const Threshold threshold = checkThreshold(tab.threshold, tab.LowAlarmWarningRead);
    switch (threshold.outcome) {
    case Threshold::Invalid:
        // Refused input shows a box and a red line, then returns true so the later steps still
        // run.
        c.dialogs().information(ThresholdInvalidBoxText, ThresholdInvalidBoxCaption);
        c.log()._Outlog(ThresholdNotWrittenMessage, clRed);
        return true;
    case Threshold::Unchanged:
        c.log()._Outlog(ThresholdUnchangedMessage, clBlue);
        return true;
    case Threshold::Send:
        break;
    }
    return writeTaken(c, QStringLiteral("LowAlarmWarning"), QStringLiteral("Пороговое напряжение батареи"), threshold.text,
                      QStringLiteral("Пороговое напряжение батареи перезаписано!"),
                      QStringLiteral("Не удалось записать пороговое напряжение батареи!"), tab.LowAlarmWarningTaken,
                      threshold.text);
}

bool writeThresholdReaction(Connection &c, SensorsValues &tab)
{
    // Names are compared, not indexes. With nothing selected and an empty read copy, both texts
    // are empty and nothing is sent.
    if (tab.thresholdReactionText() == tab.LowAlarmEventRead) {
        c.log()._Outlog(QStringLiteral("Реакция на достижение порогового напряжения не изменена пользователем."),
                        clBlue);
        return true;
    }
    // Index -1 is refused here instead of being sent.
    const CheckedText index = thresholdReactionToSend(tab.thresholdReaction);
    if (!index.ok) {
        c.log()._Outlog(index.message, clRed);
        return true;
    }
    return writeTaken(c, QStringLiteral("LowAlarmEvent"), QStringLiteral("Реакция на достижение порогового напряжения"),
                      index.text,
                      QStringLiteral("Реакция на достижение порогового напряжения перезаписана!"),
                      QStringLiteral("Не удалось перезаписать реакцию на достижение порогового напряжения!"),
                      tab.LowAlarmEventTaken, tab.thresholdReactionText());
}

bool writePeriod(Connection &c, SensorsValues &tab)
{
    const Period period = checkPeriod(tab.period, tab.SampleRead);
    // Only Unchanged is logged in blue; every refusal is logged in red.
    const TColor colour = period.outcome == Period::Unchanged ? clBlue : clRed;
    for (const QString &line : period.messages)
        c.log()._Outlog(line, colour);
    if (period.outcome == Period::OutOfRange) {
        // The field shows the period the unit holds again.
        tab.period = QString::number(tab.SampleRead);
        tab.changed();
    }
    // NotInteger, Unchanged and OutOfRange send nothing and let the series finish.
    if (period.outcome != Period::Send)
        return true;
    return writeTaken(c, QStringLiteral("sample"), QStringLiteral("Период опроса датчиков"), period.text, QStringLiteral("Период опроса датчиков перезаписан!"),
                      QStringLiteral("Не удалось перезаписать период опроса датчиков!"), tab.SampleTaken, period.text);
}

} // namespace

void WriteSensors(Connection &c, SensorsValues &tab)
{
    // The frame is built before the port test, so it also covers the closed-port return.
    OperationFrame frame(c);
    if (!c.portIsOpen()) {
        c.log()._Outlog(QStringLiteral("СОМ-порт закрыт!"), clRed); // Cyrillic С, О, М
        return;
    }
    c.log()._Outlog(QStringLiteral("Перезапись параметров датчиков..."), clGreen);
    using Step = bool (*)(Connection &, SensorsValues &);
    // Order matters: the first step that returns false ends the loop. The steps after it, the
    // closing line and the final redraw are then skipped.
    for (Step step : {writeAlarmLevels, writeReactions, refreshBattery, writeThreshold, writeThresholdReaction,
                      writePeriod})
        if (!step(c, tab))
            return;
    c.log()._Outlog(QStringLiteral("Перезапись параметров датчиков завершена."), clGreen);
    tab.changed(); // cells the unit took are drawn black now
}

} // namespace olmar
