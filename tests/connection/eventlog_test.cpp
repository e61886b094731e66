// The event log: pane lines with their time and colour, "Log.txt" lines with their stamp,
// CR LF removal and the Windows-1251 bytes.

#include "FaultyFileSystem.h"
#include "VirtualClock.h"
#include "core/connection/EventLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace olmar;
using olmartest::FaultyFileSystem;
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
        // _Outlog puts the line in the pane and also in the file, while OutlogDisplay only adds it
        // to the pane, so just one file line is expected below.
        log._Outlog(QStringLiteral("Считывание настроек..."), clGreen);
        log.OutlogDisplay(QString(), clRed);
        // Three lines: the starting empty line plus one for each of the two calls. An empty
        // message still gets its time and two blanks.
        QCOMPARE(pane.lineCount(), 3);
        QCOMPARE(pane.lineText(1), QStringLiteral("14:05:07  Считывание настроек..."));
        QCOMPARE(pane.lineColor(1), clGreen);
        QCOMPARE(pane.lineText(2), QStringLiteral("14:05:07  "));
        QCOMPARE(pane.lineColor(2), clRed);
        // The starting line keeps the default window-text colour and is not recoloured by later
        // messages.
        QCOMPARE(pane.lineColor(0), clWindowText);
        // the empty pane-only message wrote nothing to the file
        QCOMPARE(fileBytes(log).count('\n'), 1);
    }

    // A CR LF pair splits the pane line. The part after it starts a new pane line with no time but
    // in the same colour. In the file the pair is dropped and the text runs on as one line.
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
        // File line layout: day.month.two-digit-year, time with milliseconds after a colon, a tab,
        // the text, then CR LF.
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
        // Traced for the pane: "\r" after TC and "\n" after 220 become blanks. In "\r\r\n" the
        // inner pair ends the line and the first CR becomes the blank after v2. In the file only
        // the pair goes, so "v2\r" is joined straight to "next".
        log._Outlog(QStringLiteral("X10: TC\r220\nv2\r\r\nnext"), clBlue);
        QCOMPARE(pane.lineCount(), 3);
        QCOMPARE(pane.lineText(1), QStringLiteral("14:05:07  X10: TC 220 v2 "));
        QCOMPARE(pane.lineText(2), QStringLiteral("next"));
        QCOMPARE(pane.lineColor(1), clBlue);
        QCOMPARE(pane.lineColor(2), clBlue);
        QCOMPARE(fileBytes(log), QByteArray("08.12.26 14:05:07:045\tX10: TC\r220\nv2\rnext\r\n"));
    }

    // Only CR followed by LF counts as a pair. Removal repeats when a removed pair brings a CR and
    // an LF together: "\r\r\n\n" loses its inner pair, and the "\r\n" left behind goes too.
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
        // removeCrLfPairs is static and is checked apart from any log object.
        QCOMPARE(EventLog::removeCrLfPairs(in), out);
    }

    // Once the pairs are gone the text is empty. No file line is written, so Log.txt is never
    // created, yet the pane still gets a line with the time.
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

    // WriteToLog appends after what an earlier run left and keeps the message's own CR LF pairs.
    // It adds one more CR LF and writes Cyrillic as Windows-1251 bytes.
    void writeToLogKeepsMessageAndAppendsInWindows1251()
    {
        QTemporaryDir dir;
        {
            QFile f(dir.filePath(QStringLiteral("Log.txt")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier run\r\n");
        }
        // A clock started at a chosen moment shows the stamp's zero padding: two-digit year and
        // three-digit milliseconds.
        VirtualClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6)));
        EventLog log(clock, dir.path());
        log.WriteToLog(QStringLiteral("Дата\r\nOK\r\n"));
        const QByteArray expected = QByteArray("earlier run\r\n02.01.26 03:04:05:006\t")
                                    + QByteArray("\xC4\xE0\xF2\xE0") + "\r\nOK\r\n\r\n";
        QCOMPARE(fileBytes(log), expected);
    }

    // 14:05:07.045 plus 955 ms gives 14:05:08.000. The stamp shows the clock at the moment the
    // line is written.
    void fileLineReadsTheClockAgain()
    {
        VirtualClock clock;
        QTemporaryDir dir;
        EventLog log(clock, dir.path());
        clock.advance(955);
        log.WriteToLog(QStringLiteral("x"));
        QVERIFY(fileBytes(log).startsWith("08.12.26 14:05:08:000\t"));
    }

    // A log file that cannot be written: the pane says so once, in red, with the file and the
    // reason, goes on showing lines, and each line tries the file again, so that the log
    // resumes as soon as the cause is gone; a new failure after that is said again.
    void unwritableLogIsSaidOnceAndTriedAgain_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("Log.txt is a folder") << "folder";
        QTest::newRow("disk full") << "full";
        QTest::newRow("folder missing") << "missing";
    }
    void unwritableLogIsSaidOnceAndTriedAgain()
    {
        QFETCH(QString, cause);
        VirtualClock clock;
        QTemporaryDir dir;
        FaultyFileSystem fs;
        // For "missing" the log folder is a subfolder that breakIt deletes and mendIt makes again.
        const QString folder = cause == QLatin1String("missing") ? dir.filePath(QStringLiteral("gone")) : dir.path();
        EventLog log(clock, folder, fs);
        const QString path = log.logFilePath();
        QString reason;
        // Each cause also sets the system text expected for its errno, which the failure line must
        // carry.
        const auto breakIt = [&] {
            if (cause == QLatin1String("folder")) {
                // A directory at the path Log.txt would take makes the open fail.
                QVERIFY(QDir().mkpath(path));
                reason = systemReason(EISDIR);
            } else if (cause == QLatin1String("full")) {
                fs.room = 0;
                reason = systemReason(ENOSPC);
            } else {
                QDir(folder).removeRecursively();
                reason = systemReason(ENOENT);
            }
        };
        // mendIt undoes every cause, whichever one was applied, so one lambda serves all three
        // rows.
        const auto mendIt = [&] {
            QFile::remove(path);
            QDir(path).removeRecursively();
            fs.room = -1;
            QDir().mkpath(folder);
        };
        // %1 is filled with the native path now. %2 is left open for the reason, which is known
        // only after breakIt.
        const QString said = QStringLiteral("14:05:07  Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(path));
        LogLines &pane = log.lines();

        breakIt();
        log._Outlog(QStringLiteral("first"), clBlue);
        log.WriteToLog(QStringLiteral("file only"));
        log._Outlog(QStringLiteral("second"), clGreen);
        // Four lines: the empty first line, "first", one red failure line and "second". Neither
        // WriteToLog nor "second" repeated the failure.
        QCOMPARE(pane.lineCount(), 4);
        QCOMPARE(pane.lineText(1), QStringLiteral("14:05:07  first"));
        QCOMPARE(pane.lineText(2), said.arg(reason));
        QCOMPARE(pane.lineColor(2), clRed);
        QCOMPARE(pane.lineText(3), QStringLiteral("14:05:07  second"));

        mendIt();
        log._Outlog(QStringLiteral("third"), clBlue);
        // Only "third" reaches the file, since every earlier line failed.
        QCOMPARE(fileBytes(log), QByteArray("08.12.26 14:05:07:045\tthird\r\n"));

        // The file from "third" has to go first, or mkpath could not make a folder at its path.
        QFile::remove(path);
        breakIt();
        log._Outlog(QStringLiteral("fourth"), clBlue);
        QCOMPARE(pane.lineCount(), 7);
        QCOMPARE(pane.lineText(6), said.arg(reason));
        mendIt();
    }

    // "Log.txt" as a symbolic link: appended to only when it leads to a regular file of the
    // user running the program; never created at the end of a link.
    void logLinkFollowedOnlyToOwnRegularFile_data()
    {
        QTest::addColumn<QString>("user");   // "plain" (the test's own user, never root), "other", "root"
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QString>("reason"); // empty when the line is written
        QTest::newRow("own file") << "plain" << true << "";
        QTest::newRow("another user's file") << "other" << true << "другого пользователя";
        QTest::newRow("nothing") << "plain" << false << "несуществующий файл";
        QTest::newRow("as root, a file of root") << "root" << true << "от имени администратора (root)";
    }
    void logLinkFollowedOnlyToOwnRegularFile()
    {
        QFETCH(QString, user);
        QFETCH(bool, targetExists);
        QFETCH(QString, reason);
        // The root row needs an effective user id of 0, so it is skipped otherwise.
        if (user == QLatin1String("root") && ::geteuid() != 0)
            QSKIP("runs only as root");
        VirtualClock clock;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("passwd"));
        if (targetExists) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("root:x:0:0\n");
        }
        FaultyFileSystem fs;
        // fs.user is shifted by one, so the user fs reports no longer matches the target's owner.
        if (user == QLatin1String("other"))
            fs.user += 1;
        // As root for real, the system's own file system: the link leads to a file of root.
        EventLog log(clock, dir.path(), user == QLatin1String("root") ? FileSystem::system() : fs);
        // Log.txt is made a symbolic link to the target before any line is logged.
        QVERIFY(QFile::link(target, log.logFilePath()));
        if (user == QLatin1String("plain"))
            QVERIFY(runAsPlainUser(fs, {target, log.logFilePath()}));
        log._Outlog(QStringLiteral("line"), clBlue);

        QFile f(target);
        // On success the line is appended after the target's content, and the pane holds only the
        // empty line and "line", with no red failure line.
        if (reason.isEmpty()) {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("root:x:0:0\n08.12.26 14:05:07:045\tline\r\n"));
            QCOMPARE(log.lines().lineCount(), 2);
            return;
        }
        // On refusal the red line at index 2 names the reason. The target keeps its bytes, or is
        // still absent when it never existed.
        QVERIFY2(log.lines().lineText(2).contains(reason), qPrintable(log.lines().lineText(2)));
        QCOMPARE(log.lines().lineColor(2), clRed);
        if (targetExists) {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("root:x:0:0\n"));
        } else {
            QVERIFY(!f.exists());
        }
    }

    void charactersWithoutCodeBecomeQuestionMarks()
    {
        // Ё and № have Windows-1251 codes. The CJK character has none and becomes '?', and A is
        // unchanged.
        QCOMPARE(toWindows1251(QStringLiteral("Ё№\u4e2dA")), QByteArray("\xA8\xB9?A"));
    }

    void deleteLastLineRemovesOnlyTheLastLine()
    {
        VirtualClock clock;
        // A folder that does not exist does no harm here, because OutlogDisplay never touches the
        // file.
        EventLog log(clock, QStringLiteral("/nonexistent"));
        LogLines &pane = log.lines();
        log.OutlogDisplay(QStringLiteral("one"), clBlue);
        log.OutlogDisplay(QStringLiteral("two"), clGreen);
        // Only "two" is removed. "three" then takes index 2, and "one" keeps its line and colour.
        pane.deleteLastLine();
        log.OutlogDisplay(QStringLiteral("three"), clGreen);
        QCOMPARE(pane.lineCount(), 3);
        QCOMPARE(pane.lineText(1), QStringLiteral("14:05:07  one"));
        QCOMPARE(pane.lineColor(1), clBlue);
        QCOMPARE(pane.lineText(2), QStringLiteral("14:05:07  three"));
    }

    // The queued lambda is handled during OutlogDisplay, so logging to the pane runs pending
    // events.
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
