// The service tab's operations against the simulated unit on the virtual clock: the identity
// reads and writes with their messages, follow-up reads and Panel4; the settings reset with its
// series of requests and lines and the full read after it; the archive erase; the modem
// set-up with its progress lines and its time-out.

#include "DeviceFixture.h"
#include "core/device/service/Identity.h"
#include "core/device/service/ServiceProcedures.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace olmar;
using namespace olmartest;
using sim::Fault;

namespace {

// A unit on a direct line, as the service buttons are offered there.
struct Fixture : DeviceFixture {
    // Every test starts on a direct line: lostCarrierOnWrites and modemParametrization compare the
    // link with Link::Line afterwards, so this is the state a run is expected to leave in place
    // when it does not tear the connection down.
    Fixture() { connection.setLink(Link::Line); }

    // Maps the operation names used in the data rows to the procedure calls. ClearArchive and
    // ParamModem get only the connection, while the others also get the device whose service
    // fields they read and fill. An unknown name fails the running test through QFAIL, so a
    // mistyped data row cannot pass silently.
    void run(const QString &operation)
    {
        if (operation == "ReadSerialNumb")
            ReadSerialNumb(connection, device);
        else if (operation == "WriteSerialNumb")
            WriteSerialNumb(connection, device);
        else if (operation == "ReadNameDevice")
            ReadNameDevice(connection, device);
        else if (operation == "WriteNameDevice")
            WriteNameDevice(connection, device);
        else if (operation == "ClearSettigs")
            ClearSettigs(connection, device);
        else if (operation == "ClearArchive")
            ClearArchive(connection);
        else if (operation == "ParamModem")
            ParamModem(connection);
        else
            QFAIL("unknown operation");
    }

};

// The requests of a full reset, in order.
QStringList resetRequests()
{
    // Thirteen text and window requests come first, in the order of the blue captions in
    // fullReset. ESTATSENS follows them. The window starts are sent as 00:00:00 and the lengths as
    // 0 instead of being left empty.
    QStringList r{"GPRSapn=", "GPRSlogin=", "GPRSpass=", "ipaddress=", "FTPlogin=", "FTPpass=",
                  "GSMstart=00:00:00", "GSMlen=0", "GPRSstart=00:00:00", "GPRSlen=0",
                  "mobile1=", "mobile2=", "mobile3=", "ESTATSENS="};
    // The six mask requests must sit right after ESTATSENS. resetWithRefusedSensorState drops
    // every request starting with "Mask" to build its expected list, so a refused sensor state
    // must skip exactly these.
    for (int n = 1; n <= 6; ++n)
        r << QStringLiteral("Mask%1=0").arg(n);
    // BrInt1 to BrInt3 map in order to the X10, X15 and X11 speed lines checked in fullReset.
    // DefaultDev is the last request of the reset itself.
    r << "SELDEVICE=0" << "BrInt1=19200" << "BrInt2=19200" << "BrInt3=19200" << "DefaultDev=";
    return r;
}

} // namespace

// Each slot builds its own Fixture, so the simulated unit, the dialogs, the log and the clock
// start fresh for every data row.
class ServiceTest : public QObject {
    Q_OBJECT
private slots:
    // ---- identity -----------------------------------------------------------------------------

    void readsFillTheFieldOnly_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        // The stored serial "0012345" has leading zeros, so the field must receive it as text and
        // not as a number.
        QTest::newRow("serial with leading zeros") << "ReadSerialNumb" << "DEVSERIAL" << "0012345";
        QTest::newRow("name longer than the field takes") << "ReadNameDevice" << "DEVNAME" << "OLMAR7-LONGNAME";
    }
    void readsFillTheFieldOnly()
    {
        QFETCH(QString, operation);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        Fixture f;
        f.unit().set(key, stored);
        // The identity is preset so the caption check below proves that a plain read leaves the
        // identity and its caption alone.
        f.device.identity = {QStringLiteral("N"), QStringLiteral("1"), QStringLiteral("2")};
        f.run(operation);
        // A read sends only its own key. Unlike the writes, it sends no follow-up request for the
        // other field.
        QCOMPARE(f.requests(), QStringList{key});
        const QString field = key == "DEVSERIAL" ? f.device.service.serial : f.device.service.name;
        QCOMPARE(field, stored); // no CR LF, nothing cut
        QCOMPARE(f.device.identity.caption(), QStringLiteral("N № 1, версия 2"));
        // Reads never rebuild Panel4. Only a write with a known or successfully re-read
        // counterpart does, as the writes rows show.
        QCOMPARE(f.panel4, QStringLiteral("(untouched)"));
        QVERIFY(f.dialogs.shown.empty());
        QVERIFY(f.logLines().isEmpty());
        // The tabs are disabled while the request runs and unlocked again when it returns.
        QVERIFY(f.tabsDisabledDuring);
        QVERIFY(!f.connection.state().tabsLocked);
    }

    void failedReads_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        // This is true only for the NO CARRIER rows. There a lost carrier tears the connection
        // down and logs one red LostCarrier line, while a missing answer logs nothing and keeps
        // the connection.
        QTest::addColumn<bool>("tearsDown");
        const QString serial = QStringLiteral("Не удалось считать серийный номер!");
        const QString name = QStringLiteral("Не удалось считать наименование прибора!");
        QTest::newRow("serial, no answer") << "ReadSerialNumb" << "DEVSERIAL" << QByteArray() << serial << false;
        QTest::newRow("serial, lost carrier") << "ReadSerialNumb" << "DEVSERIAL" << QByteArray("NO CARRIER\r\n") << serial << true;
        QTest::newRow("name, no answer") << "ReadNameDevice" << "DEVNAME" << QByteArray() << name << false;
        QTest::newRow("name, lost carrier") << "ReadNameDevice" << "DEVNAME" << QByteArray("NO CARRIER\r\n") << name << true;
    }
    void failedReads()
    {
        QFETCH(QString, operation);
        QFETCH(QString, key);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        QFETCH(bool, tearsDown);
        Fixture f;
        // Both fields get old values first, so the checks at the end prove that a failed read
        // leaves the serial and the name as they were.
        f.device.service.serial = QStringLiteral("77");
        f.device.service.name = QStringLiteral("old");
        f.unit().scriptAnswer(key, answer);
        f.run(operation);
        // The expected strings pair the message with its dialog caption after " | ". Failed reads
        // use the caption "Считывание данных".
        QCOMPARE(f.shownTexts(), QStringList{message + QStringLiteral(" | Считывание данных")});
        QCOMPARE(f.tornDown(), tearsDown);
        QCOMPARE(f.logLines(), (tearsDown ? Lines{{LostCarrier, clRed}} : Lines{}));
        QCOMPARE(f.device.service.serial, QStringLiteral("77"));
        QCOMPARE(f.device.service.name, QStringLiteral("old"));
    }

    void closedPort_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("line");
        QTest::newRow("serial read, Cyrillic letters") << "ReadSerialNumb" << QString::fromUtf8("\u0421\u041e\u041c-порт закрыт!");
        QTest::newRow("serial write") << "WriteSerialNumb" << "COM-порт закрт";
        QTest::newRow("name read") << "ReadNameDevice" << "COM-порт закрыт!";
        QTest::newRow("name write") << "WriteNameDevice" << "COM-порт закрыт!";
    }
    void closedPort()
    {
        QFETCH(QString, operation);
        QFETCH(QString, line);
        Fixture f;
        f.connection.releasePort();
        // Valid values are set so the closed port is the only reason nothing goes out. With empty
        // fields the writes would be refused earlier with a dialog, as refusedBeforeSending shows,
        // but here no dialog may appear.
        f.device.service.serial = QStringLiteral("5");
        f.device.service.name = QStringLiteral("X");
        f.run(operation);
        // A closed port gives exactly one red log line, sends no bytes to the link and shows no
        // dialog, for reads and writes alike.
        QCOMPARE(f.logLines(), (Lines{{line, clRed}}));
        QVERIFY(f.link.received().isEmpty());
        QVERIFY(f.dialogs.shown.empty());
    }

    void writes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("knownName");
        QTest::addColumn<QString>("knownSerial");
        // The known name or serial decides the follow-up. If the other identity field is empty,
        // the write is followed by a read of it. This flag makes that read answer or stay silent.
        QTest::addColumn<bool>("followUpAnswers");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("panel4");
        QTest::addColumn<QString>("message");
        const QString serialDone = QStringLiteral("Серийный номер изменен! | Запись серийного номера");
        const QString nameDone = QStringLiteral("Наименование прибора изменено! | Запись наименования прибора");
        const QString untouched = QStringLiteral("(untouched)");
        // The name is already known, so only DEVSERIAL=007 goes out. Panel4 joins "OLMAR7", the
        // serial "007" with its zeros kept, and the version 2.15 set in the test body.
        QTest::newRow("serial with leading zeros, name known")
            << "WriteSerialNumb" << "007" << "OLMAR7" << "1" << true << QStringList{"DEVSERIAL=007"}
            << "OLMAR7 № 007, версия 2.15" << serialDone;
        // With no known name, DEVNAME is read after the write. The simulated unit's stored name
        // "OLMAR7" then fills Panel4.
        QTest::newRow("serial, name read after it")
            << "WriteSerialNumb" << "42" << "" << "" << true << QStringList{"DEVSERIAL=42", "DEVNAME"}
            << "OLMAR7 № 42, версия 2.15" << serialDone;
        // When the follow-up read gets no answer, the success message is still shown and the
        // identity still takes the sent serial, but Panel4 stays "(untouched)".
        QTest::newRow("serial, name read fails: no Panel4")
            << "WriteSerialNumb" << "42" << "" << "" << false << QStringList{"DEVSERIAL=42", "DEVNAME"}
            << untouched << serialDone;
        // The typed name "  UNIT 5 " is trimmed to "UNIT 5" before sending. The inner blank is
        // kept.
        QTest::newRow("name with blanks around it, serial known")
            << "WriteNameDevice" << "  UNIT 5 " << "" << "1234567" << true << QStringList{"DEVNAME=UNIT 5"}
            << "UNIT 5 № 1234567, версия 2.15" << nameDone;
        // The follow-up DEVSERIAL read returns the unit's stored serial 1234567, which goes into
        // Panel4.
        QTest::newRow("name, serial read after it")
            << "WriteNameDevice" << "UNIT" << "" << "" << true << QStringList{"DEVNAME=UNIT", "DEVSERIAL"}
            << "UNIT № 1234567, версия 2.15" << nameDone;
        QTest::newRow("name, serial read fails: no Panel4")
            << "WriteNameDevice" << "UNIT" << "" << "" << false << QStringList{"DEVNAME=UNIT", "DEVSERIAL"}
            << untouched << nameDone;
    }
    void writes()
    {
        QFETCH(QString, operation);
        QFETCH(QString, typed);
        QFETCH(QString, knownName);
        QFETCH(QString, knownSerial);
        QFETCH(bool, followUpAnswers);
        QFETCH(QStringList, requests);
        QFETCH(QString, panel4);
        QFETCH(QString, message);
        Fixture f;
        f.device.identity = {knownName, knownSerial, QStringLiteral("2.15")};
        const bool serial = operation == "WriteSerialNumb";
        (serial ? f.device.service.serial : f.device.service.name) = typed;
        if (!followUpAnswers)
            f.unit().failOn(serial ? "DEVNAME" : "DEVSERIAL", Fault::Silence);
        f.run(operation);
        QCOMPARE(f.requests(), requests);
        QCOMPARE(f.panel4, panel4);
        QCOMPARE(f.shownTexts(), QStringList{message});
        // The sent value is taken from the first request after its '='. For example, "DEVNAME=UNIT
        // 5" gives "UNIT 5", which both the unit and the identity must then hold.
        const QString sent = requests.first().section('=', 1);
        QCOMPARE(f.unit().value(serial ? "DEVSERIAL" : "DEVNAME"), sent);
        // The identity takes the sent value even in the rows whose follow-up read fails.
        QCOMPARE(serial ? f.device.identity.DeviceSerial : f.device.identity.DeviceName, sent);
        QVERIFY(f.logLines().isEmpty());
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString serial = QStringLiteral("Введён некорректный серийный номер прибора! | Запись серийного номера");
        const QString name = QStringLiteral("Введено некорректное наименование прибора! | Запись наименования прибора");
        // A serial must be non-empty digits: "12a" is refused. A name must not be empty or blank,
        // and a Cyrillic name or one with ü is refused too. Each refusal shows one dialog and
        // sends nothing.
        QTest::newRow("empty serial") << "WriteSerialNumb" << "" << serial;
        QTest::newRow("serial with a letter") << "WriteSerialNumb" << "12a" << serial;
        QTest::newRow("empty name") << "WriteNameDevice" << "" << name;
        QTest::newRow("name of blanks") << "WriteNameDevice" << "   " << name;
        QTest::newRow("Cyrillic name") << "WriteNameDevice" << "Прибор" << name;
        QTest::newRow("name with a Latin-1 letter") << "WriteNameDevice" << QString::fromUtf8("Gr\u00fcn") << name;
    }
    void refusedBeforeSending()
    {
        QFETCH(QString, operation);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Fixture f;
        // Both fields get the same typed text, so whichever write runs meets the bad value.
        f.device.service.serial = typed;
        f.device.service.name = typed;
        f.run(operation);
        QCOMPARE(f.shownTexts(), QStringList{message});
        QVERIFY(f.link.received().isEmpty());
        // The unit's stored name stays at its default "OLMAR7" and the identity name stays empty,
        // showing that nothing was sent or stored.
        QCOMPARE(f.unit().value("DEVNAME"), QStringLiteral("OLMAR7"));
        QVERIFY(f.device.identity.DeviceName.isEmpty());
    }

    void lostCarrierOnWrites_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("tearsDown");
        // On a lost carrier the two writes differ. The serial write tears down and leaves
        // Link::NotConnected, while the name write keeps Link::Line. Both show their failure
        // dialog and leave the caption and Panel4 as they were.
        QTest::newRow("serial write tears down")
            << "WriteSerialNumb" << "Не удалось изменить серийный номер! | Запись серийного номера" << true;
        QTest::newRow("name write leaves the connection")
            << "WriteNameDevice" << "Не удалось изменить наименование прибора! | Запись наименования прибора" << false;
    }
    void lostCarrierOnWrites()
    {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        QFETCH(bool, tearsDown);
        Fixture f;
        f.device.service.serial = QStringLiteral("5");
        f.device.service.name = QStringLiteral("NEW");
        // The preset identity lets the caption check prove that a failed write changes neither the
        // name nor the caption.
        f.device.identity = {QStringLiteral("OLD"), QStringLiteral("1"), QStringLiteral("2")};
        f.unit().scriptAnswer(operation == "WriteSerialNumb" ? "DEVSERIAL" : "DEVNAME", "NO CARRIER\r\n");
        f.run(operation);
        QCOMPARE(f.shownTexts(), QStringList{message});
        QCOMPARE(f.tornDown(), tearsDown);
        QCOMPARE(f.connection.state().link, tearsDown ? Link::NotConnected : Link::Line);
        QCOMPARE(f.device.identity.caption(), QStringLiteral("OLD № 1, версия 2"));
        QCOMPARE(f.panel4, QStringLiteral("(untouched)"));
    }

    // ---- reset ---------------------------------------------------------------------------------

    void declinedQuestionsDoNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("question");
        QTest::newRow("reset") << "ClearSettigs" << "Очистить настройки прибора ОЛМАР-7? | Настройки ОЛМАР-7";
        QTest::newRow("erase") << "ClearArchive" << "Удалить архив прибора ОЛМАР-7? | Удаление архива прибора ОЛМАР-7";
    }
    void declinedQuestionsDoNothing()
    {
        QFETCH(QString, operation);
        QFETCH(QString, question);
        Fixture f;
        // The answers are taken in order by the question dialogs. A single false declines the
        // confirmation that both the reset and the erase ask first.
        f.dialogs.answers = {false};
        f.run(operation);
        QCOMPARE(f.shownTexts(), QStringList{question});
        QCOMPARE(f.dialogs.shown.front().kind, QStringLiteral("question"));
        QVERIFY(f.link.received().isEmpty());
        QVERIFY(f.logLines().isEmpty());
        // Declining returns before the tabs are disabled, before any request and before any erase
        // reaches the unit.
        QVERIFY(!f.tabsDisabledDuring);
        QCOMPARE(f.unit().archiveErasures(), 0);
    }

    void fullReset()
    {
        Fixture f;
        // A single true accepts the reset question. No other dialog may follow, as the size check
        // at the end shows.
        f.dialogs.answers = {true};
        f.run("ClearSettigs");
        // After the reset requests comes "group_info", the full read that refreshes the tabs.
        QCOMPARE(f.requests(), resetRequests() << "group_info");

        // The log opens with a green start line. Then there is one blue "Очистка параметра" line
        // per cleared field, in request order (ipaddress is captioned "FTP адрес"), followed by
        // the sensor, mask, polling, speed and default-connector lines. It ends with the full
        // read's green start and blue end.
        Lines expected{{"Старт очищения настроек прибора ОЛМАР-7 ...", clGreen}};
        for (const char *caption : {"APN адрес", "APN логин", "APN пароль", "FTP адрес", "FTP логин", "FTP пароль",
                                    "Начало GSM окна", "Длина GSM окна (минуты)", "Начало GPRS окна",
                                    "Длина GPRS окна (минуты)", "Номер телефона 1", "Номер телефона 2",
                                    "Номер телефона 3"})
            expected.append({QStringLiteral("Очистка параметра [%1]").arg(QString::fromUtf8(caption)), clBlue});
        expected.append({"Установка нормального состояния датчиков - разомкнутое", clBlue});
        for (int n = 1; n <= 6; ++n)
            expected.append({QStringLiteral("Датчик%1: сброс реакции на срабатывание").arg(n), clBlue});
        expected.append({QStringLiteral("C") + QStringLiteral("брос опроса корректоров"), clBlue}); // Latin C
        for (const char *x : {"X10", "X15", "X11"})
            expected.append({QLatin1String(x) + QStringLiteral(" установка скорости опроса = 19200 бит/сек"), clBlue});
        expected.append({"Сброс разъема по умолчанию", clBlue});
        expected.append({"Считывание настроек...", clGreen});
        expected.append({"Считывание настроек завершено", clBlue});
        QCOMPARE(f.logLines(), expected);

        // The unit holds the reset values, and the tabs show them from the full read.
        QCOMPARE(f.unit().value("GPRSapn"), QString());
        QCOMPARE(f.unit().value("Mask1"), QStringLiteral("0"));
        QCOMPARE(f.unit().value("BrInt1"), QStringLiteral("19200"));
        QCOMPARE(f.unit().value("SELDEVICE"), QStringLiteral("0"));
        // Setting row 7 is the GSM window length in the settings checks. Its tab value reads "0"
        // after the reset.
        QCOMPARE(f.device.settings.value(0), QString());
        QCOMPARE(f.device.settings.value(7), QStringLiteral("0"));
        // A mask of 0 is shown as "Нет реакции" in the sensor table, and BrInt values appear as
        // 19200 in the corrector table.
        QCOMPARE(f.device.sensors.cell(3, 1), QStringLiteral("Нет реакции"));
        QCOMPARE(f.device.correctors.cell(4, 1), QStringLiteral("19200"));
        QVERIFY(f.device.FullReadOk);
        QVERIFY(f.tabsDisabledDuring);
        QVERIFY(!f.connection.state().tabsLocked);
        QVERIFY(f.dialogs.shown.size() == 1);
    }

    void resetWithRefusedSensorState()
    {
        Fixture f;
        f.dialogs.answers = {true};
        // A refused ESTATSENS logs a red error and skips the six mask requests. A silent BrInt2
        // logs a red speed error, but BrInt3 is still sent and its X11 line still logged, and the
        // full read still runs and closes the log.
        f.unit().failOn("ESTATSENS", Fault::Refuse);
        f.unit().failOn("BrInt2", Fault::Silence);
        f.run("ClearSettigs");
        QStringList expected = resetRequests();
        expected.erase(std::remove_if(expected.begin(), expected.end(),
                                      [](const QString &r) { return r.startsWith("Mask"); }),
                       expected.end());
        QCOMPARE(f.requests(), expected << "group_info");
        const Lines lines = f.logLines();
        QVERIFY(lines.contains({"Ошибка установки нормального состояния датчиков", clRed}));
        QVERIFY(lines.contains({"Ошибка установки скорости опроса", clRed}));
        QVERIFY(lines.contains({"X11 установка скорости опроса = 19200 бит/сек", clBlue}));
        QCOMPARE(lines.last(), (std::pair<QString, TColor>{"Считывание настроек завершено", clBlue}));
    }

    void resetOnClosedPortStillReadsBack()
    {
        Fixture f;
        // With the port released, the reset logs its start line and one red closed-port line. The
        // full read still runs, adds its own red line, and leaves FullReadOk false.
        f.connection.releasePort();
        f.dialogs.answers = {true};
        f.run("ClearSettigs");
        QCOMPARE(f.logLines(), (Lines{{"Старт очищения настроек прибора ОЛМАР-7 ...", clGreen},
                                      {"COM-порт закрыт!", clRed},
                                      {"COM-порт закрыт!", clRed}})); // the full read's own line
        QVERIFY(!f.device.FullReadOk);
    }

    // ---- archive erase -----------------------------------------------------------------------------

    void archiveErase_data()
    {
        QTest::addColumn<QByteArray>("script"); // "ok": the unit answers; else the scripted answer
        QTest::addColumn<qint64>("eraseMs");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("tearsDown");
        // The erase must be answered within 3 s: at 2500 ms it succeeds, at 5000 ms it is reported
        // as an error without teardown. The lost-carrier row scripts the answer itself, so its
        // erase time does not matter.
        QTest::newRow("answered within 3 s") << QByteArray("ok") << qint64(2500) << true << false;
        QTest::newRow("answered too late") << QByteArray("ok") << qint64(5000) << false << false;
        QTest::newRow("lost carrier") << QByteArray("NO CARRIER\r\n") << qint64(0) << false << true;
    }
    void archiveErase()
    {
        QFETCH(QByteArray, script);
        QFETCH(qint64, eraseMs);
        QFETCH(bool, ok);
        QFETCH(bool, tearsDown);
        Fixture f;
        f.dialogs.answers = {true};
        f.unit().setArchiveEraseMs(eraseMs);
        // "ok" is only a marker for the data rows. Any other value is scripted as the unit's
        // answer to ERASEARCH.
        if (script != "ok")
            f.unit().scriptAnswer("ERASEARCH", script);
        f.run("ClearArchive");
        const QString text = ok ? QStringLiteral("Архив прибора ОЛМАР-7 удален!")
                                : QStringLiteral("Ошибка удаления архива прибора ОЛМАР-7!");
        // The result line is blue on success and red on failure. A lost carrier adds the
        // LostCarrier line after it.
        Lines expected{{"Старт удаления архива прибора ОЛМАР-7 ...", clGreen}, {text, ok ? clBlue : clRed}};
        if (tearsDown)
            expected.append({LostCarrier, clRed});
        QCOMPARE(f.logLines(), expected);
        QCOMPARE(f.dialogs.shown.back().text, text);
        QCOMPARE(f.dialogs.shown.back().caption, QStringLiteral("Удаление архива прибора ОЛМАР-7"));
        QCOMPARE(f.tornDown(), tearsDown);
        // The erase sends only ERASEARCH, with no read afterwards, whatever the outcome.
        QCOMPARE(f.requests(), QStringList{"ERASEARCH"});
    }

    // ---- modem set-up ------------------------------------------------------------------------------

    void modemParametrization_data()
    {
        QTest::addColumn<bool>("ends");
        QTest::addColumn<qint64>("stepMs");
        QTest::addColumn<bool>("ok");
        // With the end marker and 6.7 s per progress step, six steps come to 40.2 s, inside the 40
        // to 41 s window checked below. Without the marker the procedure gives up after more than
        // 50 s, checked as (50 s, 52 s].
        QTest::newRow("progress for 40 s, then the end marker") << true << qint64(6700) << true;
        QTest::newRow("no end marker after 50 s") << false << qint64(9000) << false;
    }
    void modemParametrization()
    {
        QFETCH(bool, ends);
        QFETCH(qint64, stepMs);
        QFETCH(bool, ok);
        Fixture f;
        f.unit().setModemParametrizationEnds(ends);
        f.unit().setProcedureStepMs(stepMs);
        // Events are handled while the unit works: a timer posted before the start fires
        // long before the end.
        qint64 firedAt = -1;
        const qint64 start = qint64(f.clock.tickMs());
        QTimer::singleShot(0, [&] { firedAt = qint64(f.clock.tickMs()) - start; });
        f.run("ParamModem");
        const qint64 took = qint64(f.clock.tickMs()) - start;
        // firedAt stays -1 if the queued timer never ran, so this also fails when no events are
        // handled during the set-up.
        QVERIFY(firedAt >= 0 && firedAt < 1000);
        // The elapsed virtual time is printed on failure to show how far it missed the window.
        QVERIFY2(ok ? took >= 40000 && took < 41000 : took > 50000 && took <= 52000, qPrintable(QString::number(took)));

        const Lines lines = f.logLines();
        QCOMPARE(lines.first(), (std::pair<QString, TColor>{"Старт параметризации модема...", clGreen}));
        // The second line is the unit's own progress text, logged in blue like the other progress
        // lines such as "Profile saved".
        QCOMPARE(lines.at(1), (std::pair<QString, TColor>{"[START MODEM PARAMETRIZATION]", clBlue}));
        QVERIFY(lines.contains({"Profile saved", clBlue}));
        const QString text = ok ? QStringLiteral("Модем параметризован!") : QStringLiteral("Ошибка парметризации!");
        QCOMPARE(lines.last(), (std::pair<QString, TColor>{text, ok ? clGreen : clRed}));
        // Success and time-out alike end with one dialog captioned "Считывание данных", and the
        // link stays on the line afterwards.
        QCOMPARE(f.shownTexts(), QStringList{text + QStringLiteral(" | Считывание данных")});
        QCOMPARE(f.connection.state().link, Link::Line);
        QVERIFY(f.tabsDisabledDuring);
    }
};

QTEST_MAIN(ServiceTest)
#include "service_test.moc"
