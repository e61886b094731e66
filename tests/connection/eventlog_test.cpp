// The event log: pane lines with their time and colour, "Log.txt" lines with their stamp,
// CR LF removal and the Windows-1251 bytes.

#include "VirtualClock.h"
#include "core/connection/EventLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace olmar;
using olmartest::VirtualClock;

class EventLogTest : public QObject {
    Q_OBJECT

    QByteArray fileBytes(const EventLog &log)
    {
        QFile f(log.logFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void paneLineHasTimeTwoBlanksAndColour()
    {
        VirtualClock clock;
        QTemporaryDir dir;
        EventLog log(clock, dir.path());
        LogLines &pane = log.lines();
        QCOMPARE(pane.lineCount(), 1); // the pane starts with one empty line
        log._Outlog(QStringLiteral("Считывание настроек..."), clGreen);
        log.OutlogDisplay(QString(), clRed);
        QCOMPARE(pane.lineCount(), 3);
        QCOMPARE(pane.lineText(1), QStringLiteral("14:05:07  Считывание настроек..."));
        QCOMPARE(pane.lineColor(1), clGreen);
        QCOMPARE(pane.lineText(2), QStringLiteral("14:05:07  "));
        QCOMPARE(pane.lineColor(2), clRed);
        QCOMPARE(pane.lineColor(0), clWindowText);
        // the empty pane-only message wrote nothing to the file
        QCOMPARE(fileBytes(log).count('\n'), 1);
    }

    void crLfInMessageContinuesPaneAndIsTakenOutOfFile()
    {
        VirtualClock clock;
        QTemporaryDir dir;
        EventLog log(clock, dir.path());
        LogLines &pane = log.lines();
        log._Outlog(QStringLiteral("abc\r\ndef"), clBlue);
        QCOMPARE(pane.lineText(1), QStringLiteral("14:05:07  abc"));
        QCOMPARE(pane.lineText(2), QStringLiteral("def"));
        QCOMPARE(pane.lineColor(2), clBlue);
        QCOMPARE(fileBytes(log), QByteArray("08.12.26 14:05:07:045\tabcdef\r\n"));
    }

    // The corrector detection echoes the unit's lines, which can carry a CR or LF of their own:
    // the pane keeps one line in the message's colour; the file line keeps the text as it is.
    void loneCrOrLfStaysOnePaneLineInItsColour()
    {
        VirtualClock clock;
        QTemporaryDir dir;
        EventLog log(clock, dir.path());
        LogLines &pane = log.lines();
        log._Outlog(QStringLiteral("X10: TC\r220\nv2\r\r\nnext"), clBlue);
        QCOMPARE(pane.lineCount(), 3);
        QCOMPARE(pane.lineText(1), QStringLiteral("14:05:07  X10: TC 220 v2 "));
        QCOMPARE(pane.lineText(2), QStringLiteral("next"));
        QCOMPARE(pane.lineColor(1), clBlue);
        QCOMPARE(pane.lineColor(2), clBlue);
        QCOMPARE(fileBytes(log), QByteArray("08.12.26 14:05:07:045\tX10: TC\r220\nv2\rnext\r\n"));
    }

    void removeCrLfPairs_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("none") << "abc" << "abc";
        QTest::newRow("only pairs") << "\r\n\r\n" << "";
        QTest::newRow("nested pairs") << "\r\r\n\n" << "";
        QTest::newRow("lone CR and LF stay") << "a\rb\nc" << "a\rb\nc";
        QTest::newRow("LF CR is no pair") << "a\n\rb" << "a\n\rb";
        QTest::newRow("pair brought together") << "x\r\r\n\ny" << "xy";
    }
    void removeCrLfPairs()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(EventLog::removeCrLfPairs(in), out);
    }

    void messageOfPairsOnlyWritesNoFileLine()
    {
        VirtualClock clock;
        QTemporaryDir dir;
        EventLog log(clock, dir.path());
        LogLines &pane = log.lines();
        log._Outlog(QStringLiteral("\r\r\n\n"), clBlue);
        QVERIFY(pane.lineText(1).startsWith(QStringLiteral("14:05:07  ")));
        QVERIFY(!QFile::exists(log.logFilePath()));
    }

    void writeToLogKeepsMessageAndAppendsInWindows1251()
    {
        QTemporaryDir dir;
        {
            QFile f(dir.filePath(QStringLiteral("Log.txt")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier run\r\n");
        }
        VirtualClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6)));
        EventLog log(clock, dir.path());
        log.WriteToLog(QStringLiteral("Дата\r\nOK\r\n"));
        const QByteArray expected = QByteArray("earlier run\r\n02.01.26 03:04:05:006\t")
                                    + QByteArray("\xC4\xE0\xF2\xE0") + "\r\nOK\r\n\r\n";
        QCOMPARE(fileBytes(log), expected);
    }

    void fileLineReadsTheClockAgain()
    {
        VirtualClock clock;
        QTemporaryDir dir;
        EventLog log(clock, dir.path());
        clock.advance(955);
        log.WriteToLog(QStringLiteral("x"));
        QVERIFY(fileBytes(log).startsWith("08.12.26 14:05:08:000\t"));
    }

    void unwritableFolderLosesTheLineSilently()
    {
        VirtualClock clock;
        EventLog log(clock, QStringLiteral("/nonexistent-folder/for-sure"));
        LogLines &pane = log.lines();
        log._Outlog(QStringLiteral("still shown"), clRed);
        QCOMPARE(pane.lineText(1), QStringLiteral("14:05:07  still shown"));
    }

    void charactersWithoutCodeBecomeQuestionMarks()
    {
        QCOMPARE(toWindows1251(QStringLiteral("Ё№\u4e2dA")), QByteArray("\xA8\xB9?A"));
    }

    void deleteLastLineRemovesOnlyTheLastLine()
    {
        VirtualClock clock;
        EventLog log(clock, QStringLiteral("/nonexistent"));
        LogLines &pane = log.lines();
        log.OutlogDisplay(QStringLiteral("one"), clBlue);
        log.OutlogDisplay(QStringLiteral("two"), clGreen);
        pane.deleteLastLine();
        log.OutlogDisplay(QStringLiteral("three"), clGreen);
        QCOMPARE(pane.lineCount(), 3);
        QCOMPARE(pane.lineText(1), QStringLiteral("14:05:07  one"));
        QCOMPARE(pane.lineColor(1), clBlue);
        QCOMPARE(pane.lineText(2), QStringLiteral("14:05:07  three"));
    }

    void logCallHandlesQueuedEvents()
    {
        VirtualClock clock;
        EventLog log(clock, QStringLiteral("/nonexistent"));
        bool handled = false;
        QMetaObject::invokeMethod(this, [&handled] { handled = true; }, Qt::QueuedConnection);
        log.OutlogDisplay(QStringLiteral("x"), clBlue);
        QVERIFY(handled);
    }
};

QTEST_MAIN(EventLogTest)
#include "eventlog_test.moc"
