// Connection settings of "GSMSET": choosing the port and speed from the stored values,
// the DTR/RTS keys, and the save at connect with its order and its refusal of a missing speed.

#include "FaultyFileSystem.h"
#include "core/config/ConnectionSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmar;

class ConnectionSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void pathBesideExecutable();
    void selectPort_data();
    void selectPort();
    void speedIndex_data();
    void speedIndex();
    void storedSpeedSelectsEntry_data();
    void storedSpeedSelectsEntry();
    void defaultsWithoutFile();
    void lineControl_data();
    void lineControl();
    void saveWritesChosenKeys_data();
    void saveWritesChosenKeys();
    void badSpeedReportedBeforeRemainingKeys();
    void saveOnAFullDiskRaisesAndKeepsTheFile();

private:
    // One temporary folder serves every test function of this object. init deletes the ini file so
    // that no test sees another's writes.
    QTemporaryDir m_dir;
    QString m_path;
};

void ConnectionSettingsTest::init()
{
    QVERIFY(m_dir.isValid());
    // iniFilePath(folder) is the folder plus "/OLMARConfig.ini", as pathBesideExecutable checks.
    m_path = iniFilePath(m_dir.path());
    QFile::remove(m_path);
}

void ConnectionSettingsTest::pathBesideExecutable()
{
    QCOMPARE(iniFilePath(), QCoreApplication::applicationDirPath() + QStringLiteral("/OLMARConfig.ini"));
    // A trailing slash on the folder is not doubled: "/opt/olmar/" gives
    // "/opt/olmar/OLMARConfig.ini".
    QCOMPARE(iniFilePath(QStringLiteral("/opt/olmar/")), QStringLiteral("/opt/olmar/OLMARConfig.ini"));
    QCOMPARE(m_path, m_dir.path() + QStringLiteral("/OLMARConfig.ini"));
}

void ConnectionSettingsTest::selectPort_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("numbCom");
    QTest::addColumn<int>("index");
    // COM3 is listed twice so that the expected index 1 shows that the first match wins, not the
    // last.
    const QStringList ports{QStringLiteral("COM1"), QStringLiteral("COM3"), QStringLiteral("COM3")};
    QTest::newRow("exact") << ports << QStringLiteral("COM3") << 1;
    // Blanks around either the stored name or the listed name are ignored, but letter case is not:
    // "com3" does not match "COM3".
    QTest::newRow("blanks around stored name") << ports << QStringLiteral(" COM3 ") << 1;
    QTest::newRow("blanks around listed name") << QStringList{QStringLiteral("COM1"), QStringLiteral(" COM3 ")}
                                               << QStringLiteral("COM3") << 1;
    QTest::newRow("letter case counts") << ports << QStringLiteral("com3") << 0;
    // With no match and a non-empty list, the first port (index 0) is chosen. Only an empty port
    // list gives -1.
    QTest::newRow("default COM0 not listed") << ports << QStringLiteral("COM0") << 0;
    QTest::newRow("empty stored name") << ports << QString() << 0;
    QTest::newRow("no ports") << QStringList() << QStringLiteral("COM3") << -1;
}

void ConnectionSettingsTest::selectPort()
{
    QFETCH(QStringList, ports);
    QFETCH(QString, numbCom);
    QFETCH(int, index);
    QCOMPARE(selectPortIndex(ports, numbCom), index);
}

void ConnectionSettingsTest::speedIndex_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("index");
    // Only the five speeds 1200 to 19200 map to entries 0 to 4. Every other value, including
    // 38400, the default 0 and negatives, gives -1.
    QTest::newRow("1200") << 1200 << 0;
    QTest::newRow("2400") << 2400 << 1;
    QTest::newRow("4800") << 4800 << 2;
    QTest::newRow("9600") << 9600 << 3;
    QTest::newRow("19200") << 19200 << 4;
    QTest::newRow("38400 is next power but not listed") << 38400 << -1;
    QTest::newRow("115200") << 115200 << -1;
    QTest::newRow("600") << 600 << -1;
    QTest::newRow("default 0") << 0 << -1;
    QTest::newRow("negative") << -9600 << -1;
}

void ConnectionSettingsTest::speedIndex()
{
    QFETCH(int, speed);
    QFETCH(int, index);
    QCOMPARE(speedIndexFor(speed), index);
}

void ConnectionSettingsTest::storedSpeedSelectsEntry_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("index");
    QTest::newRow("9600") << QByteArray("9600") << 3;
    // The stored speed is read as an integer that may be written in hex: 0x4B00 is 19200, giving
    // entry 4, and $12C0 is 4800, giving entry 2.
    QTest::newRow("0x4B00 is 19200") << QByteArray("0x4B00") << 4;
    QTest::newRow("$12C0 is 4800") << QByteArray("$12C0") << 2;
    QTest::newRow("115200") << QByteArray("115200") << -1;
    // Text that is no number ends at -1, the same as a missing speed.
    QTest::newRow("no number") << QByteArray("fast") << -1;
}

void ConnectionSettingsTest::storedSpeedSelectsEntry()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, index);
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The section and key are written in lower case to show that lookup ignores letter case.
    f.write("[gsmset]\r\nspeed=" + stored + "\r\n");
    f.close();
    QCOMPARE(speedIndexFor(readGsmSettings(IniFile(m_path)).speed), index);
}

void ConnectionSettingsTest::defaultsWithoutFile()
{
    const GsmSettings s = readGsmSettings(IniFile(m_path));
    // Without a file every setting reads its default: port COM0, speed 0, and empty connection
    // type and phone.
    QCOMPARE(s.numbCom, QStringLiteral("COM0"));
    QCOMPARE(s.speed, 0);
    QCOMPARE(s.typeConnect, QString());
    QCOMPARE(s.phone, QString());
    const LineControl lines = readLineControl(IniFile(m_path));
    // DTR and RTS are kept as the text read, "0" by default; dtrOn and rtsOn then decide.
    QCOMPARE(lines.dtr, QStringLiteral("0"));
    QCOMPARE(lines.rts, QStringLiteral("0"));
    QVERIFY(!lines.dtrOn());
    QVERIFY(!lines.rtsOn());
}

void ConnectionSettingsTest::lineControl_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("read");
    QTest::addColumn<bool>("on");
    QTest::newRow("1") << QByteArray("1") << "1" << true;
    // Only the trimmed text "1" switches a line on. "2", "yes" and "01" are kept exactly as read
    // but count as off.
    QTest::newRow("1 with blanks") << QByteArray(" 1 ") << "1" << true;
    QTest::newRow("0") << QByteArray("0") << "0" << false;
    QTest::newRow("2") << QByteArray("2") << "2" << false;
    QTest::newRow("yes") << QByteArray("yes") << "yes" << false;
    QTest::newRow("01") << QByteArray("01") << "01" << false;
}

void ConnectionSettingsTest::lineControl()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, read);
    QFETCH(bool, on);
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[GSMSET]\r\nDTR=" + value + "\r\nRTS=" + value + "\r\n");
    f.close();
    const LineControl lines = readLineControl(IniFile(m_path));
    QCOMPARE(lines.dtr, read);
    QCOMPARE(lines.rts, read);
    QCOMPARE(lines.dtrOn(), on);
    QCOMPARE(lines.rtsOn(), on);
}

void ConnectionSettingsTest::saveWritesChosenKeys_data()
{
    QTest::addColumn<bool>("hasPort");
    QTest::addColumn<QString>("speedText");
    QTest::addColumn<int>("typeItem");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("file");

    // An empty speed text makes the save return false with one report, and no Speed key is
    // written. typeItem -1 writes no TypeConnect key, while items 0 and 1 write "line" and "gsm".
    QTest::newRow("first start, restricted mode: no speed, no type")
        << true << QString() << -1 << QString() << false
        << QByteArray("[GSMSET]\r\nNumbCom=COM1\r\nPhone=\r\n");
    QTest::newRow("first start, full mode: type line")
        << true << QString() << 0 << QString() << false
        << QByteArray("[GSMSET]\r\nNumbCom=COM1\r\nTypeConnect=line\r\nPhone=\r\n");
    QTest::newRow("all chosen, modem")
        << true << QStringLiteral("19200") << 1 << QStringLiteral("+79001234567") << true
        << QByteArray("[GSMSET]\r\nNumbCom=COM1\r\nSpeed=19200\r\nTypeConnect=gsm\r\nPhone=+79001234567\r\n");
    // With no port chosen, the NumbCom key is left out of the file altogether.
    QTest::newRow("no port listed")
        << false << QStringLiteral("9600") << 0 << QStringLiteral("5") << true
        << QByteArray("[GSMSET]\r\nSpeed=9600\r\nTypeConnect=line\r\nPhone=5\r\n");
}

void ConnectionSettingsTest::saveWritesChosenKeys()
{
    QFETCH(bool, hasPort);
    QFETCH(QString, speedText);
    QFETCH(int, typeItem);
    QFETCH(QString, phone);
    QFETCH(bool, result);
    QFETCH(QByteArray, file);

    ConnectionChoice choice;
    if (hasPort)
        choice.port = QStringLiteral(" COM1 ");
    choice.speedText = speedText;
    choice.typeItem = typeItem;
    choice.phone = phone;
    int badSpeedReports = 0;
    // The callback counts bad-speed reports. A false result must come with exactly one report, and
    // a true result with none.
    QCOMPARE(saveConnectionSettings(IniFile(m_path), choice, [&] { ++badSpeedReports; }), result);
    QCOMPARE(badSpeedReports, result ? 0 : 1);

    QFile f(m_path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The whole file is compared byte for byte, which fixes the key order (NumbCom, Speed,
    // TypeConnect, Phone) and the CRLF line endings.
    QCOMPARE(f.readAll(), file);
}

void ConnectionSettingsTest::badSpeedReportedBeforeRemainingKeys()
{
    // A stale speed stays in the file when none is chosen; the report comes after the port
    // was written and before the type and phone are.
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[GSMSET]\r\nSpeed=9600\r\nPhone=old\r\n");
    f.close();

    const IniFile ini(m_path);
    QString portAtReport, phoneAtReport, typeAtReport;
    // The choice has port COM2, an empty speed text, type item 1 and the phone "new".
    const ConnectionChoice choice{QStringLiteral("COM2"), QString(), 1, QStringLiteral("new")};
    const bool ok = saveConnectionSettings(ini, choice, [&] {
        // The callback reads the file as it stands at the moment of the report. This pins down
        // which keys the save has already written by then.
        portAtReport = ini.readString(QStringLiteral("GSMSET"), QStringLiteral("NumbCom"), QString());
        phoneAtReport = ini.readString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QString());
        typeAtReport = ini.readString(QStringLiteral("GSMSET"), QStringLiteral("TypeConnect"), QString());
    });
    // The save goes on after the report and still returns false. The stale 9600 stays, and the
    // type "gsm" and phone "new" are written afterwards.
    QVERIFY(!ok);
    QCOMPARE(portAtReport, QStringLiteral("COM2"));
    QCOMPARE(phoneAtReport, QStringLiteral("old"));
    QCOMPARE(typeAtReport, QString());
    const GsmSettings s = readGsmSettings(ini);
    QCOMPARE(s.speed, 9600);
    QCOMPARE(s.typeConnect, QStringLiteral("gsm"));
    QCOMPARE(s.phone, QStringLiteral("new"));
}

// The save at connect on a disk filled to the last byte: an error with the reason, which
// stops the connect, and the settings and presets the file held are all still there.
void ConnectionSettingsTest::saveOnAFullDiskRaisesAndKeepsTheFile()
{
    // A second section with preset values is included so the check covers every byte of the file,
    // not just GSMSET.
    const QByteArray before = "[GSMSET]\r\nNumbCom=ttyS0\r\nSpeed=9600\r\nTypeConnect=line\r\n"
                              "[SENSORS]\r\nSensorAlarm1=Замыкание\r\nSensorAlarm2=Размыкание\r\n";
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();

    olmartest::FaultyFileSystem fullDisk;
    // room 0 means not a single byte of the new content can be written.
    fullDisk.room = 0;
    const ConnectionChoice choice{QStringLiteral("ttyS0"), QStringLiteral("19200"), 0, QStringLiteral("")};
    try {
        // The callback fails the test if it is called, because "19200" is a valid speed and the
        // error must come from the write alone.
        saveConnectionSettings(IniFile(m_path, fullDisk), choice, [] { QFAIL("the speed is a number"); });
        QFAIL("no error raised");
    } catch (const EIniWriteError &e) {
        QCOMPARE(e.message(), QStringLiteral("Не удалось записать файл %1: %2").arg(m_path, systemReason(ENOSPC)));
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file must hold exactly its old bytes after the refused save.
    QCOMPARE(f.readAll(), before);
}

QTEST_GUILESS_MAIN(ConnectionSettingsTest)
#include "connection_settings_test.moc"
