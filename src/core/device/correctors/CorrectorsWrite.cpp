#include "core/device/correctors/CorrectorsWrite.h"

#include "core/connection/Connection.h"
#include "core/device/RowWrite.h"
#include "core/device/correctors/CorrectorsChecks.h"
#include "core/device/correctors/CorrectorsValues.h"

namespace olmar {

namespace {

QString name(int n) { return ConnectorNames.at(n); }

// One pass of the write: a column of the table, the request key, its time-out, the check of
// the cell, the texts around the connector name and the line when no cell differed.
struct Pass {
    int column;
    const char *key;
    int time_otv;
    CheckedText (*check)(const QString &name, const QString &cell);
    QString acceptedBefore; // "Перезапись [" + name + acceptedBefore + old + " --> " + new
    QString failureBefore;  // failureBefore + name + failureAfter
    QString failureAfter;
    QString unchanged;
    QString what; // the column in a row's name: name + ", " + what
    // What the read copy takes when the unit accepted: the value sent or the cell text.
    bool copyTakesSentValue;
};

const Pass Passes[] = {
    {CorrectorsValues::SerialColumn, "SN_CORRECTOR", 3, correctorSerialToSend, QStringLiteral(",] серийный номер: "),
     QStringLiteral("Не удалось перезаписать серийный номер корректора ["), QStringLiteral("]!"),
     QStringLiteral("Серийные номера корректоров пользователем не изменены"), QStringLiteral("серийный номер"), true},
    {CorrectorsValues::SpeedColumn, "BrInt", 3, correctorSpeedToSend, QStringLiteral(", скорость]: "),
     QStringLiteral("Не удалось перезаписать скорость опроса корректора ["), QStringLiteral("]!"),
     QStringLiteral("Скорости опроса корректоров пользователем не изменены"), QStringLiteral("скорость"), false},
    {CorrectorsValues::DateColumn, "ReadArchive", 2, correctorDateToSend, QStringLiteral(", нач. дата считывания]: "),
     QString(), QStringLiteral(": Не удалось перезаписать начальную дату считывания архива!"),
     QStringLiteral("Начальные даты считывания архивов пользователем не изменены"),
     QStringLiteral("нач. дата считывания"), false},
};

QString &readCopy(CorrectorsValues &tab, int column, int n)
{
    auto &copies = column == CorrectorsValues::SerialColumn  ? tab.CorrectorSNRead
                   : column == CorrectorsValues::SpeedColumn ? tab.CorrectorSpeedRead
                                                              : tab.CorrectorDateRead;
    return copies[size_t(n)];
}

// Gives false when the carrier was lost.
bool writePass(Connection &c, CorrectorsValues &tab, const Pass &pass)
{
    const ColumnWrite column{
        QString::fromLatin1(pass.key),
        pass.time_otv,
        CorrectorsValues::ConnectorCount,
        [&](int n) { return tab.isChanged(pass.column, n); },
        [&](int n) { return pass.check(name(n), tab.cell(pass.column, n)); },
        [&](int n) { return pass.failureBefore + name(n) + pass.failureAfter; },
        [&](int n) { return name(n) + QStringLiteral(", ") + pass.what; },
        [&](int n, const QString &sent) {
            QString &copy = readCopy(tab, pass.column, n);
            c.log()._Outlog(QStringLiteral("Перезапись [") + name(n) + pass.acceptedBefore + copy
                                + QStringLiteral(" --> ") + tab.cell(pass.column, n),
                            clBlue);
            copy = pass.copyTakesSentValue ? sent : tab.cell(pass.column, n);
        },
    };
    const ColumnWriteResult result = writeChangedRows(c, column);
    if (result.carrierLost)
        return false;
    if (!result.changed)
        c.log()._Outlog(pass.unchanged, clBlue);
    return true;
}

} // namespace

void WriteKorrector(Connection &c, CorrectorsValues &tab)
{
    OperationFrame frame(c);
    if (!c.portIsOpen()) {
        c.log()._Outlog(QStringLiteral("COM-порт закрыт!"), clRed); // Latin C, O, M
        return;
    }
    c.log()._Outlog(QStringLiteral("Перезапись параметров опроса корректоров..."), clGreen);
    if (!tab.untakenEdit.isEmpty())
        c.log()._Outlog(untakenEditMessage(tab.untakenEdit), clRed);
    for (const Pass &pass : Passes)
        if (!writePass(c, tab, pass))
            return;
    c.log()._Outlog(QStringLiteral("Перезапись параметров опроса корректоров завершена."), clGreen);
    tab.changed(); // cells the unit took are drawn black now
}

} // namespace olmar
