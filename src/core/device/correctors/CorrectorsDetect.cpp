/*
 * Runs the corrector auto-detection. AutoDetect sends the request, collects the answer and lets
 * detectedCorrectors cut it into three connector entries. It then writes each entry's type, serial
 * and version into that connector's row. A Malformed entry is logged in red and still overwrites
 * its row with empty texts; a Missing entry throws EDetectAnswer, which leaves the rows already
 * written in place.
 */
#include "core/device/correctors/CorrectorsDetect.h"

#include "core/connection/Connection.h"
#include "core/device/correctors/CorrectorsChecks.h"
#include "core/device/correctors/CorrectorsValues.h"

namespace olmar {

EDetectAnswer::EDetectAnswer(const QString &message) : std::runtime_error(message.toStdString()) {}

namespace {

// What the row of a connector shows for its line of the answer.
void applyDetected(Connection &c, CorrectorsValues &tab, int n, const DetectedCorrector &found)
{
    // The rows of earlier connectors are already written and stay so; the throw skips the later
    // rows and the closing log line.
    if (found.kind == DetectedCorrector::Missing)
        throw EDetectAnswer(QStringLiteral("Неполный ответ автоопределения корректоров: нет строки разъема ")
                            + ConnectorNames.at(n) + QLatin1Char('!'));
    if (found.kind == DetectedCorrector::Malformed)
        c.log()._Outlog(detectLineRefusedMessage(ConnectorNames.at(n)), clRed);
    tab.setCell(CorrectorsValues::TypeColumn, n, found.type);
    tab.setCell(CorrectorsValues::SerialColumn, n, found.serial);
    tab.setCell(CorrectorsValues::VersionColumn, n, found.version);
}

} // namespace

void AutoDetect(Connection &c, CorrectorsValues &tab)
{
    OperationFrame frame(c);
    if (!c.portIsOpen())
        return;
    c.log()._Outlog(QStringLiteral("Автоопределение подключенных корректоров..."), clGreen);
    c.write(QStringLiteral("CORRECTOR_DETECT\r\n"));
    QString answer;
    bool ok = false;
    c.readers().ReadParametrization(50, answer, ok);
    // The guard below is not yet built here, so a failed collection leaves the table untouched and
    // signals no change.
    if (!ok) {
        c.log()._Outlog(QStringLiteral("Ошибка автоопределения подключенных корректоров!"), clRed);
        return;
    }
    const QList<DetectedCorrector> connectors = detectedCorrectors(answer);
    // The guard's destructor calls tab.changed() both on a normal return and when applyDetected
    // throws, so a partly filled table is still redrawn.
    struct ShowRows {
        CorrectorsValues &tab;
        ~ShowRows() { tab.changed(); } // the rows filled before a short answer show too
    } show{tab};
    for (int n = 1; n <= CorrectorsValues::ConnectorCount; ++n)
        applyDetected(c, tab, n, connectors.at(n - 1));
    c.log()._Outlog(QStringLiteral("Корректоры определены."), clGreen);
}

} // namespace olmar
