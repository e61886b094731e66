#pragma once
// The values of the tab "Корректоры": per connector the type, serial number, version,
// polling speed and archive start date, with the read copies that mark changed values.
// Row n is connector n (1 "X10", 2 "X15", 3 "X11").

#include "core/device/ChangeNotifier.h"
#include "core/device/ValueCells.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace olmar {

// Connector names by table row 1 to 3 (index 0 unused): the unit numbers them 1, 2, 3.
inline const QStringList ConnectorNames{QString(), QStringLiteral("X10"), QStringLiteral("X15"),
                                        QStringLiteral("X11")};

struct CorrectorsValues : ValueCells<3, 5> {
    static constexpr int ConnectorCount = 3;
    static constexpr int TypeColumn = 1;
    static constexpr int SerialColumn = 2;
    static constexpr int VersionColumn = 3;
    static constexpr int SpeedColumn = 4;
    static constexpr int DateColumn = 5;

    // The name of the cell whose editor holds a half-filled value while a write runs (empty
    // for none); the write names it after its start line.
    QString untakenEdit;


    // As-read copies (index 1 to 3 = connector; index 0 unused).
    std::array<QString, ConnectorCount + 1> CorrectorSNRead;
    std::array<QString, ConnectorCount + 1> CorrectorSpeedRead;
    std::array<QString, ConnectorCount + 1> CorrectorDateRead;
    ChangeNotifier changed;

    // The copy a cell is compared with: serial, speed and date cells of rows 1 to 3.
    std::optional<QString> readCopyOf(int col, int row) const;
    bool isChanged(int col, int row) const;

};

} // namespace olmar
