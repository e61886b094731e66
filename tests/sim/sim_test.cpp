// The simulated unit and modem, driven through SimLink with hand-kept time.

#include "SimLink.h"

#include <QtTest>

using olmar::sim::Fault;
using olmar::sim::SimLink;
using olmar::sim::SimModem;
using olmar::sim::SimUnit;

namespace {

// A link with its own time: ask() sends at the current time and returns what has arrived
// after waiting.
struct Bench {
    explicit Bench(SimLink::Kind kind = SimLink::Kind::Direct) : link(kind) {}

    QByteArray ask(const QByteArray &bytes, qint64 waitMs = 1000)
    {
        link.receive(bytes, now);
        return wait(waitMs);
    }
    QByteArray wait(qint64 ms)
    {
        now += ms;
        return link.takeArrived(now);
    }

    SimLink link;
    qint64 now = 0;
};

// A modem link with echo off and the call up.
std::unique_ptr<Bench> dialled()
{
    auto b = std::make_unique<Bench>(SimLink::Kind::Modem);
    b->ask("ATE0\r\n");
    const QByteArray connect = b->ask("ATD89161234567\r\n", 3000);
    if (connect != "\r\nCONNECT 9600\r\n")
        qWarning() << "dial answered" << connect;
    return b;
}

QList<QByteArray> linesOf(const QByteArray &answer)
{
    QList<QByteArray> lines = answer.split('\n');
    lines.removeLast(); // what follows the last LF
    return lines;
}

} // namespace

class SimTest : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void clockRunsFromTheTimestamp();
    void headerCarriesEveryCaption();
    void groupInfoCarriesEveryKeyOnce();
    void longProceduresReportProgress_data();
    void longProceduresReportProgress();
    void exitBehindModemHangsUpWithoutNoCarrier();
    void registrationQuery_data();
    void registrationQuery();
    void dialOutcomes_data();
    void dialOutcomes();
    void escapeAndHangUp();
    void answerArrivesAtLineSpeed();
    void faults_data();
    void faults();
    void faultsAreUsedUp();
    void hangUpFaultDropsTheCall();
};

void SimTest::answers_data()
{
    QTest::addColumn<QByteArrayList>("requests");
    QTest::addColumn<QByteArray>("lastAnswer");

    QTest::newRow("query") << QByteArrayList{"DEVNAME\r\n"} << QByteArray("OLMAR7\r\nOK\r\n");
    QTest::newRow("empty value") << QByteArrayList{"NAME_CORRECTOR3\r\n"} << QByteArray("\r\nOK\r\n");
    QTest::newRow("write") << QByteArrayList{"GPRSapn=abc\r\n"} << QByteArray("OK\r\n");
    QTest::newRow("write then query")
        << QByteArrayList{"GPRSapn=abc\r\n", "GPRSapn\r\n"} << QByteArray("abc\r\nOK\r\n");
    QTest::newRow("phone cleared")
        << QByteArrayList{"mobile2=\r\n", "mobile2\r\n"} << QByteArray("\r\nOK\r\n");
    QTest::newRow("byte values kept")
        << QByteArrayList{"DEVNAME=\xC0\xE1\r\n", "DEVNAME\r\n"} << QByteArray("\xC0\xE1\r\nOK\r\n");
    QTest::newRow("reset alarm levels")
        << QByteArrayList{"ESTATSENS=63\r\n", "ESTATSENS=\r\n", "ESTATSENS\r\n"} << QByteArray("0\r\nOK\r\n");
    QTest::newRow("read-only key") << QByteArrayList{"BATTERY=4.1\r\n"} << QByteArray("ERROR\r\n");
    QTest::newRow("unknown request") << QByteArrayList{"hello\r\n"} << QByteArray("ERROR\r\n");
    QTest::newRow("key case matters") << QByteArrayList{"devname\r\n"} << QByteArray("ERROR\r\n");
    QTest::newRow("archive erase") << QByteArrayList{"ERASEARCH\r\n"} << QByteArray("OK\r\n");
    QTest::newRow("corrector polling off") << QByteArrayList{"SELDEVICE=0\r\n"} << QByteArray("OK\r\n");
    QTest::newRow("default connector") << QByteArrayList{"DefaultDev=\r\n"} << QByteArray("OK\r\n");
    QTest::newRow("bad clock") << QByteArrayList{"date=31.02.2021 10:00:00\r\n"} << QByteArray("ERROR\r\n");
    QTest::newRow("exit on a direct line") << QByteArrayList{"exit\r\n"} << QByteArray("End service mode\r\n");
    QTest::newRow("empty line unanswered") << QByteArrayList{"\r\n"} << QByteArray();
}

void SimTest::answers()
{
    QFETCH(QByteArrayList, requests);
    QFETCH(QByteArray, lastAnswer);
    Bench b;
    QByteArray answer;
    for (const QByteArray &r : requests)
        answer = b.ask(r);
    QCOMPARE(answer, lastAnswer);
}

void SimTest::clockRunsFromTheTimestamp()
{
    Bench b;
    QCOMPARE(b.ask("date\r\n", 61'000), QByteArray("01.03.2021 12:00:00\r\nOK\r\n"));
    QCOMPARE(b.ask("date\r\n"), QByteArray("01.03.2021 12:01:01\r\nOK\r\n"));
    QCOMPARE(b.ask("date=31.12.2025 23:59:59\r\n", 3000), QByteArray("OK\r\n"));
    QCOMPARE(b.ask("date\r\n"), QByteArray("01.01.2026 00:00:01\r\nOK\r\n"));
}

void SimTest::headerCarriesEveryCaption()
{
    Bench b;
    const QByteArray answer = b.ask("header\r\n", 2000);
    QVERIFY(answer.size() > 300);
    QVERIFY(answer.endsWith("\r\n"));
    const QList<QByteArray> lines = linesOf(answer);
    QVERIFY(lines.last().startsWith("Sensor06: ")); // nothing follows the marker line

    const QStringList &captions = SimUnit::headerCaptions();
    QCOMPARE(captions.size(), 18);
    const QStringList expected = {"APN\tinternet.mts.ru", "Mobile 2\t\t89031112233",
                                  "Readout date and time\t01.03.2021 12:00:00",
                                  "Device name\tOLMAR7", "Mobile numbers counter\t3"};
    for (const QString &line : expected)
        QVERIFY2(answer.contains(line.toLatin1() + "\r\n"), qPrintable(line));
    // Every caption line carries its own caption and no other.
    for (int c = 0; c < captions.size(); ++c) {
        const QByteArray &line = lines[c];
        QVERIFY2(line.startsWith(captions[c].toLatin1() + '\t'), line.constData());
        for (const QString &other : captions)
            QVERIFY2(other == captions[c] || !QString::fromLatin1(line).contains(other, Qt::CaseInsensitive),
                     line.constData());
    }
}

void SimTest::groupInfoCarriesEveryKeyOnce()
{
    Bench b;
    b.link.unit().set("register", "5");
    const QByteArray answer = b.ask("group_info\r\n", 2000);
    QVERIFY(answer.size() > 500);
    QVERIFY(answer.endsWith("[END GROUP_INFO]\r\n"));

    const QStringList &keys = SimUnit::deviceKeys();
    QCOMPARE(keys.size(), 45);
    const QList<QByteArray> lines = linesOf(answer);
    QCOMPARE(lines.size(), 46);
    for (int i = 0; i < keys.size(); ++i) {
        const QString line = QString::fromLatin1(lines[i]);
        const QString value = keys[i] == "date" ? "01.03.2021 12:00:00" : b.link.unit().value(keys[i]);
        QCOMPARE(line, keys[i] + '\t' + value + '\r');
        // The configurator applies every key a line contains; the default data holds no
        // surprise matches.
        for (const QString &other : keys)
            QVERIFY2(other == keys[i] || !line.contains(other, Qt::CaseInsensitive), qPrintable(line));
    }
    QVERIFY(answer.contains("register\t5\r\n"));
}

void SimTest::longProceduresReportProgress_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QByteArrayList>("expectedLines");

    QTest::newRow("corrector detection")
        << QByteArray("CORRECTOR_DETECT\r\n") << QByteArray("[STOP CORRECTOR DETECT]\r\n")
        << QByteArrayList{"X10: EK270, s/n 12345678, ver 2.31\r", "X15: TC220, s/n 87654321, ver 1.05\r",
                          "X11: ---\r"};
    QTest::newRow("modem parametrization")
        << QByteArray("mdmprm\r\n") << QByteArray("[STOP VOLTAGE CALIBRATION]\r\n")
        << QByteArrayList{"Voltage calibration: 3.62 V\r"};
}

void SimTest::longProceduresReportProgress()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, marker);
    QFETCH(QByteArrayList, expectedLines);
    Bench b;
    QByteArray answer = b.ask(request, 1500);
    QVERIFY(!answer.isEmpty());
    QVERIFY(!answer.contains(marker));
    answer += b.wait(10'000);
    QVERIFY(answer.endsWith(marker));
    const QList<QByteArray> lines = linesOf(answer);
    if (request.startsWith("CORRECTOR_DETECT")) // connectors are the second to fourth lines
        QCOMPARE(lines.mid(1, 3), expectedLines);
    for (const QByteArray &line : expectedLines)
        QVERIFY(lines.contains(line));
}

void SimTest::exitBehindModemHangsUpWithoutNoCarrier()
{
    auto b = dialled();
    QCOMPARE(b->ask("exit\r\n"), QByteArray("\r\n+++"));
    QCOMPARE(b->link.modem().state(), SimModem::State::Command);
    // The unit is out of reach: a request now meets the modem, which ignores what is not AT.
    QCOMPARE(b->ask("DEVNAME\r\n", 3000), QByteArray());
    QCOMPARE(b->ask("AT\r\n"), QByteArray("\r\nOK\r\n"));
    QCOMPARE(b->link.requests().filter("DEVNAME"), QStringList());
}

void SimTest::registrationQuery_data()
{
    QTest::addColumn<int>("stat");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("home network") << 1 << 0 << QByteArray("+CREG: 0,1");
    QTest::newRow("searching") << 2 << 0 << QByteArray("+CREG: 0,2");
    QTest::newRow("roaming") << 5 << 0 << QByteArray("+CREG: 0,5");
    QTest::newRow("reports switched on") << 1 << 1 << QByteArray("+CREG: 1,1");
}

void SimTest::registrationQuery()
{
    QFETCH(int, stat);
    QFETCH(int, mode);
    QFETCH(QByteArray, expected);
    Bench b(SimLink::Kind::Modem);
    b.link.modem().setRegistration(stat, mode);
    // The modem echoes until "ATE0"; the whole answer is in within the configurator's 700 ms.
    QCOMPARE(b.ask("AT+CREG?\r\n", 700), "AT+CREG?\r\n\r\n" + expected + "\r\n\r\nOK\r\n");
    // The LF after "ATE0" comes when the echo is already off.
    QCOMPARE(b.ask("ATE0\r\n"), QByteArray("ATE0\r\r\nOK\r\n"));
    QCOMPARE(b.ask("AT+CREG?\r\n"), "\r\n" + expected + "\r\n\r\nOK\r\n");
}

void SimTest::dialOutcomes_data()
{
    QTest::addColumn<SimModem::Dial>("outcome");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("unitReached");
    QTest::newRow("connect") << SimModem::Dial::Connect << QByteArray("\r\nCONNECT 9600\r\n") << true;
    QTest::newRow("connect without LF") << SimModem::Dial::ConnectNoLf << QByteArray("\r\nCONNECT 9600") << true;
    QTest::newRow("busy") << SimModem::Dial::Busy << QByteArray("\r\nBUSY\r\n") << false;
    QTest::newRow("no answer") << SimModem::Dial::NoAnswer << QByteArray("\r\nNO ANSWER\r\n") << false;
    QTest::newRow("no carrier") << SimModem::Dial::NoCarrier << QByteArray("\r\nNO CARRIER\r\n") << false;
    QTest::newRow("never") << SimModem::Dial::Never << QByteArray() << false;
}

void SimTest::dialOutcomes()
{
    QFETCH(SimModem::Dial, outcome);
    QFETCH(QByteArray, answer);
    QFETCH(bool, unitReached);
    Bench b(SimLink::Kind::Modem);
    b.link.modem().setDial(outcome, 8000);
    b.ask("ATE0\r\n");
    QCOMPARE(b.ask("ATD89161234567\r\n", 7900), QByteArray());
    QCOMPARE(b.wait(40'000), answer);
    QCOMPARE(b.link.requests().last(), QString("ATD89161234567"));
    QCOMPARE(b.ask("DEVNAME\r\n").contains("OLMAR7"), unitReached);
}

void SimTest::escapeAndHangUp()
{
    auto b = dialled();
    QCOMPARE(b->ask("+++"), QByteArray("\r\nOK\r\n"));
    QCOMPARE(b->ask("ATH\r\n"), QByteArray("\r\nOK\r\n"));
    QCOMPARE(b->link.modem().state(), SimModem::State::Command);
    // Pluses that are no escape reach the unit; the escape itself does not.
    auto c = dialled();
    QCOMPARE(c->ask("DEV++NAME\r\n"), QByteArray("ERROR\r\n"));
    QCOMPARE(c->link.requests().last(), QString("DEV++NAME"));
    c->ask("+++");
    QCOMPARE(c->link.requests().last(), QString("+++"));
    QCOMPARE(c->ask("ATO\r\n"), QByteArray("\r\nCONNECT 9600\r\n"));
    QCOMPARE(c->ask("DEVNAME\r\n"), QByteArray("OLMAR7\r\nOK\r\n"));
}

void SimTest::answerArrivesAtLineSpeed()
{
    // 3 request bytes end at 3.125 ms, the answer is ready 50 ms later and its 150 bytes
    // take 156.25 ms at 9600 baud: the last one arrives at 209.375 ms.
    SimLink link;
    link.unit().scriptAnswer("x", QByteArray(150, 'a'));
    link.receive("x\r\n", 0);
    QCOMPARE(link.nextArrivalMs(), qint64(2)); // the first request byte reaches the unit
    QCOMPARE(link.takeArrived(53), QByteArray());
    QCOMPARE(link.nextArrivalMs(), qint64(54)); // the answer is ready and goes on the line
    QCOMPARE(link.takeArrived(54), QByteArray());
    QCOMPARE(link.nextArrivalMs(), qint64(55));
    QCOMPARE(link.takeArrived(55).size(), 1);
    QCOMPARE(link.takeArrived(209, 100).size(), 100); // a bounded take leaves the rest
    QCOMPARE(link.takeArrived(209).size(), 48);
    QCOMPARE(link.nextArrivalMs(), qint64(210));
    QCOMPARE(link.takeArrived(210).size(), 1);
    QCOMPARE(link.nextArrivalMs(), qint64(-1));
}

void SimTest::faults_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QByteArray>("byOneSecond");
    QTest::addColumn<QByteArray>("byTenSeconds"); // all that has arrived by then
    QTest::addColumn<QString>("storedName");

    const QByteArray answer = "OLMAR7\r\nOK\r\n";
    QTest::newRow("silence") << QByteArray("DEVNAME\r\n") << Fault::Silence << QByteArray() << QByteArray() << "OLMAR7";
    QTest::newRow("late") << QByteArray("DEVNAME\r\n") << Fault::Late << QByteArray() << answer << "OLMAR7";
    QTest::newRow("split") << QByteArray("DEVNAME\r\n") << Fault::Split << QByteArray("OLMAR7\r\n") << answer
                           << "OLMAR7";
    const QByteArray garbage = QByteArray("\x00\xC0\xFF\x7F#\xA5", 6) + answer;
    QTest::newRow("garbage") << QByteArray("DEVNAME\r\n") << Fault::Garbage << garbage << garbage << "OLMAR7";
    QTest::newRow("refused write") << QByteArray("DEVNAME=X\r\n") << Fault::Refuse << QByteArray("ERROR\r\n")
                                   << QByteArray("ERROR\r\n") << "OLMAR7";
    QTest::newRow("silent write not stored") << QByteArray("DEVNAME=X\r\n") << Fault::Silence << QByteArray()
                                             << QByteArray() << "OLMAR7";
    QTest::newRow("late write stored") << QByteArray("DEVNAME=X\r\n") << Fault::Late << QByteArray()
                                       << QByteArray("OK\r\n") << "X";
}

void SimTest::faults()
{
    QFETCH(QByteArray, request);
    QFETCH(Fault, fault);
    QFETCH(QByteArray, byOneSecond);
    QFETCH(QByteArray, byTenSeconds);
    QFETCH(QString, storedName);
    Bench b;
    b.link.unit().setSplit(8, 2000);
    b.link.unit().failOn("DEVNAME", fault);
    QCOMPARE(b.ask(request), byOneSecond);
    QCOMPARE(byOneSecond + b.wait(9000), byTenSeconds);
    QCOMPARE(b.link.unit().value("DEVNAME"), storedName);
    QCOMPARE(b.ask("DEVSERIAL\r\n"), QByteArray("1234567\r\nOK\r\n")); // other keys unaffected
}

void SimTest::faultsAreUsedUp()
{
    Bench b;
    b.link.unit().failOn("*", Fault::Silence);
    b.link.unit().scriptAnswer("register", "abc\r\nok\r\n", 1);
    QCOMPARE(b.ask("register\r\n"), QByteArray("abc\r\nok\r\n"));
    QCOMPARE(b.ask("register\r\n"), QByteArray()); // the script is used up, "*" applies
    QCOMPARE(b.ask("DEVNAME\r\n"), QByteArray());
    b.link.unit().clearFaults();
    QCOMPARE(b.ask("register\r\n"), QByteArray("0\r\nOK\r\n"));

    b.link.unit().failOn("ESTATSENS", Fault::Vanish, 1);
    b.ask("ESTATSENS\r\n");
    QVERIFY(b.link.vanished());
    QCOMPARE(b.ask("DEVNAME\r\n"), QByteArray());
}

void SimTest::hangUpFaultDropsTheCall()
{
    auto b = dialled();
    b->link.unit().failOn("Mask2", Fault::HangUp);
    QCOMPARE(b->ask("Mask1\r\n"), QByteArray("1\r\nOK\r\n"));
    QCOMPARE(b->ask("Mask2\r\n", 5000), QByteArray("\r\nNO CARRIER\r\n"));
    QCOMPARE(b->link.modem().state(), SimModem::State::Command);
    QCOMPARE(b->ask("AT\r\n"), QByteArray("\r\nOK\r\n"));

    // On a direct line there is no call to drop: the request goes unanswered.
    Bench direct;
    direct.link.unit().failOn("Mask2", Fault::HangUp);
    QCOMPARE(direct.ask("Mask2\r\n", 5000), QByteArray());
}

QTEST_GUILESS_MAIN(SimTest)
#include "sim_test.moc"
