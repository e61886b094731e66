/*
 * Builds key=value requests and runs the write loop for one table column. The loop calls the
 * column's callbacks for the change test, the checked value, the failure line, the row name and
 * the accepted value.
 */
#include "core/device/RowWrite.h"

#include "core/connection/Connection.h"

namespace olmar {

CheckedText writeRequest(const QString &key, const QString &value)
{
    if (!isSendableValue(value))
        return CheckedText::refused(QString());
    return CheckedText::accepted(key + QLatin1Char('=') + value + QStringLiteral("\r\n"));
}

QString unsendableRowMessage(const QString &rowName)
{
    return QStringLiteral("Значение [") + rowName
           + QStringLiteral("] не перезаписано! Значение содержит символ, который прибор не принимает");
}

QString untakenEditMessage(const QString &rowName)
{
    return QStringLiteral("Значение [") + rowName + QStringLiteral("] не записано: заполнены не все позиции!");
}

ColumnWriteResult writeChangedRows(Connection &c, const ColumnWrite &column)
{
    ColumnWriteResult result;
    for (int n = 1; n <= column.rows; ++n) {
        if (!column.changed(n))
            continue;
        // changed is set before any check, so a refused or unsendable row still counts as a
        // change.
        result.changed = true;
        const CheckedText value = column.value(n);
        if (!value.ok) {
            // A refusal with an empty message logs nothing.
            if (!value.message.isEmpty())
                c.log()._Outlog(value.message, clRed);
            continue;
        }
        // For key "Mask" and row 3, the request is "Mask3=" + value + CR LF.
        const CheckedText request = writeRequest(column.key + QString::number(n), value.text);
        if (!request.ok) {
            c.log()._Outlog(unsendableRowMessage(column.name(n)), clRed);
            continue;
        }
        const auto answer = c.exchange(request.text, column.time_otv, column.failure(n));
        // Rows after this one are not attempted.
        if (answer.carrierLost) {
            result.carrierLost = true;
            return result;
        }
        if (answer.ok)
            column.accepted(n, value.text);
    }
    return result;
}

} // namespace olmar
