/*
 * Binds every profile field to a getter and a setter on DeviceValues in one table that is built
 * once. A field's number is its place in that table, and Profile, ProfileChange and ProfileRefusal
 * all carry that number. A profile is taken from the device, written to JSON as text, and read
 * back by parseProfile, which refuses malformed, duplicate, unknown, read-only or
 * control-character entries. profileChanges compares a profile with a unit through normalised and
 * comparable forms, the refusal functions apply the tabs' write checks, putProfile stores the
 * changed values, and confirmedValues rebuilds the unit's state from its read copies.
 */
#include "core/profile/Profile.h"

#include "core/device/IdentityChecks.h"
#include "core/device/RowWrite.h"
#include "core/device/correctors/CorrectorsChecks.h"
#include "core/device/correctors/CorrectorsRead.h"
#include "core/device/sensors/SensorsChecks.h"
#include "core/device/settings/SettingsChecks.h"
#include "core/device/settings/SettingsWrite.h"
#include "core/values/ValueChecks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <functional>

namespace olmar {

namespace {

using Get = std::function<QString(const DeviceValues &)>;
using Put = std::function<void(DeviceValues &, const QString &)>;

// One profile field: its description, how to read it from DeviceValues and how to store into it.
// The builders below leave put empty for the read-only entries.
struct Accessor {
    ProfileField field;
    Get get;
    Put put; // none for a read-only entry
};

// The order of the sections in the written JSON and in the lookup of a section by name.
constexpr ProfileSection AllSections[] = {ProfileSection::Settings, ProfileSection::Sensors,
                                          ProfileSection::Correctors, ProfileSection::Identity};

// The unit's archive start date "dd.MM.yyyy hh:mm:ss" from a corrector table cell, which shows
// every blank as ", ".
QString unitDateFromCell(QString cell) { return cell.replace(QStringLiteral(", "), QStringLiteral(" ")); }

// Settings fields in table order: rows 0 to 12 under their DeviceKeys, then the archive start row
// under "ReadArchive4", then the clock row 13 as read-only. From position 13 on, a field's number
// therefore differs from its row.
void addSettings(std::vector<Accessor> &a)
{
    auto row = [](int r, const QString &key, bool readOnly) {
        return Accessor{{ProfileSection::Settings, key, readOnly},
                        [r](const DeviceValues &d) { return d.settings.value(r); },
                        readOnly ? Put() : Put([r](DeviceValues &d, const QString &v) { d.settings.setValue(r, v); })};
    };
    for (int r = 0; r < UnitClockRow; ++r)
        a.push_back(row(r, DeviceKeys.at(r), false));
    a.push_back(row(ArchiveStartRow, QStringLiteral("ReadArchive4"), false));
    a.push_back(row(UnitClockRow, DeviceKeys.at(UnitClockRow), true));
}

// The pointer to member picks the sensors or the correctors table, so one builder serves both;
// column and row are captured by value.
template <typename Cells>
Accessor cellAccessor(ProfileSection section, const QString &key, Cells DeviceValues::*tab, int col, int row,
                      bool readOnly)
{
    return Accessor{{section, key, readOnly},
                    [=](const DeviceValues &d) { return (d.*tab).cell(col, row); },
                    readOnly ? Put() : Put([=](DeviceValues &d, const QString &v) { (d.*tab).setCell(col, row, v); })};
}

// Sensor fields in table order: the alarm levels, the reactions, the threshold, the threshold
// reaction and the period, then the read-only states and the battery. The cells use rows 1 to
// SensorCount.
void addSensors(std::vector<Accessor> &a)
{
    const auto S = ProfileSection::Sensors;
    for (int n = 1; n <= SensorsValues::SensorCount; ++n)
        a.push_back(cellAccessor(S, QStringLiteral("Alarm%1").arg(n), &DeviceValues::sensors,
                                 SensorsValues::AlarmColumn, n, false));
    for (int n = 1; n <= SensorsValues::SensorCount; ++n)
        a.push_back(cellAccessor(S, QStringLiteral("Mask%1").arg(n), &DeviceValues::sensors,
                                 SensorsValues::ReactionColumn, n, false));
    a.push_back({{S, QStringLiteral("LowAlarmWarning")},
                 [](const DeviceValues &d) { return d.sensors.threshold; },
                 [](DeviceValues &d, const QString &v) { d.sensors.threshold = v; }});
    // A name not in ReactionNames is stored as -1.
    a.push_back({{S, QStringLiteral("LowAlarmEvent")},
                 [](const DeviceValues &d) { return d.sensors.thresholdReactionText(); },
                 [](DeviceValues &d, const QString &v) { d.sensors.thresholdReaction = int(ReactionNames.indexOf(v)); }});
    a.push_back({{S, QStringLiteral("sample")},
                 [](const DeviceValues &d) { return d.sensors.period; },
                 [](DeviceValues &d, const QString &v) { d.sensors.period = v; }});
    for (int n = 1; n <= SensorsValues::SensorCount; ++n)
        a.push_back(cellAccessor(S, QStringLiteral("State%1").arg(n), &DeviceValues::sensors,
                                 SensorsValues::StateColumn, n, true));
    a.push_back({{S, QStringLiteral("BATTERY"), true}, [](const DeviceValues &d) { return d.sensors.battery; }, Put()});
}

// Fields for each connector from 1 to ConnectorCount. Serial, speed and archive date are editable;
// type and version are read-only.
void addCorrectors(std::vector<Accessor> &a)
{
    const auto C = ProfileSection::Correctors;
    const int n3 = CorrectorsValues::ConnectorCount;
    for (int n = 1; n <= n3; ++n)
        a.push_back(cellAccessor(C, QStringLiteral("SN_CORRECTOR%1").arg(n), &DeviceValues::correctors,
                                 CorrectorsValues::SerialColumn, n, false));
    for (int n = 1; n <= n3; ++n)
        a.push_back(cellAccessor(C, QStringLiteral("BrInt%1").arg(n), &DeviceValues::correctors,
                                 CorrectorsValues::SpeedColumn, n, false));
    // The date is read out with its blanks restored and stored back through archiveDateCellText.
    // The profile thus holds the unit's text, not the cell's.
    for (int n = 1; n <= n3; ++n)
        a.push_back({{C, QStringLiteral("ReadArchive%1").arg(n)},
                     [n](const DeviceValues &d) {
                         return unitDateFromCell(d.correctors.cell(CorrectorsValues::DateColumn, n));
                     },
                     [n](DeviceValues &d, const QString &v) {
                         d.correctors.setCell(CorrectorsValues::DateColumn, n, archiveDateCellText(v));
                     }});
    for (int n = 1; n <= n3; ++n)
        a.push_back(cellAccessor(C, QStringLiteral("NAME_CORRECTOR%1").arg(n), &DeviceValues::correctors,
                                 CorrectorsValues::TypeColumn, n, true));
    for (int n = 1; n <= n3; ++n)
        a.push_back(cellAccessor(C, QStringLiteral("VER_CORRECTOR%1").arg(n), &DeviceValues::correctors,
                                 CorrectorsValues::VersionColumn, n, true));
}

// Name and serial are read from and put into the service tab's fields, not into identity. Only the
// version comes from identity, and it is read-only.
void addIdentity(std::vector<Accessor> &a)
{
    const auto I = ProfileSection::Identity;
    // The service tab's fields: the full read fills them with the unit's name and serial
    // number, and the identity writes send them.
    a.push_back({{I, QStringLiteral("DEVNAME")},
                 [](const DeviceValues &d) { return d.service.name; },
                 [](DeviceValues &d, const QString &v) { d.service.name = v; }});
    a.push_back({{I, QStringLiteral("DEVSERIAL")},
                 [](const DeviceValues &d) { return d.service.serial; },
                 [](DeviceValues &d, const QString &v) { d.service.serial = v; }});
    a.push_back({{I, QStringLiteral("DEVVERS"), true},
                 [](const DeviceValues &d) { return d.identity.DeviceVersion; }, Put()});
}

// Built on first use as a function-local static, so its initialisation runs once, even with
// several threads. The push order fixes every field number used by Profile::values and
// profileFields.
const std::vector<Accessor> &accessors()
{
    static const std::vector<Accessor> table = [] {
        std::vector<Accessor> a;
        addSettings(a);
        addSensors(a);
        addCorrectors(a);
        addIdentity(a);
        return a;
    }();
    return table;
}

bool validField(int field) { return field >= 0 && field < int(accessors().size()); }

// A control character would end or split the request line the value is sent in.
bool hasControlCharacter(const QString &text)
{
    // Codes below 0x20 and DEL count, so tab, CR and LF are refused; characters from 0x80 up pass
    // this check.
    for (const QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return true;
    return false;
}

// Checks a value for field `name` and stores it; the error text, or empty.
QString setValue(Profile &profile, const QString &name, const QString &text)
{
    // Serves both the JSON sections and the overrides. The checks run in the order unknown key,
    // read-only, control character, and a later value for the same field replaces an earlier one.
    const int field = profileFieldIndex(name);
    if (field < 0)
        return QStringLiteral("unknown key \"%1\"").arg(name);
    if (accessors()[size_t(field)].field.readOnly)
        return QStringLiteral("\"%1\" is read-only: the unit reports it, a profile cannot set it").arg(name);
    if (hasControlCharacter(text))
        return QStringLiteral("%1: a value may not hold control characters (line breaks, tabs)").arg(name);
    profile.values[field] = text;
    return QString();
}

QString jsonString(const QString &text)
{
    // Wraps the text in a one-element array so that Qt escapes it, then strips the brackets. For
    // example, a"b becomes ["a\"b"] and then "a\"b", quotes included.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Line and column (from 1) of a byte offset into the UTF-8 text.
QString position(const QByteArray &json, int offset)
{
    // Clamped, so a parser offset past the end still names the last position.
    offset = qBound(0, offset, int(json.size()));
    const QByteArray before = json.left(offset);
    const int line = int(before.count('\n')) + 1;
    const int lineStart = int(before.lastIndexOf('\n')) + 1;
    const int column = int(QString::fromUtf8(before.mid(lineStart)).size()) + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// The text of a JSON string literal (quotes included).
QString decodedString(const QByteArray &literal)
{
    // The brackets make the literal a valid JSON document, so Qt undoes its escapes.
    return QJsonDocument::fromJson('[' + literal + ']').array().at(0).toString();
}

// A key given twice in one object: the JSON reader would keep the last one in silence, and a
// value the user meant could be lost. Runs over well-formed JSON; the error names the key and
// where its second entry is.
QString duplicateKeyError(const QByteArray &json)
{
    struct Frame {
        bool object = false;
        QString name; // "settings", or "" for the top and for arrays' items
        QSet<QString> keys;
        bool expectKey = false;
        QString lastKey;
    };
    QList<Frame> stack;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '{' || c == '[') {
            Frame frame;
            frame.object = c == '{';
            frame.expectKey = frame.object;
            // A frame opened inside an object takes the dotted key path that leads to it. A frame
            // opened inside an array gets an empty name, so paths restart below arrays.
            if (!stack.isEmpty() && stack.last().object)
                frame.name = (stack.last().name.isEmpty() ? QString() : stack.last().name + QLatin1Char('.'))
                             + stack.last().lastKey;
            stack.append(frame);
        } else if (c == '}' || c == ']') {
            // parseProfile calls this only after Qt has accepted the document, so the brackets
            // balance here.
            if (!stack.isEmpty())
                stack.removeLast();
        } else if (c == ',') {
            if (!stack.isEmpty() && stack.last().object)
                stack.last().expectKey = true;
        } else if (c == '"') {
            // Skips to the closing quote. A backslash jumps two bytes, so an escaped quote does
            // not end the string.
            qsizetype end = i + 1;
            while (end < json.size() && json.at(end) != '"')
                end += json.at(end) == '\\' ? 2 : 1;
            if (!stack.isEmpty() && stack.last().expectKey) {
                Frame &frame = stack.last();
                const QString key = decodedString(json.mid(i, end - i + 1));
                if (frame.keys.contains(key))
                    return QStringLiteral("\"%1\" is given twice, again at %2")
                        .arg(frame.name.isEmpty() ? key : frame.name + QLatin1Char('.') + key, position(json, int(i)));
                frame.keys.insert(key);
                frame.lastKey = key;
                frame.expectKey = false;
            }
            // Jumping past the literal keeps braces, commas and quotes inside strings from being
            // read as structure.
            i = end;
        }
    }
    return QString();
}

std::optional<ProfileSection> sectionFromName(const QString &name)
{
    for (const ProfileSection s : AllSections)
        if (sectionName(s) == name)
            return s;
    return std::nullopt;
}

// Each entry is named "section.key" and stored through setValue. A value that is not a JSON
// string, such as a bare number, is refused, and the first error ends the section.
QString parseSection(Profile &profile, const QString &section, const QJsonValue &value)
{
    if (!value.isObject())
        return QStringLiteral("\"%1\" must be an object of \"key\": \"value\" entries").arg(section);
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString name = section + QLatin1Char('.') + it.key();
        if (!it.value().isString())
            return QStringLiteral("%1: the value must be a text in quotes").arg(name);
        const QString error = setValue(profile, name, it.value().toString());
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

// The read-only entries only say what the unit reported; they are checked for their shape
// and otherwise left alone.
QString checkReadOnlyShape(const QJsonValue &value)
{
    // Only the shape is checked: known section names holding objects. What those objects hold is
    // neither read nor stored.
    if (!value.isObject())
        return QStringLiteral("\"readOnly\" must be an object");
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!sectionFromName(it.key()))
            return QStringLiteral("unknown key \"readOnly.%1\"").arg(it.key());
        if (!it.value().isObject())
            return QStringLiteral("\"readOnly.%1\" must be an object").arg(it.key());
    }
    return QString();
}

// Writes "name": { lines } at the given indent, with the lines indented four more and separated by
// commas. An empty list gives {}, and last leaves off the trailing comma.
void appendSection(QString &out, const QString &name, const QStringList &lines, int indent, bool last)
{
    const QString pad(indent, QLatin1Char(' '));
    out += pad + jsonString(name) + QStringLiteral(": {");
    if (lines.isEmpty()) {
        out += QStringLiteral("}");
    } else {
        out += QLatin1Char('\n');
        for (int i = 0; i < lines.size(); ++i)
            out += pad + QStringLiteral("    ") + lines[i] + (i + 1 < lines.size() ? QStringLiteral(",\n") : QStringLiteral("\n"));
        out += pad + QLatin1Char('}');
    }
    out += last ? QStringLiteral("\n") : QStringLiteral(",\n");
}

QStringList sectionLines(const Profile &profile, ProfileSection section, bool readOnly)
{
    // Collects the "key": "value" lines of one section, either the editable or the read-only
    // entries as readOnly asks, in the order profile.values yields them.
    QStringList lines;
    for (const auto &[field, value] : profile.values) {
        const ProfileField &f = accessors()[size_t(field)].field;
        if (f.section == section && f.readOnly == readOnly)
            lines << jsonString(f.key) + QStringLiteral(": ") + jsonString(value);
    }
    return lines;
}

} // namespace

QString sectionName(ProfileSection section)
{
    switch (section) {
    case ProfileSection::Settings:
        return QStringLiteral("settings");
    case ProfileSection::Sensors:
        return QStringLiteral("sensors");
    case ProfileSection::Correctors:
        return QStringLiteral("correctors");
    case ProfileSection::Identity:
        return QStringLiteral("identity");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

const std::vector<ProfileField> &profileFields()
{
    // Copies the descriptions out of the accessor table, so a field's number indexes both.
    static const std::vector<ProfileField> fields = [] {
        std::vector<ProfileField> f;
        for (const Accessor &a : accessors())
            f.push_back(a.field);
        return f;
    }();
    return fields;
}

int profileFieldIndex(const QString &name)
{
    // Linear search over the full names, which fieldOf builds as section, dot and key; -1 when no
    // field has the name.
    const auto &fields = profileFields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name() == name)
            return int(i);
    return -1;
}

std::optional<QString> Profile::value(const QString &name) const
{
    // An unknown name gives -1, which no entry holds, so it ends as none, just like a known field
    // the profile does not set.
    const auto it = values.find(profileFieldIndex(name));
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

Profile profileFromDevice(const DeviceValues &device, const QString &schema)
{
    Profile profile;
    profile.schema = schema;
    // Every field is taken, read-only ones included, so the JSON also carries the unit's reports
    // under "readOnly".
    for (size_t i = 0; i < accessors().size(); ++i)
        profile.values[int(i)] = accessors()[i].get(device);
    return profile;
}

QByteArray profileToJson(const Profile &profile)
{
    // Built as text: the sections follow AllSections, and each section's lines follow
    // sectionLines.
    QString out = QStringLiteral("{\n");
    if (!profile.schema.isEmpty())
        out += QStringLiteral("    \"$schema\": ") + jsonString(profile.schema) + QStringLiteral(",\n");
    out += QStringLiteral("    \"format\": %1").arg(ProfileFormat);
    QList<QPair<QString, QStringList>> sections;
    for (const ProfileSection s : AllSections) {
        const QStringList lines = sectionLines(profile, s, false);
        if (!lines.isEmpty())
            sections.append({sectionName(s), lines});
    }
    QList<QPair<QString, QStringList>> readOnly;
    for (const ProfileSection s : AllSections) {
        const QStringList lines = sectionLines(profile, s, true);
        if (!lines.isEmpty())
            readOnly.append({sectionName(s), lines});
    }
    // A comma follows "format" only when a section comes next. The last editable section drops its
    // comma only when no readOnly block follows it.
    out += (sections.isEmpty() && readOnly.isEmpty()) ? QStringLiteral("\n") : QStringLiteral(",\n");
    for (int i = 0; i < sections.size(); ++i)
        appendSection(out, sections[i].first, sections[i].second, 4, i + 1 == sections.size() && readOnly.isEmpty());
    if (!readOnly.isEmpty()) {
        out += QStringLiteral("    \"readOnly\": {\n");
        for (int i = 0; i < readOnly.size(); ++i)
            appendSection(out, readOnly[i].first, readOnly[i].second, 8, i + 1 == readOnly.size());
        out += QStringLiteral("    }\n");
    }
    out += QStringLiteral("}\n");
    return out.toUtf8();
}

ProfileParse parseProfile(const QByteArray &json)
{
    ProfileParse result;
    // fail empties the profile, so a failed parse never hands back values read before the error.
    auto fail = [&result](const QString &error) {
        result.profile = Profile();
        result.error = error;
        return result;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // The steps run in order: syntax, then top-level object, then duplicate keys, then each
    // top-level key; the first error wins.
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("malformed JSON at %1: %2")
                        .arg(position(json, parseError.offset), parseError.errorString()));
    if (!document.isObject())
        return fail(QStringLiteral("a profile must be a JSON object"));
    if (const QString duplicate = duplicateKeyError(json); !duplicate.isEmpty())
        return fail(duplicate);
    const QJsonObject top = document.object();
    for (auto it = top.begin(); it != top.end(); ++it) {
        const QString key = it.key();
        QString error;
        if (key == QLatin1String("$schema")) {
            if (!it.value().isString())
                error = QStringLiteral("\"$schema\" must be a text");
            result.profile.schema = it.value().toString();
        } else if (key == QLatin1String("format")) {
            // Must be a JSON number equal to ProfileFormat; the same number in quotes is refused.
            if (!it.value().isDouble() || it.value().toDouble() != ProfileFormat)
                error = QStringLiteral("\"format\" must be %1, the only profile format this program knows")
                            .arg(ProfileFormat);
        } else if (key == QLatin1String("readOnly")) {
            error = checkReadOnlyShape(it.value());
        } else if (sectionFromName(key)) {
            error = parseSection(result.profile, key, it.value());
        } else {
            error = QStringLiteral("unknown key \"%1\"").arg(key);
        }
        if (!error.isEmpty())
            return fail(error);
    }
    return result;
}

QString applyOverrides(Profile &profile, const QList<QPair<QString, QString>> &overrides)
{
    // Each override passes the same checks as a file entry. The first error stops the loop,
    // leaving the earlier overrides already stored in profile.
    for (const auto &[name, text] : overrides) {
        const QString error = setValue(profile, name, text);
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

QString deviceValue(const DeviceValues &device, int field)
{
    // An invalid field number gives the empty text.
    return validField(field) ? accessors()[size_t(field)].get(device) : QString();
}

QString normalisedProfileValue(int field, const QString &text)
{
    // Read-only and invalid fields come back as given.
    if (!validField(field) || !accessors()[size_t(field)].put)
        return text;
    // A round trip through a blank DeviceValues yields the text the tab would show; a blank window
    // length row, for instance, comes back as "0".
    DeviceValues scratch;
    accessors()[size_t(field)].put(scratch, text);
    return accessors()[size_t(field)].get(scratch);
}

QString ProfileChange::line() const
{
    // Shows the normalised value, or the profile's own text when normalising emptied it, in the
    // form "section.key: unit value -> profile value".
    return profileFields()[size_t(field)].name() + QStringLiteral(": ") + unitValue + QStringLiteral(" -> ")
           + (profileValue.isEmpty() ? profileText : profileValue);
}

namespace {

// Declared here for comparable; defined with the refusal helpers below.
int keyNumber(const QString &key, const QString &stem);

// The text a write sends for a value its check accepts; the value itself otherwise.
QString sentOr(const CheckedText &checked, const QString &text) { return checked.ok ? checked.text : text; }

// The value as the unit takes it, where the tabs show one value in several ways: a phone
// number with or without its dashes, a threshold with a decimal comma or point, a period
// with leading zeros, and the values a write reshapes before it sends them (a name or
// serial number trimmed, dates and times with their fields zero-padded).
QString comparable(int field, const QString &text)
{
    // Each branch picks its field by section and key; a field that no branch names is compared as
    // given.
    const ProfileField &f = profileFields()[size_t(field)];
    if (f.section == ProfileSection::Settings && f.key.startsWith(QLatin1String("mobile")))
        return QString(text).remove(QLatin1Char('-'));
    if (f.section == ProfileSection::Settings
        && (f.key == QLatin1String("GSMstart") || f.key == QLatin1String("GPRSstart"))) {
        // The unit reports a window's start with its seconds whatever form it was sent in.
        QTime time;
        // The date is a placeholder: mid(11) keeps only the time text after the date part, so two
        // spellings of one time compare equal.
        return TryStrToTimeChecked(text, time) ? unitDateTimeText(QDate(2000, 1, 1), time).mid(11) : text;
    }
    if (f.section == ProfileSection::Settings && f.key == QLatin1String("ReadArchive4"))
        return sentOr(archiveStartToSend(text), text);
    if (f.section == ProfileSection::Correctors) {
        // Corrector serial and archive date compare in the form their writes send;
        // archiveDateCellText first turns the profile text into the cell's form.
        if (const int n = keyNumber(f.key, QStringLiteral("SN_CORRECTOR")))
            return sentOr(correctorSerialToSend(ConnectorNames.at(n), text), text);
        if (const int n = keyNumber(f.key, QStringLiteral("ReadArchive")))
            return sentOr(correctorDateToSend(ConnectorNames.at(n), archiveDateCellText(text)), text);
    }
    if (f.section == ProfileSection::Identity && f.key == QLatin1String("DEVNAME"))
        return sentOr(deviceNameToSend(text), text);
    if (f.section == ProfileSection::Identity && f.key == QLatin1String("DEVSERIAL"))
        return sentOr(deviceSerialToSend(text), text);
    if (f.section == ProfileSection::Sensors && f.key == QLatin1String("LowAlarmWarning")) {
        double value = 0;
        // Parsed and reprinted by generalNumberText, so equal numbers spelt differently compare
        // equal; text that does not parse compares as given.
        return TryStrToFracChecked(text, value) ? generalNumberText(value) : text;
    }
    if (f.section == ProfileSection::Sensors && f.key == QLatin1String("sample")) {
        qint32 value = 0;
        // A strict integer is reprinted, so "010" and "10" compare equal.
        return TryStrToIntStrict(text, value) ? QString::number(value) : text;
    }
    return text;
}

bool sameValue(int field, const QString &unitValue, const QString &profileValue)
{
    // Exact text is compared first; the comparable forms are built only when the texts differ.
    return unitValue == profileValue || comparable(field, unitValue) == comparable(field, profileValue);
}

} // namespace

std::vector<ProfileChange> profileChanges(const Profile &profile, const DeviceValues &unit)
{
    // One change for each editable field whose normalised profile value differs from the unit's
    // value. Each change keeps the unit's value, the normalised value and the profile's raw text.
    std::vector<ProfileChange> changes;
    for (const auto &[field, text] : profile.values) {
        if (!validField(field) || accessors()[size_t(field)].field.readOnly)
            continue;
        const QString unitValue = deviceValue(unit, field);
        const QString profileValue = normalisedProfileValue(field, text);
        if (!sameValue(field, unitValue, profileValue))
            changes.push_back({field, unitValue, profileValue, text});
    }
    return changes;
}

// Only the changed fields are stored, with the profile's raw text; put itself brings that text to
// the tab's form.
void putProfile(const Profile &profile, DeviceValues &device)
{
    // A value the unit holds already stays as the tabs show it, so that it is not sent.
    for (const ProfileChange &change : profileChanges(profile, device))
        accessors()[size_t(change.field)].put(device, profile.values.at(change.field));
}

QString ProfileRefusal::line() const { return profileFields()[size_t(field)].name() + QStringLiteral(": ") + message; }

namespace {

int fieldOf(ProfileSection section, const QString &key)
{
    // The field number of a key within a section, or -1.
    return profileFieldIndex(sectionName(section) + QLatin1Char('.') + key);
}

// The number at the end of a key ("Mask3" gives 3), or 0.
int keyNumber(const QString &key, const QString &stem)
{
    // Only a key that starts with stem and ends in a number counts: "Mask3" gives 3, while "Mask"
    // and "MaskX" give 0, and callers take 0 as no match.
    if (!key.startsWith(stem))
        return 0;
    bool ok = false;
    const int n = key.mid(stem.size()).toInt(&ok);
    return ok ? n : 0;
}

std::optional<QString> refusalOf(const CheckedText &checked)
{
    if (checked.ok)
        return std::nullopt;
    return checked.message;
}

// The check of one changed value that needs no other value; none when it passes.
std::optional<QString> singleValueRefusal(const ProfileField &f, const QString &value, const DeviceValues &unit)
{
    const QString &key = f.key;
    switch (f.section) {
    case ProfileSection::Settings: {
        // Settings rows are found by the key's place in DeviceKeys. Window rows 6 to 9 only get
        // the request check here; their group is checked in windowRefusals.
        const int row = int(DeviceKeys.indexOf(key));
        if (row >= 10 && row <= 12)
            return refusalOf(phoneToSend(SettingRowCaptions.at(row), value));
        if (key == QLatin1String("ReadArchive4")) {
            const CheckedText start = archiveStartToSend(value);
            if (start.ok)
                return std::nullopt;
            // The list refuses a bad date part without a word; say what it was.
            return start.message.isEmpty() ? readRowDateTime(value).message : start.message;
        }
        // The other rows go out as they are: the request must carry every character.
        if (!writeRequest(key, value).ok)
            return unsendableValueMessage(row);
        return std::nullopt;
    }
    case ProfileSection::Sensors: {
        if (const int n = keyNumber(key, QStringLiteral("Mask")))
            return refusalOf(reactionCodeToSend(n, value));
        if (key == QLatin1String("LowAlarmWarning")) {
            // Judged against the unit's read threshold. Only an Invalid outcome refuses; every
            // other outcome passes.
            if (checkThreshold(value, unit.sensors.LowAlarmWarningRead).outcome == Threshold::Invalid)
                return ThresholdInvalidBoxText;
            return std::nullopt;
        }
        if (key == QLatin1String("LowAlarmEvent"))
            return refusalOf(thresholdReactionToSend(int(ReactionNames.indexOf(value))));
        if (key == QLatin1String("sample")) {
            const Period period = checkPeriod(value, unit.sensors.SampleRead);
            // Only a period that is no integer or is out of range is refused, with its messages
            // joined by blanks.
            if (period.outcome == Period::NotInteger || period.outcome == Period::OutOfRange)
                return period.messages.join(QLatin1Char(' '));
        }
        return std::nullopt;
    }
    case ProfileSection::Correctors: {
        // n comes from the table's own keys, 1 to ConnectorCount, and picks the connector's name
        // for the message.
        if (const int n = keyNumber(key, QStringLiteral("SN_CORRECTOR")))
            return refusalOf(correctorSerialToSend(ConnectorNames.at(n), value));
        if (const int n = keyNumber(key, QStringLiteral("BrInt")))
            return refusalOf(correctorSpeedToSend(ConnectorNames.at(n), value));
        if (const int n = keyNumber(key, QStringLiteral("ReadArchive")))
            return refusalOf(correctorDateToSend(ConnectorNames.at(n), archiveDateCellText(value)));
        return std::nullopt;
    }
    case ProfileSection::Identity:
        if (key == QLatin1String("DEVNAME"))
            return refusalOf(deviceNameToSend(value));
        if (key == QLatin1String("DEVSERIAL"))
            return refusalOf(deviceSerialToSend(value));
        return std::nullopt;
    }
    return std::nullopt;
}

// A window row's own check (a start that is no time, a length that is no number of minutes
// up to a day), with the other rows of the group in a form that passes.
std::optional<QString> windowRowRefusal(const ProfileField &f, const QString &value)
{
    const int row = int(DeviceKeys.indexOf(f.key));
    if (f.section != ProfileSection::Settings || row < 6 || row > 9)
        return std::nullopt;
    // The other three rows get values that pass their own checks, so only the given row can fail;
    // a GSM length of 1500, for instance, yields row 7's too-long message. No overlap test runs
    // here.
    QString rows[10] = {};
    rows[6] = rows[8] = QStringLiteral("00:00:00");
    rows[7] = rows[9] = QStringLiteral("0");
    rows[row] = value;
    const WindowGroup windows = checkWindowGroup(rows[6], rows[7], rows[8], rows[9]);
    if (windows.check == WindowCheck::Passed)
        return std::nullopt;
    return windows.message;
}

// The GSM and GPRS windows (rows 6 to 9) are checked and written as one group.
void windowRefusals(const std::vector<ProfileChange> &changes, const DeviceValues &unit,
                    std::vector<ProfileRefusal> &refusals)
{
    constexpr int First = 6, Last = 9;
    // Starts from the unit's current rows and lays the changed ones over them, so the group is
    // checked as the write would find it.
    QString rows[Last + 1];
    std::vector<int> changedFields;
    for (int r = First; r <= Last; ++r)
        rows[r] = unit.settings.value(r);
    for (const ProfileChange &c : changes) {
        const ProfileField &f = profileFields()[size_t(c.field)];
        const int row = int(DeviceKeys.indexOf(f.key));
        if (f.section == ProfileSection::Settings && row >= First && row <= Last) {
            rows[row] = c.profileValue;
            changedFields.push_back(c.field);
        }
    }
    if (changedFields.empty())
        return;
    const WindowGroup windows = checkWindowGroup(rows[6], rows[7], rows[8], rows[9]);
    if (windows.check != WindowCheck::Passed) {
        // The first failure is charged to the failing row's field, which may be a row the profile
        // left unchanged.
        refusals.push_back({fieldOf(ProfileSection::Settings, DeviceKeys.at(windows.row)), windows.message});
        return;
    }
    // An overlap is charged to every changed window field, with the message's trailing blank
    // trimmed.
    if (windowsOverlap(windows))
        for (const int field : changedFields)
            refusals.push_back({field, WindowsOverlapMessage.trimmed()});
}

// The six alarm levels go to the unit as one mask.
void alarmRefusals(const std::vector<ProfileChange> &changes, const DeviceValues &unit,
                   std::vector<ProfileRefusal> &refusals)
{
    // The unit's current levels with the changed ones laid over them; the mask is checked only
    // when at least one level changed.
    QStringList levels;
    for (int n = 1; n <= SensorsValues::SensorCount; ++n)
        levels << unit.sensors.cell(SensorsValues::AlarmColumn, n);
    bool changed = false;
    for (const ProfileChange &c : changes) {
        const ProfileField &f = profileFields()[size_t(c.field)];
        if (f.section != ProfileSection::Sensors)
            continue;
        if (const int n = keyNumber(f.key, QStringLiteral("Alarm"))) {
            // n runs from 1, while the list starts at 0.
            levels[n - 1] = c.profileValue;
            changed = true;
        }
    }
    if (!changed)
        return;
    const AlarmMask mask = alarmLevelMask(levels);
    // Charged to the sensor that alarmLevelMask names.
    if (!mask.ok)
        refusals.push_back({fieldOf(ProfileSection::Sensors, QStringLiteral("Alarm%1").arg(mask.sensor)), mask.message});
}

} // namespace

std::vector<ProfileRefusal> profileRefusals(const std::vector<ProfileChange> &changes, const DeviceValues &unit)
{
    std::vector<ProfileRefusal> refusals;
    // Single-value checks run for each change first, then the window group and the alarm mask, so
    // a field may collect refusals from more than one of these.
    for (const ProfileChange &c : changes)
        if (const auto message = singleValueRefusal(profileFields()[size_t(c.field)], c.profileValue, unit))
            refusals.push_back({c.field, *message});
    windowRefusals(changes, unit, refusals);
    alarmRefusals(changes, unit, refusals);
    return refusals;
}

namespace {

// A form a unit may report itself that the writes refuse: a phone number as "+7...", a
// corrector speed outside the list, a corrector serial number that is not a number. Such a
// value is judged after the read, when it is known whether it differs from the unit's, so
// that a profile read from that unit is written back without a word.
bool unitReportedForm(const ProfileField &f, const QString &value)
{
    if (f.section == ProfileSection::Settings && f.key.startsWith(QLatin1String("mobile")))
        return value.startsWith(QLatin1Char('+'));
    if (f.section == ProfileSection::Correctors)
        return f.key.startsWith(QLatin1String("BrInt")) || f.key.startsWith(QLatin1String("SN_CORRECTOR"));
    return false;
}

} // namespace

// Judges a profile without a unit. Empty and read-only entries are skipped, each value gets at
// most one refusal, window rows are checked one by one with no overlap test, and the alarm mask is
// not checked.
std::vector<ProfileRefusal> profileValueRefusals(const Profile &profile)
{
    // A unit whose read copies are empty: the threshold and period checks then judge the
    // value alone.
    const DeviceValues none;
    std::vector<ProfileRefusal> refusals;
    for (const auto &[field, text] : profile.values) {
        if (!validField(field) || accessors()[size_t(field)].field.readOnly || text.isEmpty())
            continue;
        const ProfileField &f = profileFields()[size_t(field)];
        const QString value = normalisedProfileValue(field, text);
        // A unit-reported form is let through only when the line can carry it; otherwise it is
        // judged like any other value.
        if (unitReportedForm(f, value) && isSendableValue(value))
            continue;
        if (const auto message = singleValueRefusal(f, value, none)) {
            refusals.push_back({field, *message});
            continue;
        }
        if (const auto message = windowRowRefusal(f, value))
            refusals.push_back({field, *message});
    }
    return refusals;
}

QStringList changeNames(const std::vector<ProfileChange> &changes)
{
    QStringList names;
    for (const ProfileChange &c : changes)
        names << profileFields()[size_t(c.field)].name();
    return names;
}

QStringList notVerified(const Profile &profile, const DeviceValues &unit)
{
    // The names of the fields whose profile value the unit still does not hold.
    return changeNames(profileChanges(profile, unit));
}

DeviceValues confirmedValues(const DeviceValues &device)
{
    // A copy of the device whose editable values are replaced by what the unit last confirmed, so
    // comparing a profile with it ignores edits in the tabs that were never written.
    DeviceValues confirmed = device;
    // setValue stores each read copy in its display form.
    for (int row = 0; row < SettingReadCopyCount; ++row)
        confirmed.settings.setValue(row, device.settings.readCopy(row));
    confirmed.settings.setValue(ArchiveStartRow, device.settings.readCopy(ArchiveStartRow));
    SensorsValues &sensors = confirmed.sensors;
    // A missing read copy becomes the empty text.
    for (int n = 1; n <= SensorsValues::SensorCount; ++n)
        for (int col : {SensorsValues::AlarmColumn, SensorsValues::ReactionColumn})
            sensors.setCell(col, n, device.sensors.readCopyOf(col, n).value_or(QString()));
    const SensorsValues &read = device.sensors;
    // The threshold, its reaction and the period take the value the unit last accepted when one is
    // held, else the value read. The period's read number is printed in decimal.
    sensors.threshold = read.LowAlarmWarningTaken.value_or(read.LowAlarmWarningRead);
    sensors.thresholdReaction = int(ReactionNames.indexOf(read.LowAlarmEventTaken.value_or(read.LowAlarmEventRead)));
    sensors.period = read.SampleTaken.value_or(QString::number(read.SampleRead));
    for (int n = 1; n <= CorrectorsValues::ConnectorCount; ++n)
        for (int col : {CorrectorsValues::SerialColumn, CorrectorsValues::SpeedColumn, CorrectorsValues::DateColumn})
            confirmed.correctors.setCell(col, n, device.correctors.readCopyOf(col, n).value_or(QString()));
    // Name and serial come from the identity that the read filled, not from the service fields.
    confirmed.service.name = device.identity.DeviceName;
    confirmed.service.serial = device.identity.DeviceSerial;
    return confirmed;
}

} // namespace olmar
