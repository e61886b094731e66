#pragma once
// The values of the tab "Датчики": the sensor table's cells (state, alarm level and reaction
// of the six sensors), the battery voltage, the threshold voltage with its reaction, the
// polling period, and the read copies that mark changed values.

#include "core/device/ChangeNotifier.h"
#include "core/device/ValueCells.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace olmar {

// Names of the reactions, indexed by the code the unit uses.
inline const QStringList ReactionNames{
    QStringLiteral("Нет реакции"),
    QStringLiteral("Передать СМС"),
    QStringLiteral("Передать архив по GPRS"),
    QStringLiteral("Передать СМС и архив по GPRS"),
};
// Alarm levels, indexed by the bit value: 0 contact closing, 1 contact opening.
inline const QStringList AlarmLevelNames{QStringLiteral("Замыкание"), QStringLiteral("Размыкание")};

struct SensorsValues : ValueCells<6, 3> {
    static constexpr int SensorCount = 6;
    static constexpr int StateColumn = 1;
    static constexpr int AlarmColumn = 2;
    static constexpr int ReactionColumn = 3;


    QString battery;            // the battery voltage as shown
    QString threshold;          // threshold voltage field
    int thresholdReaction = -1; // reaction at the threshold: item of ReactionNames, -1 none
    QString period;             // polling period field

    // As-read copies (index 1 to 6 = sensor; index 0 unused).
    std::array<QString, SensorCount + 1> SensorAlarmRead;
    std::array<QString, SensorCount + 1> SensorReactionRead;
    QString LowAlarmWarningRead;
    QString LowAlarmEventRead;
    qint32 SampleRead = 0;
    // What the unit confirmed of the threshold, its reaction and the period since they were
    // read. The writes compare with the as-read copies above, which stay as read; these only
    // tell which values reached the unit when a write ends early.
    std::optional<QString> LowAlarmWarningTaken;
    std::optional<QString> LowAlarmEventTaken;
    std::optional<QString> SampleTaken;
    ChangeNotifier changed;

    // The copy a cell is compared with: alarm and reaction cells of rows 1 to 6.
    std::optional<QString> readCopyOf(int col, int row) const;
    bool isChanged(int col, int row) const;
    // Text of the selected threshold reaction; empty when none is selected.
    QString thresholdReactionText() const;

};

} // namespace olmar
