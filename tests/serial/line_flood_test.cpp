// A line that sends without pause while the connection is idle: the real port on a
// pseudo-terminal flooded by a thread, the event loop running. What the port keeps stays
// bounded whatever arrives, and an answer an exchange waits for is never cut.

#include "LineFlood.h"
#include "ScriptedDialogs.h"
#include "VirtualClock.h"
#include "core/connection/Connection.h"
#include "core/serial/QtComPort.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace olmar;
using olmar::sim::LineFlood;

namespace {

// Resident memory of this process in KB, from /proc/self/status.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A connection whose port is the real one, on the flooded line.
struct FloodFixture {
    FloodFixture()
        : log(clock, dir.path()),
          connection(clock, log, dialogs, [] { return std::unique_ptr<ComPort>(new QtComPort); })
    {
        connection.TypeConnect = ConnectionType::Line;
    }
    QtComPort &openPort()
    {
        ComPort &p = connection.newPort();
        p.settings().port = line.devicePath();
        p.Open();
        return static_cast<QtComPort &>(p);
    }
    // Runs the event loop until the line has sent `total` bytes and the port has taken
    // them all. The system hands a pseudo-terminal's bytes on in steps, so nothing must be
    // waiting at several looks in a row. The deadline only keeps a broken port from hanging
    // the test.
    bool drain(qint64 total)
    {
        QDeadlineTimer deadline(60000);
        int emptyLooks = 0;
        while (emptyLooks < 5 && !deadline.hasExpired()) {
            QTest::qWait(20);
            const bool empty = line.bytesSent() == total && line.queuedAtDevice() == 0;
            emptyLooks = empty ? emptyLooks + 1 : 0;
        }
        return emptyLooks == 5;
    }

    QTemporaryDir dir;
    olmartest::VirtualClock clock;
    olmartest::ScriptedDialogs dialogs;
    EventLog log;
    LineFlood line;
    Connection connection;
};

QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char('A' + i % 26);
    return bytes;
}

} // namespace

class LineFloodTest : public QObject {
    Q_OBJECT

private slots:
    void idleConnectionStaysSmallUnderAFlood()
    {
        FloodFixture f;
        QVERIFY(f.line.ok());
        QtComPort &port = f.openPort();
        const qint64 before = residentKb();
        QVERIFY(before > 0);

        f.line.start();
        const qint64 pushed = 100LL * 1024 * 1024;
        QDeadlineTimer deadline(240000);
        while (f.line.bytesSent() < pushed && !deadline.hasExpired())
            QTest::qWait(20);
        f.line.stop();
        QVERIFY2(f.line.bytesSent() >= pushed, "the line could not push 100 MB in time");
        QVERIFY(f.drain(f.line.bytesSent()));

        // No exchange waits: the port keeps no more than its input queue, and the process
        // did not grow by what went through.
        QVERIFY(port.bufferedBytes() <= port.settings().inputSize);
        QVERIFY(port.Connected());
#ifndef __SANITIZE_ADDRESS__
        // (AddressSanitizer holds freed memory back for a while, so there the resident
        // size says nothing about what the port keeps.)
        const qint64 grownKb = residentKb() - before;
        QVERIFY2(grownKb < 16 * 1024, qPrintable(QStringLiteral("grew by %1 KB").arg(grownKb)));
#else
        Q_UNUSED(before);
#endif
    }

    // A long answer arrives in one go. While an exchange waits it is kept whole; while none
    // does, only the newest bytes, up to the input queue size, wait for the next answer.
    void answerKeptWholeOnlyWhileAnExchangeWaits_data()
    {
        QTest::addColumn<bool>("exchange");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("kept");
        QTest::newRow("exchange, 6000 bytes") << true << 6000 << 6000;
        QTest::newRow("exchange, past the limit") << true << int(QtComPort::ReadBufferLimit) + 5000
                                                  << int(QtComPort::ReadBufferLimit);
        QTest::newRow("idle, 6000 bytes") << false << 6000 << 1024;
        QTest::newRow("idle, 900 bytes") << false << 900 << 900;
    }
    void answerKeptWholeOnlyWhileAnExchangeWaits()
    {
        QFETCH(bool, exchange);
        QFETCH(int, size);
        QFETCH(int, kept);
        FloodFixture f;
        QVERIFY(f.line.ok());
        QtComPort &port = f.openPort();
        const QByteArray sent = pattern(size);
        {
            std::optional<ExchangeScope> scope;
            if (exchange)
                scope.emplace(f.connection);
            f.line.send(sent);
            QVERIFY(f.drain(size));
            QCOMPARE(port.bufferedBytes(), qint64(kept));
        }
        QByteArray got;
        port.Read(got, size);
        QCOMPARE(got, sent.right(kept)); // the newest bytes, in order
    }
};

QTEST_GUILESS_MAIN(LineFloodTest)
#include "line_flood_test.moc"
