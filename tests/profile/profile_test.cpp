// The unit profile: its JSON form, its errors, the overrides of a fleet file, what differs
// from a unit, and the write checks run over a profile before anything is sent.

#include "core/device/FullRead.h"
#include "core/device/SettingsKeys.h"
#include "core/profile/Profile.h"

#include <QtTest>

using namespace olmar;

namespace {

// A unit after a full read, with the values the unit reports.
DeviceValues unitFixture()
{
    // Each pair carries a key named in DeviceKeys and the text the unit reports for it. The empty
    // mobile2 and the empty third-corrector fields make a unit with no second number and nothing
    // on X11, which later tests rely on.
    const QList<QPair<QString, QString>> reported{
        {"GPRSapn", "internet.mts.ru"}, {"GPRSlogin", "mts"}, {"GPRSpass", "mts"}, {"ipaddress", "212.45.30.10:21"},
        {"FTPlogin", "olmar"}, {"FTPpass", "k7Fq2x"}, {"GSMstart", "08:00:00"}, {"GSMlen", "60"},
        {"GPRSstart", "12:00:00"}, {"GPRSlen", "30"}, {"mobile1", "89161234567"}, {"mobile2", ""},
        {"mobile3", "89265554433"}, {"date", "13.12.2026 06:00:00"}, {"DEVNAME", "OLMAR7"},
        {"DEVSERIAL", "1234567"}, {"DEVVERS", "2.15"}, {"ReadArchive4", "01.02.2020 10:00:00"}, {"register", "5"},
        {"ESTATSENS", "2"}, {"Mask1", "1"}, {"Mask2", "0"}, {"Mask3", "2"}, {"Mask4", "0"}, {"Mask5", "3"},
        {"Mask6", "0"}, {"BATTERY", "3.62"}, {"LowAlarmWarning", "3.3"}, {"LowAlarmEvent", "1"}, {"BrInt1", "9600"},
        {"BrInt2", "19200"}, {"BrInt3", "9600"}, {"ReadArchive1", "01.02.2020 10:00:00"},
        {"ReadArchive2", "01.02.2020 10:00:00"}, {"ReadArchive3", "01.02.2020 10:00:00"}, {"sample", "10"},
        {"NAME_CORRECTOR1", "EK270"}, {"NAME_CORRECTOR2", "TC220"}, {"NAME_CORRECTOR3", ""},
        {"SN_CORRECTOR1", "12345678"}, {"SN_CORRECTOR2", "87654321"}, {"SN_CORRECTOR3", ""},
        {"VER_CORRECTOR1", "2.31"}, {"VER_CORRECTOR2", "1.05"}, {"VER_CORRECTOR3", ""},
    };
    DeviceValues device;
    // Each key becomes its position in DeviceKeys, so the fixture fills the tabs through the same
    // assignment a full read uses.
    for (const auto &[key, value] : reported)
        applyGroupInfoAssignment(device, {int(DeviceKeys.indexOf(key)), value});
    // As the full read does: the service fields show the identity.
    device.service.name = device.identity.DeviceName;
    device.service.serial = device.identity.DeviceSerial;
    return device;
}

// On a failed parse the error is only logged. The returned profile then has no values (errors()
// checks this), so a test that needs content fails on its own comparisons instead of here.
Profile profileOf(const QByteArray &json)
{
    const ProfileParse parse = parseProfile(json);
    if (!parse.ok())
        qWarning("%s", qPrintable(parse.error));
    return parse.profile;
}

} // namespace

class ProfileTest : public QObject {
    Q_OBJECT

private slots:
    // The unit fixture goes through the profile's JSON form and back. So the reader and the writer
    // agree on every writable field, and on the display texts used for coded values.
    void readProfileRoundTrips()
    {
        const DeviceValues unit = unitFixture();
        // The schema text passed in is carried into the JSON and must come back unchanged after
        // the parse.
        const QByteArray json = profileToJson(profileFromDevice(unit, QStringLiteral("file:///s.json")));
        const ProfileParse parse = parseProfile(json);
        QVERIFY2(parse.ok(), qPrintable(parse.error));
        QCOMPARE(parse.profile.schema, QStringLiteral("file:///s.json"));
        // Every writable value comes back; nothing differs from the unit it was read from.
        QCOMPARE(int(parse.profile.values.size()), 40);
        QVERIFY(profileChanges(parse.profile, unit).empty());
        // Mask3 was reported as "2" and comes back as the display text of that reaction. The
        // profile holds display forms, not the unit's codes.
        QCOMPARE(parse.profile.value(QStringLiteral("sensors.Mask3")), QStringLiteral("Передать архив по GPRS"));
        QCOMPARE(parse.profile.value(QStringLiteral("sensors.Alarm2")), QStringLiteral("Размыкание"));
        QCOMPARE(parse.profile.value(QStringLiteral("correctors.ReadArchive1")), QStringLiteral("01.02.2020 10:00:00"));
        QVERIFY(!parse.profile.value(QStringLiteral("settings.date"))); // read-only: not a value to write
    }

    // Output order follows the field table, not insertion order: "$schema", "format", then the
    // sections. Indentation is four spaces per level, with one value per line. Quotes are escaped
    // and Cyrillic stays as written.
    void jsonIsStableWithOneValuePerLine()
    {
        Profile profile;
        profile.schema = QStringLiteral("s.json");
        // Inserted out of the file's order.
        QVERIFY(applyOverrides(profile, {{"identity.DEVNAME", "Пункт \"7\""}, {"settings.GSMlen", "15"},
                                         {"settings.GPRSapn", "apn"}})
                    .isEmpty());
        // BATTERY is set straight into values by its field index, because applyOverrides refuses a
        // read-only name (see overridesNameTheirKey). It is written under "readOnly", nested by
        // its section.
        profile.values[profileFieldIndex(QStringLiteral("sensors.BATTERY"))] = QStringLiteral("3.6");
        // GPRSapn is printed before GSMlen although it was inserted after it, which shows that the
        // field order decides.
        const QByteArray expected = "{\n"
                                    "    \"$schema\": \"s.json\",\n"
                                    "    \"format\": 1,\n"
                                    "    \"settings\": {\n"
                                    "        \"GPRSapn\": \"apn\",\n"
                                    "        \"GSMlen\": \"15\"\n"
                                    "    },\n"
                                    "    \"identity\": {\n"
                                    "        \"DEVNAME\": \"Пункт \\\"7\\\"\"\n"
                                    "    },\n"
                                    "    \"readOnly\": {\n"
                                    "        \"sensors\": {\n"
                                    "            \"BATTERY\": \"3.6\"\n"
                                    "        }\n"
                                    "    }\n"
                                    "}\n";
        QCOMPARE(profileToJson(profile), expected);
    }

    // Each row gives a profile text and the start of the error it must produce; errors() compares
    // by prefix only.
    void errors_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        // A syntax error is reported with its line and column in the text, not as a byte offset.
        QTest::newRow("malformed, with its place") << QByteArray("{\n  \"format\": 1,\n  \"settings\": {\"GSMlen\" \"5\"}\n}")
                                                   << "malformed JSON at line 3, column 26";
        // The JSON reader would keep the last of two entries in silence.
        QTest::newRow("key given twice") << QByteArray("{\"settings\": {\"GSMlen\": \"5\",\n  \"GSMlen\": \"6\"}}")
                                         << "\"settings.GSMlen\" is given twice, again at line 2, column 3";
        // The second key is written with a JSON escape and still counts as the same name once
        // decoded. Column 31 is the opening quote of that second key: "{" is 1, "identity" ends at
        // 11, the first key runs from 15 to 23, and "a", ends at 29.
        QTest::newRow("key given twice, once escaped")
            << QByteArray("{\"identity\": {\"DEVNAME\": \"a\", \"\\u0044EVNAME\": \"b\"}}")
            << "\"identity.DEVNAME\" is given twice, again at line 1, column 31";
        // A repeated section is caught even with another key between the two. Column 30 is the
        // quote of the second "sensors".
        QTest::newRow("section given twice") << QByteArray("{\"sensors\": {}, \"format\": 1, \"sensors\": {}}")
                                             << "\"sensors\" is given twice, again at line 1, column 30";
        QTest::newRow("not an object") << QByteArray("[1]") << "a profile must be a JSON object";
        QTest::newRow("unknown section") << QByteArray("{\"setings\": {}}") << "unknown key \"setings\"";
        QTest::newRow("unknown key") << QByteArray("{\"settings\": {\"GSMlength\": \"5\"}}")
                                     << "unknown key \"settings.GSMlength\"";
        // A name that is valid in one section is still unknown in any other section.
        QTest::newRow("key of another section") << QByteArray("{\"sensors\": {\"GSMlen\": \"5\"}}")
                                                << "unknown key \"sensors.GSMlen\"";
        // A known but read-only field gets its own message rather than "unknown key".
        QTest::newRow("read-only value") << QByteArray("{\"settings\": {\"date\": \"01.01.2026 00:00:00\"}}")
                                         << "\"settings.date\" is read-only";
        // Numeric fields must still be JSON strings, so a bare number is refused.
        QTest::newRow("number for a text") << QByteArray("{\"sensors\": {\"sample\": 10}}")
                                           << "sensors.sample: the value must be a text in quotes";
        QTest::newRow("section not an object") << QByteArray("{\"identity\": \"x\"}") << "\"identity\" must be an object";
        QTest::newRow("other format") << QByteArray("{\"format\": 2}") << "\"format\" must be 1";
        // The \r\n here are JSON escapes, so the parsed value holds real control characters, and
        // that is what the check refuses.
        QTest::newRow("line break in a value") << QByteArray("{\"settings\": {\"GPRSapn\": \"a\\r\\nERASEARCH\"}}")
                                               << "settings.GPRSapn: a value may not hold control characters";
        // Inside "readOnly" only the known section names are accepted.
        QTest::newRow("bad read-only section") << QByteArray("{\"readOnly\": {\"clock\": {}}}")
                                               << "unknown key \"readOnly.clock\"";
    }

    // A failed parse never leaves a partial profile: the values must be empty whatever the error.
    void errors()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        const ProfileParse parse = parseProfile(json);
        QVERIFY2(parse.error.startsWith(error), qPrintable(parse.error));
        QVERIFY(parse.profile.values.empty());
    }

    // Overrides are applied on top of a parsed profile. A later value replaces the one already
    // held, a new name is added, and an empty QString means success.
    void overridesNameTheirKey()
    {
        Profile profile = profileOf("{\"format\": 1, \"identity\": {\"DEVNAME\": \"A\"}}");
        QCOMPARE(applyOverrides(profile, {{"identity.DEVNAME", "B"}, {"settings.mobile1", "89001234567"}}), QString());
        QCOMPARE(profile.value(QStringLiteral("identity.DEVNAME")), QStringLiteral("B"));
        QCOMPARE(profile.value(QStringLiteral("settings.mobile1")), QStringLiteral("89001234567"));
        // An override name must be "section.key"; a bare key is unknown.
        QCOMPARE(applyOverrides(profile, {{"name", "C"}}), QStringLiteral("unknown key \"name\""));
        QVERIFY(applyOverrides(profile, {{"sensors.BATTERY", "3"}}).contains(QStringLiteral("read-only")));
        // A tab counts as a control character, the same as the line break refused in the JSON
        // form.
        QVERIFY(applyOverrides(profile, {{"identity.DEVNAME", "a\tb"}}).contains(QStringLiteral("control")));
    }

    void changesCompareDisplayForms()
    {
        const DeviceValues unit = unitFixture();
        // GSMlen, Alarm2 and DEVNAME equal the unit's values outright. mobile2, mobile1,
        // LowAlarmWarning and sample differ only in form: "8-          " against "", dashes,
        // "3,30" against "3.3", "010" against "10".
        const Profile profile = profileOf(R"({"settings": {"GSMlen": "60", "mobile2": "8-          ", "GPRSlen": "45",
            "mobile1": "8-916-123-45-67"},
            "sensors": {"Mask1": "Нет реакции", "Alarm2": "Размыкание", "LowAlarmWarning": "3,30", "sample": "010"},
            "correctors": {"ReadArchive2": "05.05.2025 00:00:00"}, "identity": {"DEVNAME": "OLMAR7"}})");
        // An untouched phone mask is an empty number, as the unit holds it; dashes in a
        // number, a decimal comma and leading zeros change nothing the unit receives.
        QStringList lines;
        for (const ProfileChange &change : profileChanges(profile, unit))
            lines << change.line();
        // Each line reads "name: unit value -> profile value", and the unit's side is shown in
        // display form. Mask1 was reported as "1" and shows as "Передать СМС".
        QCOMPARE(lines, QStringList({"settings.GPRSlen: 30 -> 45", "sensors.Mask1: Передать СМС -> Нет реакции",
                                     "correctors.ReadArchive2: 01.02.2020 10:00:00 -> 05.05.2025 00:00:00"}));

        // Put into the tabs, the values show as changed against the read copies.
        DeviceValues tabs = unit;
        // putProfile writes into a copy of the unit, so the tabs can be compared with their read
        // state.
        putProfile(profile, tabs);
        // Row 9 is the settings row whose change the lines above show (GPRSlen 30 -> 45). Rows 10
        // and 11, the two phone numbers given in other forms, stay unchanged.
        QVERIFY(tabs.settings.isChanged(9));
        QVERIFY(tabs.sensors.isChanged(SensorsValues::ReactionColumn, 1));
        // In the tab the corrector date takes the tab's form, with a comma after the date, not the
        // profile's form.
        QCOMPARE(tabs.correctors.cell(CorrectorsValues::DateColumn, 2), QStringLiteral("05.05.2025, 00:00:00"));
        QVERIFY(tabs.correctors.isChanged(CorrectorsValues::DateColumn, 2));
        QVERIFY(!tabs.settings.isChanged(11));
        QVERIFY(!tabs.settings.isChanged(10)); // the same number is not sent again
        // "3,30" is no change, so the tab keeps the unit's "3.3" instead of the profile's text.
        QCOMPARE(tabs.sensors.threshold, QStringLiteral("3.3"));
        // After the put, every profile value is matched by the tabs. Against the unread unit, the
        // three real changes are the ones not verified.
        QCOMPARE(notVerified(profile, tabs), QStringList());
        QCOMPARE(notVerified(profile, unit).size(), 3);

        // A reaction the list does not know shows as written, not as an empty choice.
        const auto unknown = profileChanges(profileOf(R"({"sensors": {"LowAlarmEvent": "СМС"}})"), unit);
        QCOMPARE(unknown.size(), size_t(1));
        // The unit's reaction "1" shows by its display text, while the profile's unknown "СМС" is
        // kept exactly as written.
        QCOMPARE(unknown[0].line(), QStringLiteral("sensors.LowAlarmEvent: Передать СМС -> СМС"));
    }

    // A write reshapes some values before it sends them; the unit then reports the sent
    // form. The profile's form is no change, so diff settles and a write verifies.
    void reshapedValuesAreNoChange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("name with blanks") << "identity.DEVNAME" << " OLMAR7 ";
        QTest::newRow("corrector serial") << "correctors.SN_CORRECTOR1" << "12345678 ";
        // Day and month without leading zeros, "1.2.2020" against "01.02.2020".
        QTest::newRow("corrector date unpadded") << "correctors.ReadArchive1" << "1.2.2020 10:00:00";
        QTest::newRow("corrector date, short time") << "correctors.ReadArchive3" << "01.02.2020 10:00";
        QTest::newRow("archive start unpadded") << "settings.ReadArchive4" << "1.2.2020 10:00:00";
        // "8:00" names the same time as the unit's "08:00:00": the hour is padded and the seconds
        // are added.
        QTest::newRow("window start short") << "settings.GSMstart" << "8:00";
        QTest::newRow("window start no seconds") << "settings.GPRSstart" << "12:00";
    }

    // Each row starts from an empty profile holding only the one value under test, so no other
    // field can show a change.
    void reshapedValuesAreNoChange()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        const DeviceValues unit = unitFixture();
        Profile profile;
        QCOMPARE(applyOverrides(profile, {{name, text}}), QString());
        QVERIFY(profileChanges(profile, unit).empty());
        QCOMPARE(notVerified(profile, unit), QStringList());
        // Another value in the same form is still a change.
        Profile other;
        // Putting '2' in front gives a value in the same form but with other content, for example
        // "12345678 " becomes "212345678 ". Verification must then name exactly that field.
        QCOMPARE(applyOverrides(other, {{name, QLatin1Char('2') + text}}), QString());
        QCOMPARE(notVerified(other, unit), QStringList{name});
    }

    // The checks that need none of the unit's values, run before a unit is connected.
    void refusedWhateverTheUnitHolds()
    {
        // Every writable section holds at least one malformed value: a nine-digit phone, a
        // non-Latin password, hour 25, 1441 minutes, day 32, a period of 60, "3,3,3", "12a",
        // "yesterday" and "12 34".
        const Profile bad = profileOf(R"({"settings": {"mobile1": "890012345", "FTPpass": "пароль", "GSMstart": "25:00",
            "GPRSlen": "1441", "ReadArchive4": "32.01.2020 10:00:00"},
            "sensors": {"sample": "60", "LowAlarmWarning": "3,3,3"},
            "correctors": {"SN_CORRECTOR1": "12a", "ReadArchive2": "yesterday"}, "identity": {"DEVSERIAL": "12 34"}})");
        QStringList names;
        for (const ProfileRefusal &refusal : profileValueRefusals(bad))
            names << profileFields()[size_t(refusal.field)].name();
        // The refusals come in field-table order, not JSON order: FTPpass comes before mobile1.
        // SN_CORRECTOR1 "12a" is absent, since serials are judged only after the read.
        QCOMPARE(names, QStringList({"settings.FTPpass", "settings.GSMstart", "settings.GPRSlen", "settings.mobile1",
                                     "settings.ReadArchive4", "sensors.LowAlarmWarning", "sensors.sample",
                                     "correctors.ReadArchive2", "identity.DEVSERIAL"}));
        // Sound values pass, and so do empty ones and the forms a unit may report itself (a
        // "+7" phone, a speed or a serial number the writes would refuse: they are judged
        // after the read, against the unit's own); overlapping windows and the alarm mask
        // need the unit's values.
        const Profile unitForms = profileFromDevice(unitFixture(), QString());
        // Every value a unit reports about itself passes these checks.
        QCOMPARE(int(profileValueRefusals(unitForms).size()), 0);
        // 08:30 overlaps the unit's GSM window, which refusals() catches, but without the unit's
        // values it passes here, as do empty values.
        QCOMPARE(int(profileValueRefusals(profileOf(R"({"settings": {"GPRSstart": "08:30:00"},
            "correctors": {"SN_CORRECTOR3": ""}, "sensors": {"Mask2": ""}})")).size()), 0);
        QCOMPARE(int(profileValueRefusals(profileOf(R"({"settings": {"mobile2": "+79161234567"},
            "correctors": {"BrInt1": "4800", "SN_CORRECTOR1": "12A"}})")).size()), 0);
    }

    // Each row is judged against unitFixture(); the expected lines are prefixes, in the order the
    // refusals come.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nine-digit phone") << QByteArray(R"({"settings": {"mobile1": "890012345"}})")
                                          << QStringList{"settings.mobile1: Значение [Номер телефона 1] = 890012345не "
                                                         "перезаписано! Некорректный номер телефона"};
        // GPRS 08:30 for 30 min overlaps the unit's GSM window 08:00 for 60 min.
        QTest::newRow("windows overlap the unit's") << QByteArray(R"({"settings": {"GPRSstart": "08:30:00"}})")
                                                    << QStringList{"settings.GPRSstart: GPRS и GSM окна не должны пересекаться!"};
        // GSMlen 50 passes: 08:00 plus 50 minutes ends before GPRS starts at 12:00. The two texts
        // are refused in field order, GPRSapn before FTPpass.
        QTest::newRow("unsendable text") << QByteArray(R"({"settings": {"GSMlen": "50", "FTPpass": "пароль", "GPRSapn": "a–b"}})")
                                         << QStringList{"settings.GPRSapn: Значение [", "settings.FTPpass: Значение ["};
        // Only the field is fixed here, not the wording of the message.
        QTest::newRow("window too long") << QByteArray(R"({"settings": {"GSMlen": "1441"}})") << QStringList{"settings.GSMlen:"};
        QTest::newRow("bad archive date") << QByteArray(R"({"settings": {"ReadArchive4": "32.01.2020 10:00:00"}})")
                                          << QStringList{"settings.ReadArchive4: Неправильная дата"};
        // "Открыт" is not an alarm level the list knows.
        QTest::newRow("alarm level") << QByteArray(R"({"sensors": {"Alarm4": "Открыт"}})")
                                     << QStringList{"sensors.Alarm4: Введен некорректный сигнал тревоги [Датчик4]!"};
        QTest::newRow("reaction") << QByteArray(R"({"sensors": {"Mask2": "СМС"}})")
                                  << QStringList{"sensors.Mask2: Введена некорректная реакция на срабатывание [Датчик2]!"};
        QTest::newRow("threshold") << QByteArray(R"({"sensors": {"LowAlarmWarning": "3,3,3"}})")
                                   << QStringList{"sensors.LowAlarmWarning: Введено некорректное значение порогового напряжения!"};
        QTest::newRow("threshold reaction") << QByteArray(R"({"sensors": {"LowAlarmEvent": "СМС"}})")
                                            << QStringList{"sensors.LowAlarmEvent: Не выбрана реакция"};
        QTest::newRow("period out of range") << QByteArray(R"({"sensors": {"sample": "60"}})")
                                             << QStringList{"sensors.sample: Период опроса датчиков должен быть в пределах 5 - 50 сек.!"};
        // Here "12a" differs from the unit's 87654321, so after the read it is judged and refused.
        // In refusedWhateverTheUnitHolds the same kind of value passes.
        QTest::newRow("corrector serial") << QByteArray(R"({"correctors": {"SN_CORRECTOR2": "12a"}})")
                                          << QStringList{"correctors.SN_CORRECTOR2: Введен некорректный серийный номер [X15]!"};
        // 4800 passes the checks made before connecting, but is refused once it differs from the
        // unit's 9600.
        QTest::newRow("corrector speed") << QByteArray(R"({"correctors": {"BrInt1": "4800"}})")
                                         << QStringList{"correctors.BrInt1: Введена некорректная скорость опроса корректора [X10]!"};
        QTest::newRow("corrector date") << QByteArray(R"({"correctors": {"ReadArchive3": "yesterday"}})")
                                        << QStringList{"correctors.ReadArchive3: X11: Некорректная начальная дата"};
        // A name of blanks only is refused, because the blanks are trimmed away before the send.
        QTest::newRow("empty name") << QByteArray(R"({"identity": {"DEVNAME": "  "}})")
                                    << QStringList{"identity.DEVNAME: Введено некорректное наименование прибора!"};
        QTest::newRow("serial") << QByteArray(R"({"identity": {"DEVSERIAL": "12 34"}})")
                                << QStringList{"identity.DEVSERIAL: Введён некорректный серийный номер прибора!"};
        // The checks run over what would be sent: a value the unit holds already passes, even
        // one the write would refuse (no corrector on X11 has no serial number).
        QTest::newRow("unchanged values pass") << QByteArray(R"({"correctors": {"SN_CORRECTOR3": ""}, "settings": {"GSMlen": "60"}})")
                                               << QStringList{};
        // GPRS from 10:00 for the unit's 30 minutes ends before noon and does not meet the GSM
        // window 08:00–09:00. A period of 20 lies within 5–50, and the dashed phone has eleven
        // digits.
        QTest::newRow("sound values pass") << QByteArray(R"({"settings": {"mobile1": "8-900-123-45-67", "GPRSstart": "10:00:00"},
            "sensors": {"Alarm1": "Размыкание", "sample": "20"}, "identity": {"DEVNAME": "Unit 7"}})")
                                           << QStringList{};
    }

    // Only the values that differ from the unit reach the checks. The unit is passed again for the
    // checks that need its other values, such as the window overlap.
    void refusals()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, expected);
        const DeviceValues unit = unitFixture();
        const Profile profile = profileOf(json);
        // Guards against a row whose JSON failed to parse, which would otherwise pass with no
        // refusals.
        QVERIFY(!profile.values.empty());
        QStringList lines;
        for (const ProfileRefusal &refusal : profileRefusals(profileChanges(profile, unit), unit))
            lines << refusal.line();
        // The counts are compared first, so a missing or extra refusal fails even when every
        // prefix matches.
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i].startsWith(expected[i]), qPrintable(lines[i]));
    }
};

// The profile code needs no widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(ProfileTest)
#include "profile_test.moc"
