#pragma once
// Writing a tab's values back to the unit: one "key=value" request, and one column of a table
// written row by row, sending only the rows whose cell differs from its read copy. The tabs'
// writes describe their columns in tables of ColumnWrite and run them through writeChangedRows.

#include "core/device/WriteCheck.h"

#include <QString>

#include <functional>

namespace olmar {

class Connection;

// The request "key=value\r\n": every write to the unit builds its requests here. Refused, with
// an empty message, when the value is not sendable (isSendableValue): the caller logs or
// shows the refusal line of its row and sends nothing for it.
CheckedText writeRequest(const QString &key, const QString &value);

// Red line for a value the line cannot carry, naming its row: "Значение [" + row name +
// "] не перезаписано! Значение содержит символ, который прибор не принимает". The value
// itself stays out of the line, as it may hold a line break.
QString unsendableRowMessage(const QString &rowName);

// Red line a write logs after its start line for a value the user left half-filled in the
// table's editor, which the write therefore does not send: "Значение [" + row name + "] не
// записано: заполнены не все позиции!".
QString untakenEditMessage(const QString &rowName);

// One column of a table, rows 1 to `rows`. The request of row n is key + n + "=" + value.
struct ColumnWrite {
    QString key;
    int time_otv = 2;
    int rows = 0;
    std::function<bool(int row)> changed;         // the cell differs from its read copy
    std::function<CheckedText(int row)> value;    // what to send, or why the cell is refused
    std::function<QString(int row)> failure;      // red line of a failed request
    std::function<QString(int row)> name;         // the row's name in the line of a refused value
    std::function<void(int row, const QString &sent)> accepted; // blue line and read copy
};

struct ColumnWriteResult {
    bool changed = false;     // some row differed, whether or not its write went through
    bool carrierLost = false; // the modem hung up: nothing more may be sent
};

// Goes through the rows in order. A refused cell logs its reason in red and sends nothing (a
// value the line cannot carry logs unsendableRowMessage with the row's name); a failed
// request logs its red line and runs the carrier check; a lost carrier ends the pass.
ColumnWriteResult writeChangedRows(Connection &connection, const ColumnWrite &column);

} // namespace olmar
