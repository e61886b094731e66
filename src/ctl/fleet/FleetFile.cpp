/*
 * Turns a fleet file's text into units in two passes. CsvReader splits the text into records that
 * carry their starting lines, then parseFleetFile takes the first record as the header and maps
 * each later record's fields to port, phone, name or override by column position. Checking stops
 * at the first problem, which comes back through the error pointer as "line N: ..." text. Only
 * after every record passes are labels made unique and the override columns listed. portIdentity
 * stands apart: it turns a port name into a path so that two names of one device compare equal.
 */
#include "FleetFile.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace olmar::fleet {

namespace {

QString lineError(int line, const QString &what)
{
    return QStringLiteral("line %1: %2").arg(line).arg(what);
}

// Reads CSV one character at a time: the state is whether the current field is quoted and,
// in a quoted field, whether its closing quote has been seen.
class CsvReader {
public:
    // Holds only a reference, so the text must outlive the reader; parseCsv keeps both alive for
    // the one call.
    explicit CsvReader(const QString &text) : text_(text) {}

    std::optional<QList<CsvRecord>> read(QString *error)
    {
        qsizetype i = 0;
        // A leading byte order mark is skipped so it does not become part of the first column's
        // name.
        if (text_.startsWith(QChar(0xFEFF)))
            i = 1;
        for (; i < text_.size(); ++i) {
            const QChar c = text_.at(i);
            // Inside an open quoted field every character but a quote is taken as it is; counting
            // line breaks here keeps later records' line numbers right.
            if (quoted_ && !closed_) {
                if (c == u'"') {
                    // A doubled quote inside quotes stands for one quote character, e.g. "a""b"
                    // gives a"b.
                    if (i + 1 < text_.size() && text_.at(i + 1) == u'"') {
                        field_ += u'"';
                        ++i;
                    } else {
                        closed_ = true;
                    }
                } else {
                    if (c == u'\n')
                        ++line_;
                    field_ += c;
                }
                continue;
            }
            if (c == u',') {
                endField();
            } else if (c == u'\n' || (c == u'\r' && i + 1 < text_.size() && text_.at(i + 1) == u'\n')) {
                if (c == u'\r')
                    ++i;
                endRecord();
                ++line_;
            } else if (closed_) {
                // After a closing quote even a space is an error, e.g. "ab" ,x fails.
                return fail(error, lineError(line_, QStringLiteral("a comma or the end of the line must follow a closing quote")));
            } else if (c == u'"') {
                // A quote opens a field only at its start, so ab"c fails while ,"c" is fine.
                if (!field_.isEmpty())
                    return fail(error, lineError(line_, QStringLiteral("a quote inside a field that does not start with one")));
                quoted_ = true;
                quoteLine_ = line_;
            } else {
                field_ += c;
            }
        }
        // An unclosed quote is reported at the line where it opened, not at the end of the text.
        if (quoted_ && !closed_)
            return fail(error, lineError(quoteLine_, QStringLiteral("a quote is not closed")));
        // Ends the last record when the text has no final line break; after a final line break
        // this sees a blank record and adds nothing.
        endRecord();
        return records_;
    }

private:
    std::optional<QList<CsvRecord>> fail(QString *error, const QString &message)
    {
        if (error)
            *error = message;
        return std::nullopt;
    }
    void endField()
    {
        started_ = true;
        fields_.append(field_);
        field_.clear();
        quoted_ = closed_ = false;
    }
    void endRecord()
    {
        // A line with no comma, no character and no opening quote is skipped, while "" or a lone
        // comma still gives a record (one empty field, or two).
        const bool blank = !started_ && field_.isEmpty() && !quoted_;
        if (!blank) {
            endField();
            records_.append(CsvRecord{recordLine_, fields_});
        }
        fields_.clear();
        field_.clear();
        quoted_ = closed_ = started_ = false;
        // The line count is raised only after this call, hence the + 1; skipped blank lines move
        // the start on as well.
        recordLine_ = line_ + 1; // called at a line break: the next record starts on the next line
    }

    const QString &text_;
    QList<CsvRecord> records_;
    QStringList fields_;
    QString field_;
    bool quoted_ = false;
    bool closed_ = false;
    bool started_ = false;
    int line_ = 1;
    int recordLine_ = 1;
    int quoteLine_ = 1;
};

const QString PortColumn = QStringLiteral("port");
const QString PhoneColumn = QStringLiteral("phone");
const QString UnitColumn = QStringLiteral("unit");

// An override column names a key of a profile section: "section.key", both parts non-empty.
bool isProfileKey(const QString &column)
{
    // Exactly one dot with text on both sides: "a.b" passes, ".b", "a." and "a.b.c" do not.
    const qsizetype dot = column.indexOf(u'.');
    return dot > 0 && dot < column.size() - 1 && column.indexOf(u'.', dot + 1) < 0;
}

// Returns an empty string when the header is acceptable, otherwise the first problem found.
QString checkHeader(const CsvRecord &header)
{
    QSet<QString> seen;
    for (const QString &column : header.fields) {
        if (column.trimmed().isEmpty())
            return lineError(header.line, QStringLiteral("a column has no name"));
        // Names are compared after trimming, so "port" and " port" count as the same column twice.
        if (seen.contains(column.trimmed()))
            return lineError(header.line, QStringLiteral("the column \"%1\" appears twice").arg(column.trimmed()));
        seen.insert(column.trimmed());
        const QString name = column.trimmed();
        if (name != PortColumn && name != PhoneColumn && name != UnitColumn && !isProfileKey(name))
            return lineError(header.line,
                             QStringLiteral("unknown column \"%1\": expected port, phone, unit "
                                            "or a profile key section.key")
                                 .arg(name));
    }
    if (!seen.contains(PortColumn))
        return lineError(header.line, QStringLiteral("no \"port\" column"));
    return {};
}

// Gives every unit a name of its own: later units sharing a name get "#2", "#3", ...
void makeLabelsUnique(QList<FleetUnit> &units)
{
    QHash<QString, int> count;
    for (const FleetUnit &unit : units)
        ++count[unit.label];
    QHash<QString, int> seen;
    for (FleetUnit &unit : units) {
        if (count.value(unit.label) < 2)
            continue;
        // The first holder keeps its plain name: three units named A become A, A#2 and A#3. Unique
        // names are not touched.
        const int n = ++seen[unit.label];
        if (n > 1)
            unit.label += QStringLiteral("#%1").arg(n);
    }
}

} // namespace

std::optional<QList<CsvRecord>> parseCsv(const QString &text, QString *error)
{
    return CsvReader(text).read(error);
}

std::optional<QList<FleetUnit>> parseFleetFile(const QString &text, QString *error, QStringList *overrideColumns)
{
    auto fail = [error](const QString &message) -> std::optional<QList<FleetUnit>> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // parseCsv has already set error on failure, so nothing more is written here.
    const auto records = parseCsv(text, error);
    if (!records)
        return std::nullopt;
    if (records->isEmpty())
        return fail(QStringLiteral("the file is empty: a header line with a \"port\" column is needed"));
    const CsvRecord &header = records->first();
    if (const QString problem = checkHeader(header); !problem.isEmpty())
        return fail(problem);

    QList<FleetUnit> units;
    for (qsizetype r = 1; r < records->size(); ++r) {
        const CsvRecord &record = records->at(r);
        // Every record must have as many fields as the header, counting empty ones.
        if (record.fields.size() != header.fields.size())
            return fail(lineError(record.line, QStringLiteral("%1 fields where the header has %2")
                                                   .arg(record.fields.size())
                                                   .arg(header.fields.size())));
        FleetUnit unit;
        unit.line = record.line;
        QString name;
        for (qsizetype c = 0; c < header.fields.size(); ++c) {
            // Column names are trimmed, while override values keep their spaces; a value of only
            // spaces is non-empty and so still overrides.
            const QString column = header.fields.at(c).trimmed();
            const QString &value = record.fields.at(c);
            if (column == PortColumn)
                unit.port = value.trimmed();
            else if (column == PhoneColumn)
                unit.phone = value.trimmed();
            else if (column == UnitColumn)
                name = value.trimmed();
            else if (!value.isEmpty())
                unit.overrides.append({column, value});
        }
        if (unit.port.isEmpty())
            return fail(lineError(record.line, QStringLiteral("no port")));
        if (!name.isEmpty())
            unit.label = name;
        else
            unit.label = unit.phone.isEmpty() ? unit.port : unit.port + u'/' + unit.phone;
        units.append(unit);
    }
    // A header with no record after it is an error.
    if (units.isEmpty())
        return fail(QStringLiteral("the file names no unit"));
    // Filled only once every record has passed, so a failed parse leaves the list as it was.
    if (overrideColumns) {
        overrideColumns->clear();
        for (const QString &column : header.fields)
            if (isProfileKey(column.trimmed()))
                overrideColumns->append(column.trimmed());
    }
    makeLabelsUnique(units);
    return units;
}

QString portIdentity(const QString &port)
{
    // A name without a slash is taken as a device under /dev, e.g. ttyUSB0 becomes /dev/ttyUSB0.
    const QString path = port.contains(u'/') ? port : QStringLiteral("/dev/") + port;
    // canonicalFilePath follows links but returns empty when the path does not exist; such a port
    // is then keyed by its unresolved path.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace olmar::fleet
