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
    // Defaults to a direct line to the unit; dialled() builds the modem kind, where requests first
    // meet the simulated modem.
    explicit Bench(SimLink::Kind kind = SimLink::Kind::Direct) : link(kind) {}

    // Hands the bytes to the link at the current bench time, then advances the clock by waitMs and
    // collects what has arrived. An answer slower than waitMs stays in the link for a later wait()
    // or ask(). With the default of 1000 ms, two asks in a row leave now at 2000.
    QByteArray ask(const QByteArray &bytes, qint64 waitMs = 1000)
    {
        link.receive(bytes, now);
        return wait(waitMs);
    }
    QByteArray wait(qint64 ms)
    {
        // The clock is advanced before the take, so takeArrived() sees every byte due up to and
        // including the new time, and bench time only moves forward.
        now += ms;
        return link.takeArrived(now);
    }

    SimLink link;
    // Bench time in milliseconds. The unit's clock is tied to it: a date query handled near time 0
    // reads 01.03.2021 12:00:00.
    qint64 now = 0;
};

// A modem link with echo off and the call up.
std::unique_ptr<Bench> dialled()
{
    // Echo is switched off first, so every later answer holds only what the modem or unit sends
    // back, without the request repeated.
    auto b = std::make_unique<Bench>(SimLink::Kind::Modem);
    b->ask("ATE0\r\n");
    // Dialling is given 3 s, more than the default wait, so the CONNECT line is in before the
    // first request to the unit.
    const QByteArray connect = b->ask("ATD89161234567\r\n", 3000);
    // A wrong dial answer only warns. A test that needs the call then fails at its own
    // comparisons, where the cause is visible.
    if (connect != "\r\nCONNECT 9600\r\n")
        qWarning() << "dial answered" << connect;
    return b;
}

QList<QByteArray> linesOf(const QByteArray &answer)
{
    // Each line keeps its CR, because only LF splits. That is why expected lines in these tests
    // end in '\r'.
    QList<QByteArray> lines = answer.split('\n');
    lines.removeLast(); // what follows the last LF
    return lines;
}

} // namespace

// QtTest runs the private slots in declaration order. Each slot ending in _data supplies the rows
// for the slot of the same name without that suffix.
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
    void writeThenReadBack_data();
    void writeThenReadBack();
    void resetSeries_data();
    void resetSeries();
    void correctorDetectionScripted_data();
    void correctorDetectionScripted();
    void modemParametrizationEnd_data();
    void modemParametrizationEnd();
    void archiveEraseTakesItsTime();
    void faultsOnWritesAndProcedures_data();
    void faultsOnWritesAndProcedures();
};

void SimTest::answers_data()
{
    // Only the answer to the last request is checked. Earlier requests in a row only set up the
    // state that request reads.
    QTest::addColumn<QByteArrayList>("requests");
    QTest::addColumn<QByteArray>("lastAnswer");

    QTest::newRow("query") << QByteArrayList{"DEVNAME\r\n"} << QByteArray("OLMAR7\r\nOK\r\n");
    // A key with an empty stored value is answered by a bare CRLF before OK.
    QTest::newRow("empty value") << QByteArrayList{"NAME_CORRECTOR3\r\n"} << QByteArray("\r\nOK\r\n");
    QTest::newRow("write") << QByteArrayList{"GPRSapn=abc\r\n"} << QByteArray("OK\r\n");
    QTest::newRow("write then query")
        << QByteArrayList{"GPRSapn=abc\r\n", "GPRSapn\r\n"} << QByteArray("abc\r\nOK\r\n");
    QTest::newRow("phone cleared")
        << QByteArrayList{"mobile2=\r\n", "mobile2\r\n"} << QByteArray("\r\nOK\r\n");
    // Bytes above 127 in a written value come back unchanged on a query.
    QTest::newRow("byte values kept")
        << QByteArrayList{"DEVNAME=\xC0\xE1\r\n", "DEVNAME\r\n"} << QByteArray("\xC0\xE1\r\nOK\r\n");
    // Writing an empty alarm level resets the stored value to 0, not to an empty string.
    QTest::newRow("reset alarm levels")
        << QByteArrayList{"ESTATSENS=63\r\n", "ESTATSENS=\r\n", "ESTATSENS\r\n"} << QByteArray("0\r\nOK\r\n");
    QTest::newRow("read-only key") << QByteArrayList{"BATTERY=4.1\r\n"} << QByteArray("ERROR\r\n");
    QTest::newRow("unknown request") << QByteArrayList{"hello\r\n"} << QByteArray("ERROR\r\n");
    // Keys are matched with their case: the lower-case form of a known key is an unknown request.
    QTest::newRow("key case matters") << QByteArrayList{"devname\r\n"} << QByteArray("ERROR\r\n");
    QTest::newRow("archive erase") << QByteArrayList{"ERASEARCH\r\n"} << QByteArray("OK\r\n");
    QTest::newRow("corrector polling off") << QByteArrayList{"SELDEVICE=0\r\n"} << QByteArray("OK\r\n");
    QTest::newRow("default connector") << QByteArrayList{"DefaultDev=\r\n"} << QByteArray("OK\r\n");
    QTest::newRow("bad clock") << QByteArrayList{"date=31.02.2021 10:00:00\r\n"} << QByteArray("ERROR\r\n");
    // On a direct line, exit is answered with text. Behind a modem, the answer is the escape
    // sequence instead (see exitBehindModemHangsUpWithoutNoCarrier).
    QTest::newRow("exit on a direct line") << QByteArrayList{"exit\r\n"} << QByteArray("End service mode\r\n");
    // A bare CRLF gets no answer at all, not even ERROR.
    QTest::newRow("empty line unanswered") << QByteArrayList{"\r\n"} << QByteArray();
}

void SimTest::answers()
{
    QFETCH(QByteArrayList, requests);
    QFETCH(QByteArray, lastAnswer);
    Bench b;
    QByteArray answer;
    // Each ask waits its default second, which is enough for these short answers to arrive before
    // the next request is sent.
    for (const QByteArray &r : requests)
        answer = b.ask(r);
    QCOMPARE(answer, lastAnswer);
}

void SimTest::clockRunsFromTheTimestamp()
{
    Bench b;
    // The first answer reflects the time the request was handled, not the 61 s waited afterwards.
    // The second query, sent at 61 s, therefore reads 61 s later.
    QCOMPARE(b.ask("date\r\n", 61'000), QByteArray("01.03.2021 12:00:00\r\nOK\r\n"));
    QCOMPARE(b.ask("date\r\n"), QByteArray("01.03.2021 12:01:01\r\nOK\r\n"));
    // The 3 s wait lets the write take effect before the next query.
    QCOMPARE(b.ask("date=31.12.2025 23:59:59\r\n", 3000), QByteArray("OK\r\n"));
    // The set clock keeps running and rolls over the day, the month and the year.
    QCOMPARE(b.ask("date\r\n"), QByteArray("01.01.2026 00:00:01\r\nOK\r\n"));
}

void SimTest::headerCarriesEveryCaption()
{
    Bench b;
    const QByteArray answer = b.ask("header\r\n", 2000);
    // The size bound is a rough check that the full header arrived within the 2 s wait.
    QVERIFY(answer.size() > 300);
    QVERIFY(answer.endsWith("\r\n"));
    const QList<QByteArray> lines = linesOf(answer);
    // linesOf drops the empty tail after the last LF, so the last element is the final sensor
    // line, with nothing after it.
    QVERIFY(lines.last().startsWith("Sensor06: ")); // nothing follows the marker line

    const QStringList &captions = SimUnit::headerCaptions();
    // There are 18 captions, and they are compared positionally with the first 18 lines of the
    // answer.
    QCOMPARE(captions.size(), 18);
    // Caption and value are separated by a tab. The mobile number lines carry two tabs.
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
    // A non-default value for register, so the final check proves the answer is built from stored
    // values at request time.
    b.link.unit().set("register", "5");
    const QByteArray answer = b.ask("group_info\r\n", 2000);
    QVERIFY(answer.size() > 500);
    QVERIFY(answer.endsWith("[END GROUP_INFO]\r\n"));

    const QStringList &keys = SimUnit::deviceKeys();
    // Expecting 46 lines means 45 key lines followed by the END GROUP_INFO marker.
    QCOMPARE(keys.size(), 45);
    const QList<QByteArray> lines = linesOf(answer);
    QCOMPARE(lines.size(), 46);
    for (int i = 0; i < keys.size(); ++i) {
        const QString line = QString::fromLatin1(lines[i]);
        // The date line shows the running clock at handling time, not a stored value. It is
        // handled near time 0 here, so it reads the starting timestamp.
        const QString value = keys[i] == "date" ? "01.03.2021 12:00:00" : b.link.unit().value(keys[i]);
        // Each line must be exactly key, tab, value and the CR that linesOf leaves behind.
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
    // After 1.5 s some progress has arrived, but the procedure is still running, so the stop
    // marker must be absent.
    QByteArray answer = b.ask(request, 1500);
    QVERIFY(!answer.isEmpty());
    QVERIFY(!answer.contains(marker));
    // Ten more seconds give the procedure time to finish and send its marker as the last line.
    answer += b.wait(10'000);
    QVERIFY(answer.endsWith(marker));
    const QList<QByteArray> lines = linesOf(answer);
    // Detection puts one line before the connector descriptions, so their order is checked in
    // elements 1 to 3. Parametrization only needs its line somewhere in the answer.
    if (request.startsWith("CORRECTOR_DETECT")) // connectors are the second to fourth lines
        QCOMPARE(lines.mid(1, 3), expectedLines);
    for (const QByteArray &line : expectedLines)
        QVERIFY(lines.contains(line));
}

void SimTest::exitBehindModemHangsUpWithoutNoCarrier()
{
    auto b = dialled();
    // The unit answers exit behind a modem with CRLF and +++. This escapes the modem to command
    // mode, and no NO CARRIER line follows.
    QCOMPARE(b->ask("exit\r\n"), QByteArray("\r\n+++"));
    QCOMPARE(b->link.modem().state(), SimModem::State::Command);
    // The unit is out of reach: a request now meets the modem, which ignores what is not AT.
    QCOMPARE(b->ask("DEVNAME\r\n", 3000), QByteArray());
    QCOMPARE(b->ask("AT\r\n"), QByteArray("\r\nOK\r\n"));
    // The request log holds no DEVNAME entry after the escape.
    QCOMPARE(b->link.requests().filter("DEVNAME"), QStringList());
}

void SimTest::registrationQuery_data()
{
    QTest::addColumn<int>("stat");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("expected");
    // stat is the second number in the +CREG reply, and mode is the first.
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
    // outcome is a SimModem::Dial value, passed to setDial() along with a delay of 8000 ms.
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
    // The dial request is sent at 1000 ms and the clock stops at 8900 ms, before the outcome
    // arrives 8 s after dialling. So nothing has arrived yet.
    QCOMPARE(b.ask("ATD89161234567\r\n", 7900), QByteArray());
    // Forty more seconds collect the outcome. For Never, nothing arrives even then.
    QCOMPARE(b.wait(40'000), answer);
    // The dial command is logged whatever the outcome.
    QCOMPARE(b.link.requests().last(), QString("ATD89161234567"));
    // Only a connected call reaches the unit, including a CONNECT without its closing LF.
    QCOMPARE(b.ask("DEVNAME\r\n").contains("OLMAR7"), unitReached);
}

void SimTest::escapeAndHangUp()
{
    auto b = dialled();
    // A bare +++ without CRLF is taken as the escape, and the modem answers it in command mode.
    QCOMPARE(b->ask("+++"), QByteArray("\r\nOK\r\n"));
    QCOMPARE(b->ask("ATH\r\n"), QByteArray("\r\nOK\r\n"));
    // After ATH the modem stays in command mode, so later lines go to it rather than the unit.
    QCOMPARE(b->link.modem().state(), SimModem::State::Command);
    // Pluses that are no escape reach the unit; the escape itself does not.
    auto c = dialled();
    // Pluses inside a line do not escape: the line goes to the unit, which rejects it as unknown.
    QCOMPARE(c->ask("DEV++NAME\r\n"), QByteArray("ERROR\r\n"));
    QCOMPARE(c->link.requests().last(), QString("DEV++NAME"));
    c->ask("+++");
    // The escape is recorded in the request log.
    QCOMPARE(c->link.requests().last(), QString("+++"));
    // ATO returns to the call with a fresh CONNECT, and the unit answers again.
    QCOMPARE(c->ask("ATO\r\n"), QByteArray("\r\nCONNECT 9600\r\n"));
    QCOMPARE(c->ask("DEVNAME\r\n"), QByteArray("OLMAR7\r\nOK\r\n"));
}

void SimTest::answerArrivesAtLineSpeed()
{
    // 3 request bytes end at 3.125 ms, the answer is ready 50 ms later and its 150 bytes
    // take 156.25 ms at 9600 baud: the last one arrives at 209.375 ms.
    SimLink link;
    // A scripted answer of 150 bytes for the request x. It replaces the unit's normal reply, which
    // makes the byte timing easy to predict.
    link.unit().scriptAnswer("x", QByteArray(150, 'a'));
    link.receive("x\r\n", 0);
    // Arrival times are in whole milliseconds, rounded up. One byte takes about 1.04 ms, so the
    // first arrives at 2. Likewise 53.125 becomes 54 and 209.375 becomes 210 below.
    QCOMPARE(link.nextArrivalMs(), qint64(2)); // the first request byte reaches the unit
    // Request bytes travel towards the unit and are not collected, so nothing arrives at the bench
    // before the answer starts.
    QCOMPARE(link.takeArrived(53), QByteArray());
    QCOMPARE(link.nextArrivalMs(), qint64(54)); // the answer is ready and goes on the line
    QCOMPARE(link.takeArrived(54), QByteArray());
    QCOMPARE(link.nextArrivalMs(), qint64(55));
    // The first answer byte ends at about 54.17 ms and is due at 55.
    QCOMPARE(link.takeArrived(55).size(), 1);
    // By 209 ms, 149 of the 150 bytes are due. One was taken already and the limit caps this take
    // at 100, leaving 48.
    QCOMPARE(link.takeArrived(209, 100).size(), 100); // a bounded take leaves the rest
    // 1 + 100 + 48 accounts for the 149 bytes due by 209 ms. The last byte is still on the line.
    QCOMPARE(link.takeArrived(209).size(), 48);
    QCOMPARE(link.nextArrivalMs(), qint64(210));
    QCOMPARE(link.takeArrived(210).size(), 1);
    // With nothing left to deliver, the next arrival is reported as -1.
    QCOMPARE(link.nextArrivalMs(), qint64(-1));
}

void SimTest::faults_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QByteArray>("byOneSecond");
    // The one-second and ten-second columns let the late and split faults show their delay.
    QTest::addColumn<QByteArray>("byTenSeconds"); // all that has arrived by then
    // The name stored after the fault, read directly from the unit rather than through a request.
    QTest::addColumn<QString>("storedName");

    const QByteArray answer = "OLMAR7\r\nOK\r\n";
    QTest::newRow("silence") << QByteArray("DEVNAME\r\n") << Fault::Silence << QByteArray() << QByteArray() << "OLMAR7";
    QTest::newRow("late") << QByteArray("DEVNAME\r\n") << Fault::Late << QByteArray() << answer << "OLMAR7";
    QTest::newRow("split") << QByteArray("DEVNAME\r\n") << Fault::Split << QByteArray("OLMAR7\r\n") << answer
                           << "OLMAR7";
    // The size argument keeps the embedded NUL in this six-byte prefix. The unit's normal answer
    // follows the prefix within the first second.
    const QByteArray garbage = QByteArray("\x00\xC0\xFF\x7F#\xA5", 6) + answer;
    QTest::newRow("garbage") << QByteArray("DEVNAME\r\n") << Fault::Garbage << garbage << garbage << "OLMAR7";
    QTest::newRow("refused write") << QByteArray("DEVNAME=X\r\n") << Fault::Refuse << QByteArray("ERROR\r\n")
                                   << QByteArray("ERROR\r\n") << "OLMAR7";
    // A silenced write is neither answered nor stored. A late write is stored and answered after
    // more than a second.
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
    // For the split row, the first 8 bytes (OLMAR7 and CRLF) come within the first second and the
    // rest 2 s later.
    b.link.unit().setSplit(8, 2000);
    b.link.unit().failOn("DEVNAME", fault);
    QCOMPARE(b.ask(request), byOneSecond);
    // By ten seconds, everything that will ever arrive has arrived, including the delayed parts.
    QCOMPARE(byOneSecond + b.wait(9000), byTenSeconds);
    QCOMPARE(b.link.unit().value("DEVNAME"), storedName);
    // The fault is bound to DEVNAME, so a request for another key is answered normally afterwards.
    QCOMPARE(b.ask("DEVSERIAL\r\n"), QByteArray("1234567\r\nOK\r\n")); // other keys unaffected
}

void SimTest::faultsAreUsedUp()
{
    Bench b;
    // "*" applies the fault to every request that no more specific rule covers.
    b.link.unit().failOn("*", Fault::Silence);
    // The last argument limits the script to one use, and the scripted answer takes precedence
    // over the "*" silence while it lasts.
    b.link.unit().scriptAnswer("register", "abc\r\nok\r\n", 1);
    QCOMPARE(b.ask("register\r\n"), QByteArray("abc\r\nok\r\n"));
    QCOMPARE(b.ask("register\r\n"), QByteArray()); // the script is used up, "*" applies
    QCOMPARE(b.ask("DEVNAME\r\n"), QByteArray());
    // Clearing the faults brings back normal answers, here the default register value.
    b.link.unit().clearFaults();
    QCOMPARE(b.ask("register\r\n"), QByteArray("0\r\nOK\r\n"));

    // The vanish fault is limited to one use, but its effect outlasts it: the link stays vanished
    // and later requests go unanswered.
    b.link.unit().failOn("ESTATSENS", Fault::Vanish, 1);
    b.ask("ESTATSENS\r\n");
    QVERIFY(b.link.vanished());
    QCOMPARE(b.ask("DEVNAME\r\n"), QByteArray());
}

void SimTest::hangUpFaultDropsTheCall()
{
    auto b = dialled();
    b->link.unit().failOn("Mask2", Fault::HangUp);
    // A fault on Mask2 leaves Mask1 answered normally.
    QCOMPARE(b->ask("Mask1\r\n"), QByteArray("1\r\nOK\r\n"));
    // The unit drops the call, so the answer is the modem's NO CARRIER. The modem is then in
    // command mode and answers AT itself.
    QCOMPARE(b->ask("Mask2\r\n", 5000), QByteArray("\r\nNO CARRIER\r\n"));
    QCOMPARE(b->link.modem().state(), SimModem::State::Command);
    QCOMPARE(b->ask("AT\r\n"), QByteArray("\r\nOK\r\n"));

    // On a direct line there is no call to drop: the request goes unanswered.
    Bench direct;
    direct.link.unit().failOn("Mask2", Fault::HangUp);
    // With no modem to report the dropped call, the request simply gets no answer within 5 s.
    QCOMPARE(direct.ask("Mask2\r\n", 5000), QByteArray());
}

void SimTest::writeThenReadBack_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("readBack");        // the value a query and "group_info" give
    QTest::addColumn<QByteArrayList>("headerLines"); // lines "header" must hold
    const QByteArray ok = "OK\r\n";
    const QByteArray error = "ERROR\r\n";
    const auto row = [](const char *name, const QByteArray &request, const QByteArray &answer,
                        const QString &readBack, const QByteArrayList &header = {}) {
        // The key is the text before the first '='. With a value holding another '=', the key
        // stops at the first one and the rest stays in the value. A request without '=' would keep
        // the whole text.
        QTest::newRow(name) << request << answer << QString::fromLatin1(request.left(request.indexOf('=')))
                            << readBack << header;
    };

    // Communication settings, as the settings write sends them.
    row("APN", "GPRSapn=abc", ok, "abc", {"APN\tabc"});
    row("APN login", "GPRSlogin=user", ok, "user", {"GPRS ckolc\tuser"});
    row("APN password", "GPRSpass=s3cr=t", ok, "s3cr=t", {"GPRS pass\ts3cr=t"});
    row("FTP address", "ipaddress=10.0.0.1:2121", ok, "10.0.0.1:2121", {"Server's addr and port\t10.0.0.1:2121"});
    row("FTP login", "FTPlogin=ftpuser", ok, "ftpuser", {"FTP ckolc\tftpuser"});
    row("FTP password", "FTPpass=", ok, "", {"FTP pass\t"});
    row("GSM start", "GSMstart=09:06:00", ok, "09:06:00", {"GSM window start\t09:06:00"});
    // A short time form is accepted and read back normalised to hh:mm:ss.
    row("GSM start short form", "GSMstart=7:5", ok, "07:05:00");
    // A rejected write reads back the unit's default value, here 08:00:00.
    row("GSM start out of day", "GSMstart=24:00:00", error, "08:00:00");
    row("GSM length", "GSMlen=1440", ok, "1440", {"GSM window length, min\t1440"});
    row("GSM length leading zeros", "GSMlen=090", ok, "90");
    // The length is accepted from 0 to 1440 minutes, a full day. 1441 and negative values are
    // refused.
    row("GSM length over a day", "GSMlen=1441", error, "60");
    row("GSM length negative", "GSMlen=-5", error, "60");
    row("GPRS start", "GPRSstart=00:00:00", ok, "00:00:00", {"GPRS window start\t00:00:00"});
    row("GPRS length", "GPRSlen=0", ok, "0", {"GPRS window length, min\t0"});
    // The counter counts the filled phone numbers: it stays at 3 after a write to phone 1 and
    // drops to 2 when phone 2 is cleared.
    row("phone 1", "mobile1=89001112233", ok, "89001112233", {"Mobile 1\t\t89001112233", "Mobile numbers counter\t3"});
    // The header line of the cleared phone ends right after its two tabs, so the expected text
    // includes the CR.
    row("phone 2 cleared", "mobile2=", ok, "", {"Mobile 2\t\t\r", "Mobile numbers counter\t2"});
    row("phone 3 with plus", "mobile3=+79001112233", ok, "+79001112233", {"Mobile 3\t\t+79001112233"});
    row("archive start", "ReadArchive4=05.03.2021 07:05:00", ok, "05.03.2021 07:05:00");
    row("archive start no date", "ReadArchive4=31.02.2021 07:05:00", error, "01.02.2020 10:00:00");
    row("archive start date alone", "ReadArchive4=05.03.2021", error, "01.02.2020 10:00:00");
    // Sensors.
    row("alarm levels", "ESTATSENS=2", ok, "2",
        {"Sensor01: state normal, alarm on closing, reaction 1",
         "Sensor02: state normal, alarm on opening, reaction 0"});
    row("alarm levels all", "ESTATSENS=63", ok, "63", {"Sensor06: state normal, alarm on opening, reaction 0"});
    row("alarm levels beyond six", "ESTATSENS=64", error, "0");
    // Each pair is a sensor number and the reaction code written to its MaskN key. The header line
    // pads the sensor number to two digits.
    for (const auto &[n, code] : QList<std::pair<int, int>>{{1, 0}, {2, 3}, {3, 1}, {4, 2}, {5, 0}, {6, 3}}) {
        const QByteArray name = "reaction " + QByteArray::number(n);
        row(name.constData(), "Mask" + QByteArray::number(n) + "=" + QByteArray::number(code), ok,
            QString::number(code),
            {QStringLiteral("Sensor%1: state normal, alarm on closing, reaction %2").arg(n, 2, 10, QChar('0')).arg(code).toLatin1()});
    }
    // Codes 0 to 3 are accepted; 4 is refused, and Mask1 keeps its default of 1.
    row("reaction code out of range", "Mask1=4", error, "1");
    row("threshold", "LowAlarmWarning=3.6", ok, "3.6");
    row("threshold zero", "LowAlarmWarning=0", ok, "0");
    // A decimal comma is refused; only a point is accepted.
    row("threshold with comma", "LowAlarmWarning=3,6", error, "3.3");
    row("threshold reaction", "LowAlarmEvent=3", ok, "3");
    row("threshold reaction none selected", "LowAlarmEvent=-1", error, "1");
    row("period lowest", "sample=5", ok, "5");
    row("period highest", "sample=50", ok, "50");
    // The period accepts 5 to 50. 51 is refused, and the default of 10 remains.
    row("period too long", "sample=51", error, "10");
    // Correctors.
    row("corrector serial 1", "SN_CORRECTOR1=123", ok, "123");
    // Corrector serials are kept as written text, including a sign and leading zeros.
    row("corrector serial 2", "SN_CORRECTOR2=-7", ok, "-7");
    row("corrector serial 3", "SN_CORRECTOR3=00555", ok, "00555");
    row("speed 1", "BrInt1=19200", ok, "19200");
    row("speed 2", "BrInt2=9600", ok, "9600");
    row("speed 3", "BrInt3=19200", ok, "19200");
    // An empty speed is refused, unlike the empty values other keys accept.
    row("speed not chosen", "BrInt1=", error, "9600");
    row("archive start 1", "ReadArchive1=05.03.2024 07:08:09", ok, "05.03.2024 07:08:09");
    // A date of 30.12.1899 is accepted like any other valid date.
    row("archive start 2 zero date", "ReadArchive2=30.12.1899 00:00:00", ok, "30.12.1899 00:00:00");
    row("archive start 3", "ReadArchive3=29.02.2024 23:59:59", ok, "29.02.2024 23:59:59");
    // A comma between date and time makes the value invalid, and the default start remains.
    row("archive start with comma", "ReadArchive3=29.02.2024, 23:59:59", error, "01.02.2020 10:00:00");
    row("corrector type read-only", "NAME_CORRECTOR1=EK280", error, "EK270");
    // Identity and the reset's own keys, which no read shows but a query.
    row("serial number", "DEVSERIAL=0012345", ok, "0012345", {"Device number\t0012345"});
    row("name", "DEVNAME=PUMP 2", ok, "PUMP 2", {"Device name\tPUMP 2"});
    row("version read-only", "DEVVERS=9", error, "2.15");
    row("corrector polling", "SELDEVICE=0", ok, "0");
    row("default connector", "DefaultDev=", ok, "");
}

void SimTest::writeThenReadBack()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    QFETCH(QString, key);
    QFETCH(QString, readBack);
    QFETCH(QByteArrayList, headerLines);
    Bench b;
    // The request is sent without its line end, which is added here for both the write and the
    // query.
    QCOMPARE(b.ask(request + "\r\n"), answer);
    QCOMPARE(b.ask(key.toLatin1() + "\r\n"), readBack.toLatin1() + "\r\nOK\r\n");
    const QByteArray all = b.ask("group_info\r\n", 3000);
    QVERIFY(all.endsWith("[END GROUP_INFO]\r\n"));
    // Only keys in deviceKeys() have a group_info line, so other keys are checked by query alone.
    if (SimUnit::deviceKeys().contains(key))
        QVERIFY2(linesOf(all).contains(key.toLatin1() + '\t' + readBack.toLatin1() + '\r'), qPrintable(key));
    const QByteArray header = b.ask("header\r\n", 3000);
    QVERIFY(header.endsWith("\r\n"));
    // Header lines are matched as substrings, so a line with a trailing CR also checks where the
    // line ends.
    for (const QByteArray &line : headerLines)
        QVERIFY2(header.contains(line), line.constData());
}

void SimTest::resetSeries_data()
{
    QTest::addColumn<bool>("modem");
    QTest::addColumn<QString>("faultKey");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QByteArray>("faultAnswer");
    // When false, the unit answers nothing after the fault, and every later step is neither
    // answered nor stored.
    QTest::addColumn<bool>("laterAnswered");

    // With no fault key, failOn is never called, so the fault column is unused in this row.
    QTest::newRow("every request accepted") << false << QString() << Fault::Refuse << QByteArray() << true;
    QTest::newRow("alarm levels refused") << false << "ESTATSENS" << Fault::Refuse << QByteArray("ERROR\r\n") << true;
    QTest::newRow("default connector silent") << false << "DefaultDev" << Fault::Silence << QByteArray() << true;
    QTest::newRow("call drops at corrector polling")
        << true << "SELDEVICE" << Fault::HangUp << QByteArray("\r\nNO CARRIER\r\n") << false;
    QTest::newRow("unit vanishes at phone 2") << false << "mobile2" << Fault::Vanish << QByteArray() << false;
}

void SimTest::resetSeries()
{
    QFETCH(bool, modem);
    QFETCH(QString, faultKey);
    QFETCH(Fault, fault);
    QFETCH(QByteArray, faultAnswer);
    QFETCH(bool, laterAnswered);

    // The whole settings reset: each key with the value sent and the value then stored.
    struct Step {
        QString key;
        QString sent;
        QString stored;
    };
    QList<Step> series;
    for (const char *key : {"GPRSapn", "GPRSlogin", "GPRSpass", "ipaddress", "FTPlogin", "FTPpass"})
        series.append({key, "", ""});
    series.append({"GSMstart", "00:00:00", "00:00:00"});
    series.append({"GSMlen", "0", "0"});
    series.append({"GPRSstart", "00:00:00", "00:00:00"});
    series.append({"GPRSlen", "0", "0"});
    for (const char *key : {"mobile1", "mobile2", "mobile3"})
        series.append({key, "", ""});
    // Sending an empty level stores 0.
    series.append({"ESTATSENS", "", "0"}); // an empty level: every sensor's alarm on closing
    for (int n = 1; n <= 6; ++n)
        series.append({QStringLiteral("Mask%1").arg(n), "0", "0"});
    series.append({"SELDEVICE", "0", "0"});
    for (int n = 1; n <= 3; ++n)
        series.append({QStringLiteral("BrInt%1").arg(n), "19200", "19200"});
    series.append({"DefaultDev", "", ""});
    // The guard checks the series has its 25 steps before the loop relies on positions such as
    // SELDEVICE being the 21st.
    QCOMPARE(series.size(), 25);

    // The HangUp row needs a call to drop, so it dials first. The other rows use a direct line.
    std::unique_ptr<Bench> b = modem ? dialled() : std::make_unique<Bench>();
    if (!faultKey.isEmpty())
        b->link.unit().failOn(faultKey, fault);
    // A fresh unit supplies the untouched values that steps not carried out must still hold.
    const SimUnit defaults;
    bool faultMet = false;
    for (const Step &step : series) {
        const QByteArray answer = b->ask(step.key.toLatin1() + "=" + step.sent.toLatin1() + "\r\n", 2000);
        const bool isFault = step.key == faultKey;
        faultMet = faultMet || isFault;
        // The faulted step is never carried out, and later steps only are when laterAnswered
        // holds. For example, when the call drops at SELDEVICE, steps 1 to 20 answer OK, SELDEVICE
        // gets NO CARRIER, and the four steps after it get nothing and keep their defaults.
        const bool carriedOut = !isFault && (!faultMet || laterAnswered);
        QCOMPARE(answer, isFault ? faultAnswer : carriedOut ? QByteArray("OK\r\n") : QByteArray());
        QCOMPARE(b->link.unit().value(step.key), carriedOut ? step.stored : defaults.value(step.key));
    }
}

void SimTest::correctorDetectionScripted_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("ends");

    QTest::newRow("three descriptions")
        << QStringList{"DETECT", "X10: EK270, s/n 12345678, ver 2.31", "X15: TC215, s/n 7, ver 1.0",
                       "X11: SEVC-D, s/n 99, ver 3"}
        << true;
    // Dashed and empty lines are passed through as given, each ending in CRLF.
    QTest::newRow("dashes and an empty line") << QStringList{"DETECT", "X10: ---", "-----", ""} << true;
    QTest::newRow("short answer") << QStringList{"DETECT", "X10: EK270, s/n 1, ver 2"} << true;
    // An empty script yields the stop marker alone.
    QTest::newRow("nothing before the marker") << QStringList{} << true;
    // Without the marker, the answer ends after the last scripted line.
    QTest::newRow("no stop marker") << QStringList{"DETECT", "X10: ---", "X15: ---", "X11: ---"} << false;
}

void SimTest::correctorDetectionScripted()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, ends);
    Bench b;
    b.link.unit().setDetectionResult(lines);
    b.link.unit().setDetectionEnds(ends);
    QByteArray expected;
    for (const QString &line : lines)
        expected += line.toLatin1() + "\r\n";
    if (ends)
        expected += "[STOP CORRECTOR DETECT]\r\n";
    // The 60 s wait shows that nothing beyond the expected text arrives, however long the bench
    // waits.
    QCOMPARE(b.ask("CORRECTOR_DETECT\r\n", 60'000), expected);

    // The script stays until cleared; then the stored correctors are reported again.
    b.link.unit().clearDetectionResult();
    b.link.unit().setDetectionEnds(true);
    QVERIFY(b.ask("CORRECTOR_DETECT\r\n", 10'000).contains("X10: EK270, s/n 12345678, ver 2.31\r\n"));
}

void SimTest::modemParametrizationEnd_data()
{
    QTest::addColumn<bool>("ends");
    QTest::newRow("end marker after 40 s of progress") << true;
    QTest::newRow("end marker never comes") << false;
}

void SimTest::modemParametrizationEnd()
{
    QFETCH(bool, ends);
    Bench b;
    // With 7 s per step, six progress lines have arrived by 40 s, and the marker is due at 42 s.
    b.link.unit().setProcedureStepMs(7000); // six progress lines, then the marker at 42 s
    b.link.unit().setModemParametrizationEnds(ends);
    QByteArray answer = b.ask("mdmprm\r\n", 40'000);
    // linesOf counts only complete lines, so six means six full progress lines by 40 s.
    QCOMPARE(linesOf(answer).size(), 6);
    QVERIFY(!answer.contains("[STOP"));
    answer += b.wait(10'000);
    // The marker arrives by 50 s only when the procedure is set to end.
    QCOMPARE(answer.endsWith("[STOP VOLTAGE CALIBRATION]\r\n"), ends);
    answer += b.wait(120'000);
    // Two more minutes bring nothing further: seven lines with the marker, or still six without
    // it.
    QCOMPARE(linesOf(answer).size(), ends ? 7 : 6);
    QVERIFY(answer.contains("Voltage calibration: 3.62 V\r\n"));
}

void SimTest::archiveEraseTakesItsTime()
{
    Bench b;
    // The erase is answered 4 s after the request.
    b.link.unit().setArchiveEraseMs(4000);
    // No answer after 3 s; OK arrives by 5 s, and the erase is counted once.
    QCOMPARE(b.ask("ERASEARCH\r\n", 3000), QByteArray());
    QCOMPARE(b.wait(2000), QByteArray("OK\r\n"));
    QCOMPARE(b.link.unit().archiveErasures(), 1);

    for (const Fault fault : {Fault::Refuse, Fault::Silence}) {
        // Each single-use fault stops the erase: a refusal answers ERROR, silence answers nothing,
        // and the count stays at 1 either way.
        b.link.unit().failOn("ERASEARCH", fault, 1);
        QCOMPARE(b.ask("ERASEARCH\r\n", 10'000), QByteArray(fault == Fault::Refuse ? "ERROR\r\n" : ""));
        QCOMPARE(b.link.unit().archiveErasures(), 1);
    }
}

void SimTest::faultsOnWritesAndProcedures_data()
{
    QTest::addColumn<bool>("modem");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("faultKey");
    QTest::addColumn<Fault>("fault");
    // Late and split writes have finished well within a minute, so only the final text is
    // compared.
    QTest::addColumn<QByteArray>("answer"); // all that has arrived within a minute
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");

    QTest::newRow("refused alarm levels") << false << QByteArray("ESTATSENS=5") << "ESTATSENS" << Fault::Refuse
                                          << QByteArray("ERROR\r\n") << "ESTATSENS" << "0";
    QTest::newRow("silent reaction") << false << QByteArray("Mask3=1") << "Mask3" << Fault::Silence << QByteArray()
                                     << "Mask3" << "2";
    QTest::newRow("late speed stored") << false << QByteArray("BrInt2=9600") << "BrInt2" << Fault::Late
                                       << QByteArray("OK\r\n") << "BrInt2" << "9600";
    QTest::newRow("split archive start stored")
        << false << QByteArray("ReadArchive1=05.03.2024 07:08:09") << "ReadArchive1" << Fault::Split
        << QByteArray("OK\r\n") << "ReadArchive1" << "05.03.2024 07:08:09";
    // "*" refuses every request, so the serial keeps its default.
    QTest::newRow("every request refused") << false << QByteArray("DEVSERIAL=77") << "*" << Fault::Refuse
                                           << QByteArray("ERROR\r\n") << "DEVSERIAL" << "1234567";
    // The vanish fault leaves the corrector serial at its stored value, with no answer.
    QTest::newRow("vanish at corrector serial") << false << QByteArray("SN_CORRECTOR1=5") << "SN_CORRECTOR1"
                                                << Fault::Vanish << QByteArray() << "SN_CORRECTOR1" << "12345678";
    // The stored phone number stays at its earlier value when the call drops.
    QTest::newRow("call drops at the phone") << true << QByteArray("mobile1=89001112233") << "mobile1"
                                             << Fault::HangUp << QByteArray("\r\nNO CARRIER\r\n") << "mobile1"
                                             << "89161234567";
    // Procedures have no stored key, so key and stored are empty and the value check is skipped.
    QTest::newRow("call drops at modem parametrization") << true << QByteArray("mdmprm") << "mdmprm" << Fault::HangUp
                                                         << QByteArray("\r\nNO CARRIER\r\n") << QString() << QString();
    QTest::newRow("silent corrector detection") << false << QByteArray("CORRECTOR_DETECT") << "CORRECTOR_DETECT"
                                                << Fault::Silence << QByteArray() << QString() << QString();
}

void SimTest::faultsOnWritesAndProcedures()
{
    QFETCH(bool, modem);
    QFETCH(QByteArray, request);
    QFETCH(QString, faultKey);
    QFETCH(Fault, fault);
    QFETCH(QByteArray, answer);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    // Rows that drop a call need a dialled bench, because only a modem link turns HangUp into NO
    // CARRIER.
    std::unique_ptr<Bench> b = modem ? dialled() : std::make_unique<Bench>();
    b->link.unit().failOn(faultKey, fault);
    // The minute-long wait covers both the late answers and the procedures' progress time.
    QCOMPARE(b->ask(request + "\r\n", 60'000), answer);
    if (!key.isEmpty())
        QCOMPARE(b->link.unit().value(key), stored);
}

// A main without a GUI that runs SimTest's slots. The moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(SimTest)
#include "sim_test.moc"
