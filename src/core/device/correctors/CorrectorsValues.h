#pragma once
// The values of the tab "Корректоры": per connector the type, serial number, version,
// polling speed and archive start date, with the read copies that mark changed values.
// Row n is connector n (1 "X10", 2 "X15", 3 "X11").

#include "core/device/ChangeNotifier.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace olmar {

// Connector names by table row 1 to 3 (index 0 unused): the unit numbers them 1, 2, 3.
inline const QStringList ConnectorNames{QString(), QStringLiteral("X10"), QStringLiteral("X15"),
                                        QStringLiteral("X11")};

struct CorrectorsValues {
    static constexpr int ConnectorCount = 3;
    static constexpr int TypeColumn = 1;
    static constexpr int SerialColumn = 2;
    static constexpr int VersionColumn = 3;
    static constexpr int SpeedColumn = 4;
    static constexpr int DateColumn = 5;

    // Cells of rows 1 to 3 and columns 1 to 5, addressed as (column, row).
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);

    // As-read copies (index 1 to 3 = connector; index 0 unused).
    std::array<QString, ConnectorCount + 1> CorrectorSNRead;
    std::array<QString, ConnectorCount + 1> CorrectorSpeedRead;
    std::array<QString, ConnectorCount + 1> CorrectorDateRead;
    ChangeNotifier changed;

    // The copy a cell is compared with: serial, speed and date cells of rows 1 to 3.
    std::optional<QString> readCopyOf(int col, int row) const;
    bool isChanged(int col, int row) const;

private:
    std::array<std::array<QString, 6>, ConnectorCount + 1> cells_;
};

} // namespace olmar
