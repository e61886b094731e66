// The answer readers on the virtual clock: markers, per-pass byte counts, time-outs by
// whole seconds (also across midnight), buffer clearing and the echo of progress lines.

#include "ScriptedPort.h"
#include "VirtualClock.h"
#include "core/connection/EventLog.h"
#include "core/connection/Readers.h"

#include <QTemporaryDir>
#include <QTest>

using namespace olmar;
using namespace olmartest;

namespace {
// Members are built in declaration order. logFolder and clock have to exist before port, log and
// readers, which use them. readers reaches the port through a lambda that returns its address.
struct Fixture {
    // The default start gives the 14:05:07 and 08.12.26 stamps that the expectations use.
    explicit Fixture(QDateTime start = QDateTime(QDate(2026, 12, 8), QTime(14, 5, 7, 45)))
        : clock(start), port(clock), log(clock, logFolder.path()),
          readers([this] { return &port; }, clock, log)
    {
        // The port is opened before any reader asks it for bytes.
        port.Open();
    }
    QTemporaryDir logFolder; // a writable Log.txt: the pane shows only the readers' lines
    VirtualClock clock;
    ScriptedPort port;
    EventLog log;
    LogLines &pane = log.lines();
    Readers readers;
};
} // namespace

class ReadersTest : public QObject {
    Q_OBJECT
private slots:
    // OK is found in any case, even inside a word like BOOK, but only when CR LF follows it. NO
    // CARRIER turns the result false even after an OK.
    void readotvMarkers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("rez");
        QTest::newRow("value and OK") << QByteArray("5\r\nOK\r\n") << true;
        QTest::newRow("ok in lower case") << QByteArray("5\r\nok\r\n") << true;
        QTest::newRow("BOOK anywhere") << QByteArray("BOOK\r\n") << true;
        QTest::newRow("OK with NO CARRIER") << QByteArray("OK\r\nNO CARRIER\r\n") << false;
        QTest::newRow("NO CARRIER alone") << QByteArray("\r\nNO CARRIER\r\n") << false;
        QTest::newRow("OK without CR LF") << QByteArray("5\r\nOK") << false;
    }
    void readotvMarkers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, rez);
        Fixture f;
        f.port.arriveIn(150, answer);
        QString sOut;
        // r starts opposite to the expected value, so a reader that left it untouched would fail.
        bool r = !rez;
        f.readers.Readotv(2, sOut, r);
        QCOMPARE(r, rez);
        // sOut holds every byte that arrived, read as Latin-1.
        QCOMPARE(sOut, QString::fromLatin1(answer));
    }

    void readotvTakesSeventyBytesAPass()
    {
        Fixture f;
        f.port.arriveAt(0, QByteArray(148, 'x') + "\r\n"); // 150 bytes waiting
        QString sOut;
        bool rez = true;
        f.readers.Readotv(2, sOut, rez);
        // The 150 waiting bytes are taken 70 at a time: 70, 70, then the remaining 10, then an
        // empty read. rez ends false because no OK came.
        QCOMPARE(f.port.readSizes.mid(0, 4), (QList<int>{70, 70, 10, 0}));
        QCOMPARE(sOut.size(), 150);
        QVERIFY(!rez);
    }

    void byteC0BecomesLatin1Character()
    {
        Fixture f;
        f.port.arriveAt(0, QByteArray("\xC0\r\nOK\r\n"));
        QString sOut;
        bool rez = false;
        f.readers.Readotv(2, sOut, rez);
        // Byte 0xC0 maps one to one to U+00C0, with no code page applied.
        QCOMPARE(sOut.at(0), QChar(0x00C0));
    }

    void timeoutCountsWholeSeconds()
    {
        Fixture f; // starts at 14:05:07.045
        QString sOut = QStringLiteral("old");
        bool rez = true;
        const qint64 t0 = f.clock.elapsedMs();
        f.readers.Readotv(2, sOut, rez);
        const qint64 took = f.clock.elapsedMs() - t0;
        // A 2-second wait counted in whole seconds from 14:05:07.045 ends after more than 2000 ms.
        // The bound of 3100 allows for the second that is already running.
        QVERIFY2(took > 2000 && took <= 3100, qPrintable(QString::number(took)));
        // With nothing received, the earlier contents of sOut are cleared.
        QVERIFY(sOut.isEmpty());
        QVERIFY(!rez);
    }

    void waitAcrossMidnightLastsAsLong()
    {
        Fixture day;
        Fixture midnight(QDateTime(QDate(2026, 12, 8), QTime(23, 59, 59, 45)));
        QString s;
        bool rez;
        day.readers.Readotv(3, s, rez);
        midnight.readers.Readotv(3, s, rez);
        // A 3-second wait that starts at 23:59:59.045 takes exactly as long as one in the day, so
        // the clock rolling past midnight does not cut it short or stretch it.
        QCOMPARE(midnight.clock.elapsedMs(), day.clock.elapsedMs());
        QVERIFY(day.clock.elapsedMs() > 3000 && day.clock.elapsedMs() <= 4100);
    }

    void readotvExitWaitsForItsText()
    {
        Fixture f;
        f.port.arriveIn(300, QByteArray("exit\r\nend service MODE\r\n"));
        QString sOut;
        bool rez = false;
        // The wanted text matches in any letter case, and the reader returns as soon as it is
        // found, well before its 3 s.
        f.readers.Readotv_exit(3, sOut, QStringLiteral("End service mode"), rez);
        QVERIFY(rez);
        QVERIFY(f.clock.elapsedMs() < 1000);
        // an empty text is never found: the wait runs to its time-out
        Fixture g;
        g.port.arriveIn(100, QByteArray("anything\r\n"));
        g.readers.Readotv_exit(1, sOut, QString(), rez);
        QVERIFY(!rez);
        QVERIFY(g.clock.elapsedMs() > 1000);
    }

    void headerNeedsAllThreeConditions_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("rez");
        const QByteArray body(400, 'a');
        QTest::newRow("complete") << body + "Sensor06: 1\r\n" << true;
        // The marker is present but the answer lacks its final CR LF, so it is not finished.
        QTest::newRow("no final CR LF") << body + "Sensor06: 1" << false;
        // The answer is shorter than the 300-byte minimum passed to the reader.
        QTest::newRow("too short") << QByteArray("Sensor06: 1\r\n") << false;
        QTest::newRow("no marker") << body + "\r\n" << false;
        QTest::newRow("hang-up") << QByteArray("NO CARRIER\r\n") << false;
    }
    void headerNeedsAllThreeConditions()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, rez);
        Fixture f;
        f.port.arriveIn(200, answer);
        // These bytes arrive after the 8 s wait. The single clearCount shows the buffers were
        // emptied once.
        f.port.arriveIn(9000, QByteArray("left over")); // emptied with the buffers
        QString sOut;
        bool r = !rez;
        f.readers.Readotv_header(8, 300, sOut, QStringLiteral("Sensor06: "), r);
        QCOMPARE(r, rez);
        QCOMPARE(f.port.clearCount, 1);
        // The reader returns before 1 s only when the answer ends with CR LF and either meets all
        // conditions or carries NO CARRIER. Otherwise it waits out its time.
        const bool early = answer.endsWith("\r\n") && (rez || answer.contains("NO CARRIER"));
        QCOMPARE(f.clock.elapsedMs() < 1000, early);
    }

    void headerSuccessInTimeoutPassFails()
    {
        Fixture f; // 14:05:07.045: the pass at 14:05:09.045 is the one where 2 > 1
        const QByteArray answer = QByteArray(400, 'a') + "[END GROUP_INFO]\r\n";
        // Arriving at 1950 ms, the full answer is first seen in the 2000 ms pass. The time-out is
        // decided in that same pass, so rez is false even though sOut is complete.
        f.port.arriveAt(1950, answer);
        QString sOut;
        bool rez = true;
        f.readers.Readotv_header(1, 300, sOut, QStringLiteral("[END GROUP_INFO]"), rez);
        QCOMPARE(f.clock.elapsedMs(), 2000);
        QCOMPARE(sOut, QString::fromLatin1(answer));
        QVERIFY(!rez);
    }

    void parametrizationEchoesWholeLines()
    {
        Fixture f;
        const int before = f.log.lines().lineCount();
        f.port.arriveIn(100, QByteArray("  line one\r\nline two\r\nhalf "));
        f.port.arriveIn(300, QByteArray("and half\r\n[STOP CORRECTOR DETECT]\r\ntail"));
        QString sOut;
        bool rez = false;
        // Each complete line is echoed to the pane in blue without its leading blanks. A part line
        // waits for the chunk that ends it. "tail" after the stop marker is never echoed.
        f.readers.ReadParametrization(50, sOut, rez);
        QVERIFY(rez);
        // Four echoed lines: "line one", "line two", "half and half" and the marker line.
        QCOMPARE(f.log.lines().lineCount() - before, 4);
        QCOMPARE(f.log.lines().lineText(before), QStringLiteral("14:05:07  line one"));
        QCOMPARE(f.log.lines().lineText(before + 2), QStringLiteral("14:05:07  half and half"));
        QCOMPARE(f.log.lines().lineText(before + 3), QStringLiteral("14:05:07  [STOP CORRECTOR DETECT]"));
        QCOMPARE(f.log.lines().lineColor(before + 1), clBlue);
        QCOMPARE(f.port.clearCount, 1);
    }

    void parametrizationWithoutMarkerFailsAfterTimeout()
    {
        Fixture f;
        f.port.arriveIn(100, QByteArray("working\n"));
        QString sOut;
        bool rez = true;
        f.readers.ReadParametrization(50, sOut, rez);
        QVERIFY(!rez);
        // With no stop marker the 50 s time-out runs out, again counted in whole seconds.
        QVERIFY(f.clock.elapsedMs() > 50000 && f.clock.elapsedMs() <= 51100);
    }

    void portErrorLeavesTheReader()
    {
        Fixture f;
        f.port.failReads = true;
        QString sOut;
        bool rez;
        // A failing read throws EComPort straight out of Readotv, with no result left in rez.
        QVERIFY_THROWS_EXCEPTION(EComPort, f.readers.Readotv(2, sOut, rez));
    }

    void delayKeepsEventsRunning()
    {
        Fixture f;
        bool handled = false;
        QMetaObject::invokeMethod(this, [&handled] { handled = true; }, Qt::QueuedConnection);
        // Delay moves the virtual clock by exactly 300 ms and handles the queued lambda along the
        // way.
        f.readers.Delay(300);
        QVERIFY(handled);
        QCOMPARE(f.clock.elapsedMs(), 300);
    }
};

QTEST_MAIN(ReadersTest)
#include "readers_test.moc"
