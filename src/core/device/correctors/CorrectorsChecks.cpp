#include "core/device/correctors/CorrectorsChecks.h"

#include "core/device/AnswerParsing.h"
#include "core/device/correctors/CorrectorsRead.h"
#include "core/values/ValueChecks.h"

#include <QDate>
#include <QTime>

namespace olmar {

namespace {

// The text between `from` and `to` (or the end, when `to` is negative) without surrounding blanks.
QString field(const QString &line, qsizetype from, qsizetype to)
{
    if (to < 0)
        to = line.size();
    if (from >= to)
        return QString();
    return TrimBlanksAndControls(line.mid(from, to - from));
}

} // namespace

CheckedText correctorSerialToSend(const QString &name, const QString &cell)
{
    const QString serial = TrimBlanksAndControls(cell);
    if (isWholeNumber64(serial))
        return CheckedText::accepted(serial);
    return CheckedText::refused(QStringLiteral("Введен некорректный серийный номер [") + name + QStringLiteral("]!"));
}

CheckedText correctorSpeedToSend(const QString &name, const QString &cell)
{
    if (cell == QLatin1String("9600") || cell == QLatin1String("19200"))
        return CheckedText::accepted(cell);
    return CheckedText::refused(QStringLiteral("Введена некорректная скорость опроса корректора [") + name
                                + QStringLiteral("]!"));
}

CheckedText correctorDateToSend(const QString &name, const QString &cell)
{
    const CheckedText refused =
        CheckedText::refused(name + QStringLiteral(": Некорректная начальная дата считывания архива!"));
    // The cell's form is date, comma, blank, time; a comma without the blank would make the
    // time lose its first character, so such a cell is refused too.
    const qsizetype comma = cell.indexOf(QLatin1Char(','));
    if (comma < 0 || cell.mid(comma + 1, 1) != QLatin1String(" "))
        return refused;
    QDate date;
    QTime time;
    if (!TryStrToDateChecked(cell.left(comma), date) || date == ZeroDate()
        || !TryStrToTimeChecked(cell.mid(comma + 2), time))
        return refused;
    return CheckedText::accepted(unitDateTimeText(date, time));
}

DetectedCorrector detectedCorrector(const QString &line)
{
    const QString text = TrimBlanksAndControls(line);
    DetectedCorrector corrector;
    if (text.isEmpty() || text.contains(QLatin1String("---"))) {
        corrector.kind = DetectedCorrector::NoCorrector;
        corrector.type = NoCorrectorText;
        corrector.version = NoCorrectorText;
        return corrector;
    }
    // Each marker is looked for after the previous one, so a type holding "ver" or "s/n"
    // cannot move the serial number or the version.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const qsizetype serialMark = colon < 0 ? -1 : text.indexOf(QLatin1String(", s/n"), colon + 1);
    const qsizetype versionMark = serialMark < 0 ? -1 : text.indexOf(QLatin1String(", ver"), serialMark + 5);
    if (versionMark < 0) {
        corrector.kind = DetectedCorrector::Malformed;
        return corrector;
    }
    // After "s/n" and "ver" comes one separator character.
    corrector.kind = DetectedCorrector::Corrector;
    corrector.type = field(text, colon + 1, serialMark);
    corrector.serial = field(text, serialMark + 6, versionMark);
    corrector.version = field(text, versionMark + 6, -1);
    return corrector;
}

QList<DetectedCorrector> detectedCorrectors(const QString &answer)
{
    // The stop marker closes the answer: its line and what follows describe no connector.
    const qsizetype stop = answer.indexOf(QLatin1String("[STOP CORRECTOR DETECT]"), 0, Qt::CaseInsensitive);
    const QStringList lines = splitAnswerLines(stop < 0 ? answer : answer.left(stop));
    QList<DetectedCorrector> connectors;
    for (int n = 1; n <= 3; ++n)
        connectors.append(n < lines.size() ? detectedCorrector(lines.at(n)) : DetectedCorrector());
    return connectors;
}

QString detectLineRefusedMessage(const QString &name)
{
    return QStringLiteral("Не удалось разобрать ответ автоопределения корректора [") + name + QStringLiteral("]!");
}

} // namespace olmar
