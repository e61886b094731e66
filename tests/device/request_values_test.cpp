// A value can never split a request: the line carries the low 8 bits of each character, so a
// control character, or a character above U+00FF that lands on one (U+010A goes out as a line
// feed), would end a "key=value" request early and make the rest a request of its own. Every
// write, run against the simulated unit, refuses such a value with its row's refusal line,
// sends nothing for it and goes on with the other rows.

#include "DeviceFixture.h"
#include "core/config/IniFile.h"
#include "core/device/DevicePresets.h"
#include "core/device/IdentityChecks.h"
#include "core/device/RowWrite.h"
#include "core/device/correctors/CorrectorsWrite.h"
#include "core/device/sensors/SensorsWrite.h"
#include "core/device/service/Identity.h"
#include "core/device/settings/SettingsChecks.h"
#include "core/device/settings/SettingsWrite.h"

#include <QFile>
#include <QTest>

using namespace olmar;

namespace {

const QChar LineFeedLookAlike(0x010A); // "Ċ": its low byte is a line feed

// A unit whose tabs were read, so that only what a test edits differs; the bytes from then on.
struct Fixture : DeviceFixture {
    Fixture()
    {
        connection.setLink(Link::Line);
        readSettings();
        readSensors();
        readCorrectors();
        newLines();
        newBytes();
    }
    void writeSettings()
    {
        dialogs.answers.push_back(true);
        WriteParamConnect(connection, settings);
    }
    bool redLine(const QString &text) const { return logLines().contains({text, clRed}); }
};

// Every control character, and characters above U+00FF, one of which turns into a line feed.
void characterRows()
{
    QTest::addColumn<QChar>("c");
    for (char16_t code = 0; code < 0x20; ++code)
        QTest::addRow("U+%04X", unsigned(code)) << QChar(code);
    QTest::newRow("DEL") << QChar(0x7F);
    QTest::newRow("U+010A, a line feed on the line") << LineFeedLookAlike;
    QTest::newRow("Cyrillic IO, 0x01 on the line") << QChar(0x0401);
}

} // namespace

class RequestValuesTest : public QObject {
    Q_OBJECT
private slots:
    void writeRequestRefusesWhatTheLineCannotCarry_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("printable ASCII") << QStringLiteral(" a=b;~") << true;
        QTest::newRow("empty clears a value") << QString() << true;
        QTest::newRow("Latin-1 letter goes out as itself") << QStringLiteral("Caf\u00e9\u00ff") << true;
        QTest::newRow("no-break space") << QStringLiteral("a\u00a0b") << true;
        QTest::newRow("line feed") << QStringLiteral("x\nERASEARCH") << false;
        QTest::newRow("C1 control") << QStringLiteral("a\u0085b") << false;
        QTest::newRow("U+0100") << QStringLiteral("\u0100") << false;
        QTest::newRow("outside the basic plane") << QString::fromUcs4(U"a\U0001F600") << false;
    }
    void writeRequestRefusesWhatTheLineCannotCarry()
    {
        QFETCH(QString, value);
        QFETCH(bool, ok);
        const CheckedText request = writeRequest(QStringLiteral("GPRSpass"), value);
        QCOMPARE(request.ok, ok);
        QCOMPARE(request.text, ok ? QStringLiteral("GPRSpass=") + value + QStringLiteral("\r\n") : QString());
        QVERIFY(request.message.isEmpty());
    }

    // A column write whose row holds a value the line cannot carry: that row is refused by
    // its name, as a refused value and not as a request the unit left unanswered, and the
    // next row still goes out.
    void columnRowTheLineCannotCarryIsRefusedByName()
    {
        Fixture f;
        QStringList taken;
        const ColumnWrite column{
            QStringLiteral("Mask"),
            2,
            2,
            [](int) { return true; },
            [](int n) { return CheckedText::accepted(n == 1 ? QStringLiteral("1\nERASEARCH") : QStringLiteral("2")); },
            [](int n) { return QStringLiteral("Не удалось перезаписать строку ") + QString::number(n); },
            [](int n) { return QStringLiteral("Датчик") + QString::number(n); },
            [&taken](int n, const QString &sent) { taken << QString::number(n) + QLatin1Char('=') + sent; },
        };
        const ColumnWriteResult result = writeChangedRows(f.connection, column);
        QVERIFY(result.changed);
        QVERIFY(!result.carrierLost);
        QCOMPARE(f.newBytes(), QByteArray("Mask2=2\r\n"));
        QCOMPARE(taken, QStringList{QStringLiteral("2=2")});
        QCOMPARE(f.newLines().first(),
                 (std::pair{QStringLiteral("Значение [Датчик1] не перезаписано! Значение содержит символ, который "
                                           "прибор не принимает"),
                            clRed}));
    }

    // A preset file holding "x", U+010A and "ERASEARCH" as the APN password, loaded and
    // written: the password is refused, the archive stays, the other rows are written.
    void presetWithLineFeedLookAlike()
    {
        Fixture f;
        const QString ini = f.dir.filePath(QStringLiteral("OLMARConfig.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[PARAMS]\r\nAPN_PASSWORD=x%1ERASEARCH\r\n").arg(LineFeedLookAlike).toUtf8());
        file.close();
        loadPresets(IniFile(ini), PresetTab::Settings, f.device);
        QCOMPARE(f.settings.value(2), QStringLiteral("x%1ERASEARCH").arg(LineFeedLookAlike));

        f.writeSettings();
        QCOMPARE(f.unit().archiveErasures(), 0);
        const QByteArray bytes = f.newBytes();
        QVERIFY(!bytes.contains("ERASEARCH"));
        QVERIFY(!bytes.contains("GPRSpass"));
        QCOMPARE(f.unit().value(QStringLiteral("GPRSpass")), QStringLiteral("mts"));
        QVERIFY(f.redLine(unsendableValueMessage(2)));
        QVERIFY(f.settings.isChanged(2));
        QVERIFY(bytes.contains("GPRSapn=internet.example.net\r\n"));
        QVERIFY(!f.settings.isChanged(0));
        QCOMPARE(f.logLines().last(), (std::pair{QStringLiteral("Запись настроек завершена"), clGreen}));
    }

    void pastedLineFeedInSettingsRow()
    {
        Fixture f;
        f.settings.setValue(4, QStringLiteral("login\nERASEARCH"));
        f.settings.setValue(5, QStringLiteral("secret"));
        f.writeSettings();
        QCOMPARE(f.newBytes(), QByteArray("FTPpass=secret\r\n"));
        QCOMPARE(f.unit().archiveErasures(), 0);
        QCOMPARE(f.newLines(),
                 (Lines{{QStringLiteral("Запись настроек..."), clGreen},
                        {QStringLiteral("Значение [FTP логин] не перезаписано! Значение содержит символ, который "
                                        "прибор не принимает"),
                         clRed},
                        {QStringLiteral("Перезапись [FTP пароль]: k7Fq2x --> secret"), clBlue},
                        {QStringLiteral("Запись настроек завершена"), clGreen}}));
    }

    // The free-text row, a phone number of eleven characters and the unit's clock row.
    void settingsWrite_data() { characterRows(); }
    void settingsWrite()
    {
        QFETCH(QChar, c);
        Fixture f;
        const QString phone = QStringLiteral("8900123456") + c;
        f.settings.setValue(0, QStringLiteral("x") + c + QStringLiteral("ERASEARCH"));
        f.settings.setValue(10, phone);
        f.settings.setValue(13, QStringLiteral("01.02.2020") + c + QStringLiteral("10:00:00"));
        f.writeSettings();
        QCOMPARE(f.newBytes(), QByteArray());
        Lines lines = f.newLines();
        // The phone line shows the value as typed; the pane keeps a line break out of it.
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines[2].first.startsWith(QStringLiteral("Значение [Номер телефона 1] = 8900123456")));
        QVERIFY(lines[2].first.endsWith(QStringLiteral("не перезаписано! Некорректный номер телефона")));
        lines[2].first.clear();
        QCOMPARE(lines, (Lines{{QStringLiteral("Запись настроек..."), clGreen},
                               {unsendableValueMessage(0), clRed},
                               {QString(), clRed},
                               {unsendableValueMessage(13), clRed},
                               {QStringLiteral("Запись настроек завершена"), clGreen}}));
        for (int row : {0, 10, 13})
            QVERIFY(f.settings.isChanged(row));
    }

    // The alarm level, a reaction, the threshold and the period: only the battery refresh goes out.
    void sensorsWrite_data() { characterRows(); }
    void sensorsWrite()
    {
        QFETCH(QChar, c);
        Fixture f;
        auto &tab = f.sensors;
        tab.setCell(SensorsValues::AlarmColumn, 1, tab.cell(SensorsValues::AlarmColumn, 2) + c);
        tab.setCell(SensorsValues::ReactionColumn, 2, tab.cell(SensorsValues::ReactionColumn, 2) + c);
        tab.threshold = QStringLiteral("3") + c + QStringLiteral("6");
        tab.period = QStringLiteral("1") + c + QStringLiteral("0");
        WriteSensors(f.connection, tab);
        QCOMPARE(f.newBytes(), QByteArray("BATTERY\r\n"));
        QVERIFY(f.redLine(QStringLiteral("Не удалось записать пороговое напряжение!")));
        QVERIFY(f.redLine(QStringLiteral("Период опроса датчиков не перезаписан!")));
        QVERIFY(tab.isChanged(SensorsValues::AlarmColumn, 1));
        QVERIFY(tab.isChanged(SensorsValues::ReactionColumn, 2));
    }

    // A serial number, a speed and a start date, one per connector: nothing goes out.
    void correctorsWrite_data() { characterRows(); }
    void correctorsWrite()
    {
        QFETCH(QChar, c);
        Fixture f;
        auto &tab = f.correctors;
        tab.setCell(CorrectorsValues::SerialColumn, 1, QStringLiteral("12") + c + QStringLiteral("3"));
        tab.setCell(CorrectorsValues::SpeedColumn, 2, QStringLiteral("96") + c + QStringLiteral("00"));
        tab.setCell(CorrectorsValues::DateColumn, 3, QStringLiteral("05.03") + c + QStringLiteral(".2024, 07:08:09"));
        WriteKorrector(f.connection, tab);
        QCOMPARE(f.newBytes(), QByteArray());
        QVERIFY(f.redLine(QStringLiteral("Введен некорректный серийный номер [X10]!")));
        QVERIFY(f.redLine(QStringLiteral("X11: Некорректная начальная дата считывания архива!")));
        QVERIFY(tab.isChanged(CorrectorsValues::SpeedColumn, 2));
    }

    // The unit's name and serial number: refused with their boxes, nothing goes out.
    void identityWrite_data() { characterRows(); }
    void identityWrite()
    {
        QFETCH(QChar, c);
        Fixture f;
        const QString panel4 = f.panel4;
        f.device.service.name = QStringLiteral("AB") + c + QStringLiteral("CD");
        f.device.service.serial = QStringLiteral("12") + c + QStringLiteral("3");
        WriteNameDevice(f.connection, f.device);
        WriteSerialNumb(f.connection, f.device);
        QCOMPARE(f.newBytes(), QByteArray());
        QCOMPARE(f.shownTexts(), (QStringList{NameInvalidText + QStringLiteral(" | ") + NameWriteCaption,
                                              SerialInvalidText + QStringLiteral(" | ") + SerialWriteCaption}));
        QCOMPARE(f.panel4, panel4);
    }
};

QTEST_GUILESS_MAIN(RequestValuesTest)
#include "request_values_test.moc"
