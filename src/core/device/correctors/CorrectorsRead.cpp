/*
 * Reads the correctors tab from the unit and holds the apply functions that put a reported value
 * into its cell. For serial, speed and date, they also store the read copy that later decides
 * whether the cell counts as changed. ReadKorrector first asks for connector 1's type and stops if
 * that exchange fails. The other requests then run column by column from a fixed table, each
 * calling its apply function and logging success. Every apply function ignores connector numbers
 * outside 1 to 3 and signals a change after each update, so every answer shows as soon as it is
 * taken.
 */
#include "core/device/correctors/CorrectorsRead.h"

#include "core/connection/Connection.h"
#include "core/device/correctors/CorrectorsValues.h"
#include "core/device/AnswerParsing.h"

#include <functional>

namespace olmar {

namespace {

constexpr int TypeColumn = CorrectorsValues::TypeColumn;
constexpr int SerialColumn = CorrectorsValues::SerialColumn;
constexpr int VersionColumn = CorrectorsValues::VersionColumn;
constexpr int SpeedColumn = CorrectorsValues::SpeedColumn;
constexpr int DateColumn = CorrectorsValues::DateColumn;

bool validConnector(int n)
{
    return n >= 1 && n <= CorrectorsValues::ConnectorCount;
}

} // namespace

QString archiveDateCellText(const QString &value)
{
    // Every blank is replaced, not only the first, so "dd.MM.yyyy hh:mm:ss" becomes "dd.MM.yyyy,
    // hh:mm:ss", the form correctorDateToSend later splits at its first ", ".
    QString text = value;
    return text.replace(QLatin1Char(' '), QStringLiteral(", "));
}

void applyType(CorrectorsValues &tab, int n, const QString &value, bool blankAsDashes)
{
    if (!validConnector(n))
        return;
    // The first exchange passes false, so a blank type of connector 1 stays blank; the column loop
    // passes true, so blank types of connectors 2 and 3 show "-----".
    tab.setCell(TypeColumn, n, blankAsDashes && isBlankText(value) ? NoCorrectorText : value);
    tab.changed();
}

void applySerial(CorrectorsValues &tab, int n, const QString &value)
{
    if (!validConnector(n))
        return;
    // The copy and the cell take the same text, so right after a read isChanged is false for this
    // serial.
    tab.CorrectorSNRead[size_t(n)] = value;
    tab.setCell(SerialColumn, n, value);
    tab.changed();
}

void applyVersion(CorrectorsValues &tab, int n, const QString &value)
{
    if (!validConnector(n))
        return;
    tab.setCell(VersionColumn, n, isBlankText(value) ? NoCorrectorText : value);
    tab.changed();
}

void applySpeed(CorrectorsValues &tab, int n, const QString &value)
{
    if (!validConnector(n))
        return;
    tab.CorrectorSpeedRead[size_t(n)] = value;
    tab.setCell(SpeedColumn, n, value);
    tab.changed();
}

void applyArchiveDate(CorrectorsValues &tab, int n, const QString &value)
{
    if (!validConnector(n))
        return;
    const QString text = archiveDateCellText(value);
    // The copy holds the converted text, like the cell, so isChanged compares in the table's form
    // and not in the unit's.
    tab.CorrectorDateRead[size_t(n)] = text;
    tab.setCell(DateColumn, n, text);
    tab.changed();
}

void ReadKorrector(Connection &c, CorrectorsValues &tab)
{
    OperationFrame frame(c);
    EventLog &log = c.log();
    if (!c.portIsOpen()) {
        log._Outlog(QStringLiteral("COM-порт закрыт!"), clRed); // Latin C, O, M
        return;
    }
    log._Outlog(QStringLiteral("Считывание параметров соединения с корректорами..."), clGreen);

    // Index n of ConnectorNames is connector n, so name(2) is "X15"; request("BrInt", 2) gives
    // "BrInt2" followed by CR LF.
    const auto name = [](int n) { return ConnectorNames.at(n); };
    const auto request = [](const char *key, int n) {
        return QLatin1String(key) + QString::number(n) + QStringLiteral("\r\n");
    };

    // The first answer decides whether the unit talks at all.
    const auto first = c.exchange(request("NAME_CORRECTOR", 1), 3,
                                  QStringLiteral("Не удалось считать параметры соединения с корректорами!"));
    if (!first.ok)
        return;
    applyType(tab, 1, first.value, false);
    log._Outlog(QStringLiteral("Тип корректора [разъем ") + name(1) + QStringLiteral("] считан."), clBlue);

    // The rest goes column by column, each in connector order: per connector its request,
    // its update and its log line (the texts surround the connector's name). A lost carrier
    // ends the read without the closing line.
    struct Column {
        const char *key;
        // The type column starts at 2 because connector 1's type was already taken by the first
        // exchange.
        int firstConnector;
        std::function<void(int, const QString &)> apply;
        QString success;     // before the name
        QString successEnd;  // after the name
        QString failure;     // before the name; "]!" follows it
    };
    const Column columns[] = {
        {"NAME_CORRECTOR", 2, [&tab](int n, const QString &v) { applyType(tab, n, v, true); },
         QStringLiteral("Тип корректора [разъем "), QStringLiteral("] считан."),
         QStringLiteral("Не удалось считать тип корректора [разъем ")},
        {"SN_CORRECTOR", 1, [&tab](int n, const QString &v) { applySerial(tab, n, v); },
         QStringLiteral("Серийный номер корректора [разъем "), QStringLiteral("] считан."),
         QStringLiteral("Не удалось считать серийный номер корректора [разъем ")},
        {"VER_CORRECTOR", 1, [&tab](int n, const QString &v) { applyVersion(tab, n, v); },
         QStringLiteral("Версия корректора [разъем "), QStringLiteral("] считана."),
         QStringLiteral("Не удалось считать версию корректора [разъем ")},
        {"BrInt", 1, [&tab](int n, const QString &v) { applySpeed(tab, n, v); },
         QStringLiteral("Скорость корректора [разъем "), QStringLiteral("] считана."),
         QStringLiteral("Не удалось считать скорость корректора [разъем ")},
        {"ReadArchive", 1, [&tab](int n, const QString &v) { applyArchiveDate(tab, n, v); },
         QStringLiteral("Начальная дата считывания корректора [разъем "), QStringLiteral("] считана."),
         QStringLiteral("Не удалось считать начальную дату считывания корректора [разъем ")},
    };
    for (const Column &column : columns) {
        for (int n = column.firstConnector; n <= CorrectorsValues::ConnectorCount; ++n) {
            // The failure text is built and handed to exchange for each request; a failed answer
            // that did not lose the carrier leaves the cell and its copy as they were, and the
            // loop goes on.
            const auto answer = c.exchange(request(column.key, n), 3, column.failure + name(n) + QStringLiteral("]!"));
            // Cells filled before the lost carrier keep their new values, and the closing line is
            // not logged.
            if (answer.carrierLost)
                return;
            if (answer.ok) {
                column.apply(n, answer.value);
                log._Outlog(column.success + name(n) + column.successEnd, clBlue);
            }
        }
    }
    log._Outlog(QStringLiteral("Считывание параметров соединения с корректорами завершено"), clBlue);
}

} // namespace olmar
