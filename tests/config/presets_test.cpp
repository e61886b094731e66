// The presets of the configuration file against the tabs' values: loading on each tab with
// and without its section, saving on each tab (which sections are written), the two
// questions of the save, and a file the system refuses to write.

#include "FaultyFileSystem.h"
#include "ScriptedDialogs.h"
#include "core/config/IniFile.h"
#include "core/config/Presets.h"
#include "core/device/DevicePresets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace olmar;
using namespace olmartest;

// Registering PresetTab as a metatype lets the data-driven tests below use it as a QTest column
// type and read it back with QFETCH.
Q_DECLARE_METATYPE(olmar::PresetTab)

namespace {

// Each test builds its own Fixture, so every case starts in an empty temporary folder. Members are
// initialised in declaration order, so dir must come before path, and path and fs must come before
// ini, which is built from both.
struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("OLMARConfig.ini"));
    FaultyFileSystem fs;
    IniFile ini{path, fs};
    ScriptedDialogs dialogs;
    DeviceValues device;
    // Counts change notifications from all three tables together, so the tests can expect exact
    // totals, e.g. 3 after loading three tabs.
    int notified = 0;

    Fixture()
    {
        // The three notifiers all increment the same counter, so the count does not show which
        // table changed; the tests compare each table's values for that.
        for (ChangeNotifier *n : {&device.settings.changed, &device.sensors.changed, &device.correctors.changed})
            n->listen([this] { ++notified; });
    }
    // Writes the raw bytes directly, bypassing IniFile and FaultyFileSystem, so a test controls
    // the starting file to the byte; a failed QVERIFY here returns only from this helper but still
    // marks the test as failed.
    void putFile(const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Yields an empty array when the path cannot be opened, e.g. no file yet or a folder in its
    // place; emptyValueQuestion checks QFile::exists separately for that reason.
    QByteArray fileBytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Every value of the three tables filled, the settings rows 0 to 14 too.
    void fillTables()
    {
        // Each value carries its own index, so a misplaced value is visible: row 12 holds "s12",
        // and cell (3, 4) of the sensors holds "r4".
        for (int row = 0; row < SettingRowCount; ++row)
            device.settings.rows[size_t(row)] = QStringLiteral("s%1").arg(row);
        for (int n = 1; n <= 6; ++n) {
            device.sensors.setCell(2, n, QStringLiteral("a%1").arg(n));
            device.sensors.setCell(3, n, QStringLiteral("r%1").arg(n));
        }
        for (int n = 1; n <= 3; ++n) {
            device.correctors.setCell(4, n, QStringLiteral("v%1").arg(n));
            device.correctors.setCell(5, n, QStringLiteral("d%1").arg(n));
        }
    }
    // The sections of the file, in order.
    QStringList sections() const
    {
        QStringList out;
        // Any line beginning with '[' counts as a header; trimming drops the '\r' left by CRLF
        // endings, so "[PARAMS]\r" compares as "[PARAMS]".
        for (const QByteArray &line : fileBytes().split('\n'))
            if (line.startsWith('['))
                out << QString::fromUtf8(line.trimmed());
        return out;
    }
};

// Gives every PARAMS key the value "p-" plus the key, so APN_ADDRESS loads as "p-APN_ADDRESS". It
// is built the same way on every call, which lets failedSaveWritesNoKey compare the file with it
// byte for byte.
QByteArray fullPresetFile()
{
    QByteArray out = "[PARAMS]\r\n";
    for (const PresetKey &k : paramsPresetKeys())
        out += k.key.toUtf8() + "=p-" + k.key.toUtf8() + "\r\n";
    out += "[SENSORS]\r\n";
    for (int n = 1; n <= 6; ++n)
        out += "SensorAlarm" + QByteArray::number(n) + "=Замыкание\r\nSensorReaction" + QByteArray::number(n)
               + "=Передать СМС\r\n";
    out += "[devices]\r\n"; // section names count in any letter case
    for (int n = 1; n <= 3; ++n)
        out += "DeviceSpeed" + QByteArray::number(n) + "=9600\r\nDeviceDate" + QByteArray::number(n)
               + "=01.02.2020, 10:00:00\r\n";
    return out;
}

} // namespace

class PresetsTest : public QObject {
    Q_OBJECT
private slots:
    // Two cases: no file at all, and a file whose only section is one the presets do not use.
    void loadWithoutSections_data()
    {
        QTest::addColumn<bool>("otherSectionsOnly");
        QTest::newRow("no file") << false;
        QTest::newRow("a file without the preset sections") << true;
    }
    void loadWithoutSections()
    {
        QFETCH(bool, otherSectionsOnly);
        Fixture f;
        if (otherSectionsOnly)
            f.putFile("[GSMSET]\r\nSpeed=9600\r\n");
        f.fillTables();
        // A read copy set before loading shows whether the load touches read copies.
        f.device.settings.SettingsReadCopy[1] = QStringLiteral("copy");
        // Loads all three table tabs in turn, which is why three notifications are expected below.
        for (PresetTab tab : {PresetTab::Settings, PresetTab::Sensors, PresetTab::Correctors})
            loadPresets(f.ini, tab, f.device);

        // Rows 0 to 12 take the defaults for missing keys, or become empty for rows 10 to 12. Rows
        // 13 and 14 keep "s13" and "s14", so loading covers only the first 13 rows.
        const QStringList rows{presets::DefaultApnAddress, "qzv", "qzv", presets::DefaultFtpAddress, "ckolc",
                               "plomkira", "00:00:00", "0", "00:00:00", "0", "", "", "", "s13", "s14"};
        for (int row = 0; row < SettingRowCount; ++row)
            QCOMPARE(f.device.settings.value(row), rows.at(row));
        for (int n = 1; n <= 6; ++n) {
            QCOMPARE(f.device.sensors.cell(2, n), QString());
            QCOMPARE(f.device.sensors.cell(3, n), QString());
        }
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(f.device.correctors.cell(4, n), QString());
            QCOMPARE(f.device.correctors.cell(5, n), QString());
        }
        QCOMPARE(f.device.settings.SettingsReadCopy[1], QStringLiteral("copy")); // read copies untouched
        // After the load, row 1 counts as changed even though its read copy was left alone.
        QVERIFY(f.device.settings.isChanged(1));
        QCOMPARE(f.notified, 3);
        // With no file, loading must not create one; in the other case the file already existed,
        // so there is nothing to check.
        QVERIFY(!QFile::exists(f.path) || otherSectionsOnly); // loading writes nothing
    }

    void loadEachTab_data()
    {
        QTest::addColumn<PresetTab>("tab");
        QTest::newRow("settings") << PresetTab::Settings;
        QTest::newRow("sensors") << PresetTab::Sensors;
        QTest::newRow("correctors") << PresetTab::Correctors;
        // The service tab changes no table, so no notification is expected.
        QTest::newRow("service loads nothing") << PresetTab::Service;
    }
    void loadEachTab()
    {
        QFETCH(PresetTab, tab);
        Fixture f;
        f.putFile(fullPresetFile());
        f.fillTables();
        loadPresets(f.ini, tab, f.device);
        // Only the loaded tab's table takes values from the file; the others keep their filled
        // values, and row 13 always keeps "s13".
        const bool settings = tab == PresetTab::Settings;
        const bool sensors = tab == PresetTab::Sensors;
        const bool correctors = tab == PresetTab::Correctors;
        QCOMPARE(f.device.settings.value(0), settings ? QStringLiteral("p-APN_ADDRESS") : QStringLiteral("s0"));
        QCOMPARE(f.device.settings.value(12), settings ? QStringLiteral("p-PHONE3") : QStringLiteral("s12"));
        QCOMPARE(f.device.settings.value(13), QStringLiteral("s13"));
        QCOMPARE(f.device.sensors.cell(2, 6), sensors ? QStringLiteral("Замыкание") : QStringLiteral("a6"));
        QCOMPARE(f.device.sensors.cell(3, 1), sensors ? QStringLiteral("Передать СМС") : QStringLiteral("r1"));
        QCOMPARE(f.device.correctors.cell(4, 3), correctors ? QStringLiteral("9600") : QStringLiteral("v3"));
        QCOMPARE(f.device.correctors.cell(5, 2), correctors ? QStringLiteral("01.02.2020, 10:00:00") : QStringLiteral("d2"));
        QCOMPARE(f.notified, tab == PresetTab::Service ? 0 : 1);
    }

    void saveEachTab_data()
    {
        QTest::addColumn<PresetTab>("tab");
        QTest::addColumn<QStringList>("sections");
        // Each tab writes the PARAMS list. The sensors and correctors tabs also write their own
        // section in upper case, even though fullPresetFile spells the devices section in lower
        // case.
        QTest::newRow("settings") << PresetTab::Settings << QStringList{"[PARAMS]"};
        QTest::newRow("sensors: the list too") << PresetTab::Sensors << QStringList{"[PARAMS]", "[SENSORS]"};
        QTest::newRow("correctors: the list too") << PresetTab::Correctors << QStringList{"[PARAMS]", "[DEVICES]"};
        QTest::newRow("service: the list only") << PresetTab::Service << QStringList{"[PARAMS]"};
    }
    void saveEachTab()
    {
        QFETCH(PresetTab, tab);
        QFETCH(QStringList, sections);
        Fixture f;
        // The comment line and the other section must survive at the front of the file unchanged.
        f.putFile("; kept\r\n[GSMSET]\r\nNumbCom=COM4\r\n");
        f.fillTables();
        // The one scripted answer is Yes to the save question. Every value is filled, so no
        // question about empty values follows.
        f.dialogs.answers = {true};
        savePresets(f.ini, tab, f.device, f.dialogs);
        QCOMPARE(f.dialogs.shown.size(), size_t(1));
        QCOMPARE(f.dialogs.shown[0].text, QStringLiteral("Сохранить параметры в ini-файл?"));
        QCOMPARE(f.dialogs.shown[0].caption, QStringLiteral("Сохранение!"));
        QCOMPARE(f.sections(), QStringList{"[GSMSET]"} + sections);
        QCOMPARE(f.fs.renames, 1); // every key of every section in one write of the file
        QVERIFY(f.fileBytes().startsWith("; kept\r\n[GSMSET]\r\nNumbCom=COM4\r\n"));
        // Row 5 is stored under FTP_PASSWORD and row 12 under PHONE3, the same key mapping the
        // load uses.
        QCOMPARE(f.ini.readString("PARAMS", "FTP_PASSWORD", "-"), QStringLiteral("s5"));
        QCOMPARE(f.ini.readString("PARAMS", "PHONE3", "-"), QStringLiteral("s12"));
        if (tab == PresetTab::Sensors) {
            QCOMPARE(f.ini.readString("SENSORS", "SensorAlarm6", "-"), QStringLiteral("a6"));
            QCOMPARE(f.ini.readString("SENSORS", "SensorReaction1", "-"), QStringLiteral("r1"));
        }
        if (tab == PresetTab::Correctors)
            QCOMPARE(f.ini.readString("DEVICES", "DeviceDate3", "-"), QStringLiteral("d3"));
        // What was saved loads back as it was.
        DeviceValues fresh;
        loadPresets(f.ini, PresetTab::Settings, fresh);
        loadPresets(f.ini, tab, fresh);
        // Only rows 0 to 12 are compared, because rows 13 and 14 are neither saved nor loaded.
        for (int row = 0; row < 13; ++row)
            QCOMPARE(fresh.settings.value(row), f.device.settings.value(row));
        if (tab == PresetTab::Sensors)
            QCOMPARE(fresh.sensors.cell(3, 4), QStringLiteral("r4"));
    }

    void emptyValueQuestion_data()
    {
        QTest::addColumn<PresetTab>("tab");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("paramsWritten");
        QTest::newRow("settings, Yes") << PresetTab::Settings << true << true << true;
        QTest::newRow("settings, No writes nothing") << PresetTab::Settings << false << true << false;
        // The sensors tab still writes PARAMS with row 13 empty, and it asks no second question.
        QTest::newRow("sensors do not ask") << PresetTab::Sensors << true << false << true;
    }
    void emptyValueQuestion()
    {
        QFETCH(PresetTab, tab);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, paramsWritten);
        Fixture f;
        f.fillTables();
        f.device.settings.rows[13].clear(); // the unit's clock before any read
        // The first answer is Yes to the save question. A second answer is queued only for the
        // cases where the empty-value question is expected.
        f.dialogs.answers = {true};
        if (asked)
            f.dialogs.answers.push_back(answer);
        savePresets(f.ini, tab, f.device, f.dialogs);
        QCOMPARE(f.dialogs.shown.size(), size_t(asked ? 2 : 1));
        if (asked) {
            QCOMPARE(f.dialogs.shown[1].text, QStringLiteral("В списке содержаться пустые значения,\r\nВсе равно сохранить?"));
            QCOMPARE(f.dialogs.shown[1].caption, QStringLiteral("Сохранение!"));
        }
        // Answering No to the empty-value question leaves not even an empty file behind.
        QCOMPARE(f.sections().contains("[PARAMS]"), paramsWritten);
        QCOMPARE(QFile::exists(f.path), paramsWritten);
    }

    void noWritesNothing_data()
    {
        QTest::addColumn<PresetTab>("tab");
        QTest::newRow("settings") << PresetTab::Settings;
        QTest::newRow("sensors") << PresetTab::Sensors;
        QTest::newRow("correctors") << PresetTab::Correctors;
        QTest::newRow("service") << PresetTab::Service;
    }
    void noWritesNothing()
    {
        QFETCH(PresetTab, tab);
        Fixture f;
        f.putFile("[GSMSET]\r\nSpeed=9600\r\n");
        f.fillTables();
        // No to the first question ends the save: one dialog, and the file stays as it was, byte
        // for byte.
        f.dialogs.answers = {false};
        savePresets(f.ini, tab, f.device, f.dialogs);
        QCOMPARE(f.dialogs.shown.size(), size_t(1));
        QCOMPARE(f.fileBytes(), QByteArray("[GSMSET]\r\nSpeed=9600\r\n"));
    }

    void refusedFile_data()
    {
        QTest::addColumn<bool>("readOnlyFile"); // else a folder stands where the file should be
        QTest::newRow("read-only file") << true;
        QTest::newRow("folder in its place") << false;
    }
    void refusedFile()
    {
        QFETCH(bool, readOnlyFile);
        // A process running as root can write read-only files, so that case would not fail; the
        // folder case still fails for root.
        if (readOnlyFile && geteuid() == 0)
            QSKIP("root writes read-only files; the folder case covers the refusal");
        Fixture f;
        if (readOnlyFile) {
            f.putFile("[PARAMS]\r\nAPN_LOGIN=keep\r\n");
            // Leaves the owner only read permission, so the save must be refused while the old
            // contents stay.
            QVERIFY(QFile::setPermissions(f.path, QFileDevice::ReadOwner));
        } else {
            // A folder created at the file's path means no file can be written there.
            QVERIFY(QDir().mkpath(f.path));
        }
        f.fillTables();
        f.dialogs.answers = {true};
        try {
            savePresets(f.ini, PresetTab::Settings, f.device, f.dialogs);
            QFAIL("no error raised");
        } catch (const EIniWriteError &e) {
            // Only the start of the message is fixed, up to the native path and ": "; the system's
            // reason after it is not checked.
            QVERIFY(e.message().startsWith(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(f.path) + ": "));
        }
        if (readOnlyFile) {
            QCOMPARE(f.fileBytes(), QByteArray("[PARAMS]\r\nAPN_LOGIN=keep\r\n"));
            // Restores write permission before the Fixture and its temporary folder are destroyed.
            QFile::setPermissions(f.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }

    // A save that fails part way (a full disk, a failed rename) leaves every preset as it was:
    // never the list saved and the sensors not, never half of a section.
    void failedSaveWritesNoKey_data()
    {
        // Both cases make the write fail through FaultyFileSystem, one by limiting room and one by
        // failing at the rename step.
        QTest::addColumn<bool>("diskFull"); // else the rename fails
        QTest::newRow("disk full") << true;
        QTest::newRow("rename fails") << false;
    }
    void failedSaveWritesNoKey()
    {
        QFETCH(bool, diskFull);
        Fixture f;
        f.putFile(fullPresetFile());
        f.fillTables();
        if (diskFull)
            f.fs.room = 200;
        else
            f.fs.failAt = FaultyFileSystem::Step::Rename;
        f.dialogs.answers = {true};
        // The sensors tab writes two sections, so a failure must leave both PARAMS and SENSORS as
        // they were.
        QVERIFY_THROWS_EXCEPTION(EIniWriteError, savePresets(f.ini, PresetTab::Sensors, f.device, f.dialogs));
        QCOMPARE(f.fileBytes(), fullPresetFile());
        // Hidden entries are listed too, so a temporary file left behind by the failed save would
        // show up here.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("OLMARConfig.ini")});
    }

    void valuesCannotAddLines()
    {
        Fixture f;
        f.fillTables();
        // Line breaks and a section header inside a value must not become new lines or a new
        // section of the file.
        f.device.settings.rows[0] = QStringLiteral("apn\r\n[GSMSET]\r\nNumbCom=COM9");
        f.dialogs.answers = {true};
        savePresets(f.ini, PresetTab::Settings, f.device, f.dialogs);
        QCOMPARE(f.sections(), QStringList{"[PARAMS]"});
        // The key cannot be read back, so the default "none" is returned.
        QCOMPARE(f.ini.readString("GSMSET", "NumbCom", "none"), QStringLiteral("none"));
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because this Q_OBJECT class is declared in
// a .cpp file.
QTEST_MAIN(PresetsTest)
#include "presets_test.moc"
