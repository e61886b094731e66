#pragma once
// Checks of the correctors tab's write and the taking apart of the auto-detection answer.
// No widgets and no port: the write and the detection feed in the cells' texts or the
// answer and send, fill or log what these functions decide. `name` is the connector name of
// column 0 ("X10", "X15", "X11"), which the messages show.

#include "core/device/WriteCheck.h"

#include <QList>
#include <QString>

namespace olmar {

// The serial number cell as sent after "SN_CORRECTOR" + n + "=": blanks and control characters
// around it removed, then a decimal whole number in the 64-bit range with an optional sign,
// sent as typed (leading zeros stay). Refused with "Введен некорректный серийный номер [name]!".
CheckedText correctorSerialToSend(const QString &name, const QString &cell);

// The speed cell as sent after "BrInt" + n + "=": "9600" or "19200". Any other text (an empty
// cell after a closed list) is refused with "Введена некорректная скорость опроса корректора
// [name]!" rather than sending another row's speed.
CheckedText correctorSpeedToSend(const QString &name, const QString &cell);

// The start date cell "dd.MM.yyyy, hh:mm:ss" as sent after "ReadArchive" + n + "=" in the
// unit's form "dd.MM.yyyy hh:mm:ss". The cell is split at its first ", " into date and time
// (an empty time is midnight). An empty cell, a cell without ", ", and a blank date part (the
// "no date" 30.12.1899) are refused like a bad date or time, with
// name + ": Некорректная начальная дата считывания архива!".
CheckedText correctorDateToSend(const QString &name, const QString &cell);

// One connector's line of the "CORRECTOR_DETECT" answer, taken apart.
struct DetectedCorrector {
    enum Kind {
        Corrector, // label ":" type ", s/n" sep serial ", ver" sep version
        NoCorrector, // "---" or an empty line: type and version "-----", serial empty
        Malformed, // no ":", ", s/n" or ", ver" in that order: the row's cells are left empty
        Missing, // the answer ended before this connector's line
    };
    Kind kind = Missing;
    QString type;
    QString serial;
    QString version;
    bool operator==(const DetectedCorrector &other) const = default;
};

// One answer line (its CR LF may still be attached).
DetectedCorrector detectedCorrector(const QString &line);

// Connectors 1 to 3 from the answer's second to fourth LF-ended lines; the first line is a
// heading and is never used. Lines from the stop marker "[STOP CORRECTOR DETECT]" on are not
// connector lines: an answer that stops early leaves the last connectors Missing. Always
// three entries.
QList<DetectedCorrector> detectedCorrectors(const QString &answer);

// Red line for a Malformed or Missing connector's line.
QString detectLineRefusedMessage(const QString &name);

} // namespace olmar
