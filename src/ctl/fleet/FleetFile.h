#pragma once
// The fleet file of `olmar7ctl apply`: CSV with a header line naming the columns. "port" is
// required, "phone" and "unit" (the name the unit goes by in the log and the summary) are
// optional, and every further column is a profile key "section.key" whose value overrides
// the profile for that unit. An empty override field leaves the profile's value.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace olmar::fleet {

// One record of a CSV text: its fields and the line it starts on (1-based).
struct CsvRecord {
    int line = 0;
    QStringList fields;
};

// Splits a CSV text into records as RFC 4180 reads it: fields separated by commas, records
// by CR LF or LF, a field in double quotes may hold commas, line breaks and doubled quotes.
// Empty lines between records are skipped. On a malformed text returns nothing and sets
// error to a message naming the line.
std::optional<QList<CsvRecord>> parseCsv(const QString &text, QString *error);

struct FleetUnit {
    int line = 0;     // the line of the fleet file the unit comes from
    QString label;    // its name in the log and the summary
    QString port;
    QString phone;    // empty: a direct line
    QList<std::pair<QString, QString>> overrides; // "section.key" and its text, in column order
};

// Reads a fleet file's text into its units. Checks the header (a "port" column, no column
// twice, no empty name, override columns named "section.key") and every record (as many
// fields as the header, a port). A unit without a "unit" field is named by its port, and by
// its phone number as well when it is dialled. Names are made unique with "#N". On an error
// returns nothing and sets error to a message naming the line.
// overrideColumns, when given, receives the header's profile-key columns.
std::optional<QList<FleetUnit>> parseFleetFile(const QString &text, QString *error,
                                               QStringList *overrideColumns = nullptr);

// The key by which units sharing a port are recognised: "ttyUSB0" and "/dev/ttyUSB0", or a
// link and the device it points to, are the same port.
QString portIdentity(const QString &port);

} // namespace olmar::fleet
