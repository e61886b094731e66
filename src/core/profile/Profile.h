#pragma once
// The unit profile: the unit's writable values in a JSON file that can be kept under version
// control, read from the tabs' values after a full read and put back into them for the
// tabs' writes. Values keep the form the tabs show them in, keyed by the unit's own request
// keys where a value has one. What the unit reports but cannot be written (its clock, the
// battery, the sensor states, versions, corrector types) is kept apart under "readOnly".

#include "core/device/DeviceValues.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace olmar {

inline constexpr int ProfileFormat = 1;

enum class ProfileSection { Settings, Sensors, Correctors, Identity };
QString sectionName(ProfileSection section); // "settings", "sensors", "correctors", "identity"

// One value of a profile: its section, its key and whether a write may set it.
struct ProfileField {
    ProfileSection section;
    QString key;
    bool readOnly = false;
    QString name() const { return sectionName(section) + QLatin1Char('.') + key; } // "section.key"
};

// Every value a profile can hold, in the order of the file.
const std::vector<ProfileField> &profileFields();
// The field of "section.key", or -1.
int profileFieldIndex(const QString &name);

// A profile's values by field index; a field left out is not touched by a write.
struct Profile {
    std::map<int, QString> values;
    QString schema; // "$schema" as read or to be written

    std::optional<QString> value(const QString &name) const;
};

// The unit's values as the tabs hold them after a full read, read-only entries included.
Profile profileFromDevice(const DeviceValues &device, const QString &schema);

// Pretty-printed JSON, one value per line, sections and keys always in the same order.
QByteArray profileToJson(const Profile &profile);

// A profile file taken apart. On error, `error` names the key, or the line and column of
// malformed JSON, and the profile is empty. Read-only entries are accepted and ignored.
struct ProfileParse {
    Profile profile;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
ProfileParse parseProfile(const QByteArray &json);

// Sets "section.key" to text for each pair in turn (a fleet's per-unit columns). Returns the
// error for the first unknown, read-only or unsafe key or value; empty when all were taken.
QString applyOverrides(Profile &profile, const QList<QPair<QString, QString>> &overrides);

// The value of a field as the tabs hold it; empty for a field out of range.
QString deviceValue(const DeviceValues &device, int field);
// The value a profile text becomes once put into the tabs (the settings list keeps some
// values in a display form).
QString normalisedProfileValue(int field, const QString &text);

// A value of the profile that differs from the unit's.
struct ProfileChange {
    int field = -1;
    QString unitValue;
    QString profileValue;
    QString profileText; // as the profile writes it
    // "section.key: unit value -> profile value"; a value the tabs cannot show (a reaction
    // that names none) as the profile writes it.
    QString line() const;
};
// The writable values of the profile that differ from the unit's, in file order. One value
// written in another way (a phone number's dashes, a decimal comma) is no change.
std::vector<ProfileChange> profileChanges(const Profile &profile, const DeviceValues &unit);

// Puts the profile's values that differ from the tabs' into them (the read copies stay as
// read), so that the tabs' writes send exactly the changes.
void putProfile(const Profile &profile, DeviceValues &device);

// A value the write would refuse, with the write's own message.
struct ProfileRefusal {
    int field = -1;
    QString message;
    QString line() const; // "section.key: message"
};
// Runs the checks of the tabs' writes over every changed value, against the unit's other
// values where a check takes several (the GSM and GPRS windows, the alarm mask). Nothing
// may be sent while this returns anything.
std::vector<ProfileRefusal> profileRefusals(const std::vector<ProfileChange> &changes, const DeviceValues &unit);

// The checks of the tabs' writes that need none of the unit's values, run over every
// writable value of the profile: what these refuse is refused whatever the unit holds, so
// they run before a port is opened or a number dialled. An empty value passes here (a unit
// without a corrector reports an empty serial number, an unknown reaction reads as none):
// profileRefusals checks it once it is known to change.
std::vector<ProfileRefusal> profileValueRefusals(const Profile &profile);

// The names of the changed fields ("settings.GSMlen").
QStringList changeNames(const std::vector<ProfileChange> &changes);

// Fields of the profile whose value the unit does not hold after a write.
QStringList notVerified(const Profile &profile, const DeviceValues &unit);

// The tabs' values as the unit last reported or confirmed them: each value is replaced by its
// read copy, or by what a write since the read had confirmed. After a write that ended early
// (a lost line, a stop) the profile's values this holds are the ones the unit confirmed.
DeviceValues confirmedValues(const DeviceValues &device);

} // namespace olmar
