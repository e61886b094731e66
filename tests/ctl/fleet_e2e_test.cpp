// End to end: `olmar7ctl apply` to simulated units on pseudo-terminals, in real time.

#include "../e2e/SimProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

namespace {

// A finished run of olmar7ctl.
struct CtlRun {
    // Holds the exit code only when the process ended normally. It is -1 when it crashed or ran
    // past the timeout, which matches none of the statuses the tests expect.
    int status = -1;
    QString out;
    QStringList errLines;
};

// Runs the program named by OLMAR7_CTL and waits up to 180000 ms for it to finish. On timeout it
// kills the child and waits again, so no process outlives the test, and returns status -1 with
// empty output. Both pipes are read only once the process has ended.
CtlRun runCtl(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("OLMAR7_CTL"), args);
    CtlRun run;
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    // Empty parts are skipped so the trailing newline adds no blank entry, which would fail the
    // check that every log line names its unit.
    run.errLines = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

// Returns an empty array when the file cannot be opened, so a record the simulator never wrote
// reads the same as an empty one. A missing summary parses to an empty JSON object whose values
// read as 0.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opens and every byte is written; callers wrap it in QVERIFY.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class FleetEndToEndTest : public QObject {
    Q_OBJECT
private:
    // One temporary folder shared by every test function; records, fleet files, summaries and logs
    // go here, and files with reused names such as Log.txt are overwritten.
    QTemporaryDir dir_;
    // Path of the profile that initTestCase writes once; every apply in this class uses it.
    QString profile_;

    QString path(const QString &name) const { return dir_.filePath(name); }

private slots:
    // A QSKIP in initTestCase skips every test in the class, so the run passes without the two
    // programs.
    void initTestCase()
    {
        if (qEnvironmentVariable("OLMAR7_CTL").isEmpty() || qEnvironmentVariable("OLMAR7_SIM").isEmpty())
            QSKIP("olmar7ctl or olmar7-sim is not available");
        QVERIFY(dir_.isValid());
        // A profile that holds only two values: the rest of each unit is left as it is.
        profile_ = path(QStringLiteral("unit.json"));
        // The profile sets sensors.sample to "20" and identity.DEVNAME to "PROFILE". Each fleet
        // row overrides DEVNAME, so a unit's record should show "North i" and never "PROFILE".
        QVERIFY(writeAll(profile_, "{\n    \"format\": 1,\n    \"sensors\": {\n        \"sample\": \"20\"\n    },\n"
                                   "    \"identity\": {\n        \"DEVNAME\": \"PROFILE\"\n    }\n}\n"));
    }

    // Four units on four ports; one vanishes in the middle of its write. The other three are
    // written, the fourth is reported failed with its reason, and the status says so.
    void fleetWithAUnitThatVanishes()
    {
        // Held by unique_ptr so each SimProcess keeps its address as the vector grows and lives
        // until the function ends, after the ctl run is over.
        std::vector<std::unique_ptr<SimProcess>> sims;
        QStringList devices;
        for (int i = 1; i <= 4; ++i) {
            // Each simulator records what it receives in its own file, record-1 to record-4, read
            // back after the run.
            QStringList args{QStringLiteral("--record"), path(QStringLiteral("record-%1").arg(i))};
            // Only the third simulator vanishes, and it does so on DEVNAME, so U3 fails after the
            // sample value has gone through.
            if (i == 3)
                args << QStringLiteral("--vanish-at") << QStringLiteral("DEVNAME");
            sims.push_back(std::make_unique<SimProcess>());
            // start returns the simulated unit's device path; an empty path means the simulator
            // did not come up.
            devices << sims.back()->start(args);
            QVERIFY(!devices.last().isEmpty());
        }
        // Row i reads as "Ui,<device i>,North i", for example "U2,<device 2>,North 2".
        QByteArray csv = "unit,port,identity.DEVNAME\n";
        for (int i = 1; i <= 4; ++i)
            csv += QStringLiteral("U%1,%2,North %1\n").arg(i).arg(devices[i - 1]).toUtf8();
        const QString fleet = path(QStringLiteral("fleet.csv"));
        QVERIFY(writeAll(fleet, csv));
        const QString summaryPath = path(QStringLiteral("summary.json"));

        const CtlRun run = runCtl({QStringLiteral("apply"), profile_, QStringLiteral("--units"), fleet,
                                   QStringLiteral("--summary-json"), summaryPath, QStringLiteral("--log"),
                                   path(QStringLiteral("Log.txt"))});
        // The fleet status 6 is expected when any unit fails; the summary's own exitStatus must
        // agree with it.
        QCOMPARE(run.status, 6);

        const QJsonObject summary = QJsonDocument::fromJson(readAll(summaryPath)).object();
        QCOMPARE(summary.value(QStringLiteral("ok")).toInt(), 3);
        QCOMPARE(summary.value(QStringLiteral("failed")).toInt(), 1);
        QCOMPARE(summary.value(QStringLiteral("exitStatus")).toInt(), 6);
        const QJsonArray units = summary.value(QStringLiteral("units")).toArray();
        // The units keep the fleet file's order, so entry i-1 is Ui.
        QCOMPARE(units.size(), 4);
        for (int i = 1; i <= 4; ++i) {
            const QJsonObject unit = units.at(i - 1).toObject();
            QCOMPARE(unit.value(QStringLiteral("unit")).toString(), QStringLiteral("U%1").arg(i));
            const QByteArray record = readAll(path(QStringLiteral("record-%1").arg(i)));
            if (i == 3) {
                QCOMPARE(unit.value(QStringLiteral("result")).toString(), QStringLiteral("failed"));
                // The failed unit carries its own status 4, apart from the fleet's 6.
                QCOMPARE(unit.value(QStringLiteral("exitStatus")).toInt(), 4);
                QVERIFY(!unit.value(QStringLiteral("reason")).toString().isEmpty());
                // The period went before the unit vanished at its name, and it confirmed it.
                QCOMPARE(unit.value(QStringLiteral("written")).toInt(), 1);
                // Profile values come before the row's DEVNAME in the write, so exactly one value
                // was written and verified before the unit vanished.
                QCOMPARE(unit.value(QStringLiteral("writtenValues")).toArray(),
                         QJsonArray{QStringLiteral("sensors.sample")});
                QCOMPARE(unit.value(QStringLiteral("notVerified")).toArray(),
                         QJsonArray{QStringLiteral("identity.DEVNAME")});
                // U3's record is partial, so the name and sample checks below are for the three
                // finished units only.
                continue;
            }
            QCOMPARE(unit.value(QStringLiteral("result")).toString(), QStringLiteral("ok"));
            QCOMPARE(unit.value(QStringLiteral("written")).toInt(), 2);
            // Each unit got the profile with its own name.
            QVERIFY2(record.contains(QStringLiteral("DEVNAME=North %1\r\n").arg(i).toUtf8()), record.constData());
            QVERIFY(record.contains("sample=20\r\n"));
        }

        // The summary table: a header and a line per unit; the failed one gives its reason.
        const QStringList table = run.out.split(u'\n', Qt::SkipEmptyParts);
        // Five lines are one header plus four units.
        QCOMPARE(table.size(), 5);
        QVERIFY(table[3].startsWith(QStringLiteral("U3 ")));
        QVERIFY(table[3].contains(QStringLiteral("failed")));
        // Every log line names its unit.
        QVERIFY(!run.errLines.isEmpty());
        // The word boundaries accept "U3" as a word but not inside a longer token such as "U31".
        for (const QString &line : run.errLines)
            QVERIFY2(line.contains(QRegularExpression(QStringLiteral("\\bU[1-4]\\b"))), qPrintable(line));
    }

    // Ctrl+C on the fleet reaches the writes under way; the unit waiting for a busy port is
    // skipped, and the summary is still printed and kept.
    void ctrlCStopsTheFleetAndKeepsTheSummary()
    {
        std::vector<std::unique_ptr<SimProcess>> sims;
        QStringList devices;
        for (int i = 1; i <= 2; ++i) {
            sims.push_back(std::make_unique<SimProcess>());
            // A reply delay of 1500 ms keeps both writes in progress long enough for the SIGINT to
            // arrive while they run.
            devices << sims.back()->start({QStringLiteral("--reply-delay"), QStringLiteral("1500")});
            QVERIFY(!devices.last().isEmpty());
        }
        const QString fleet = path(QStringLiteral("stop.csv"));
        // S1 is on the first device, while S2 and S3 share the second, so S3 must wait for S2's
        // port and is still waiting when the stop comes.
        QVERIFY(writeAll(fleet, QStringLiteral("unit,port\nS1,%1\nS2,%2\nS3,%2\n").arg(devices[0], devices[1]).toUtf8()));
        const QString summaryPath = path(QStringLiteral("stop-summary.json"));
        const QString log = path(QStringLiteral("stop-log.txt"));
        // Started by hand instead of through runCtl because the test must signal the process while
        // it runs.
        QProcess apply;
        apply.start(qEnvironmentVariable("OLMAR7_CTL"),
                    {QStringLiteral("apply"), profile_, QStringLiteral("--units"), fleet, QStringLiteral("--summary-json"),
                     summaryPath, QStringLiteral("--log"), log});
        QVERIFY(apply.waitForStarted());
        // Both writes are connecting when the stop comes.
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log).count("S1") > 0 && readAll(log).count("S2") > 0, 30000);
        ::kill(pid_t(apply.processId()), SIGINT);
        QVERIFY(apply.waitForFinished(60000));
        // 130 is the shell convention of 128 plus the signal number, with SIGINT being 2.
        QCOMPARE(apply.exitCode(), 130);
        // Four lines are the header plus all three units, so the table is printed even after a
        // stop.
        QCOMPARE(QString::fromUtf8(apply.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size(), 4);

        const QJsonObject summary = QJsonDocument::fromJson(readAll(summaryPath)).object();
        QCOMPARE(summary.value(QStringLiteral("exitStatus")).toInt(), 130);
        // All three count as failed, including S3, which never started.
        QCOMPARE(summary.value(QStringLiteral("failed")).toInt(), 3);
        const QJsonArray units = summary.value(QStringLiteral("units")).toArray();
        QVERIFY(units.at(0).toObject().value(QStringLiteral("started")).toBool());
        QVERIFY(units.at(1).toObject().value(QStringLiteral("started")).toBool());
        // S3 waited for S2's port and was never started; it still carries a reason, as the loop
        // below checks.
        QVERIFY(!units.at(2).toObject().value(QStringLiteral("started")).toBool());
        for (const QJsonValue &unit : units)
            QVERIFY(!unit.toObject().value(QStringLiteral("reason")).toString().isEmpty());
    }

    // A fleet file that cannot be used is reported with its line, and no unit hears anything.
    void badFleetFileSendsNothing_data()
    {
        // Each csv holds %1 where the simulator's device path is put in by the test function.
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown key") << QByteArray("port,settings.NOSUCH\n%1,x\n") << "line 1: unknown key \"settings.NOSUCH\"";
        QTest::newRow("read-only key") << QByteArray("port,identity.DEVVERS\n%1,x\n") << "line 1: \"identity.DEVVERS\" is read-only";
        QTest::newRow("malformed") << QByteArray("port,identity.DEVNAME\n%1,\"x\n") << "line 2: a quote is not closed";
        // The second unit's phone is refused before the first unit is called.
        QTest::newRow("refused value") << QByteArray("port,settings.mobile1\n%1,89001234567\n%1,890012345\n")
                                       << "line 3: settings.mobile1: Значение [Номер телефона 1] = 890012345не перезаписано!";
        QTest::newRow("unknown column") << QByteArray("port,name\n%1,x\n") << "line 1: unknown column \"name\"";
    }
    // Checks that a bad fleet file ends with status 2, prints no table, reports the expected
    // error, and leaves the simulator's record empty, proving not a byte reached the unit.
    void badFleetFileSendsNothing()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, error);
        const QString record = path(QStringLiteral("record-bad"));
        // Every data row reuses the same record file, so a record left from an earlier row would
        // be mistaken for traffic.
        QFile::remove(record);
        SimProcess sim;
        const QString device = sim.start({QStringLiteral("--record"), record});
        QVERIFY(!device.isEmpty());
        const QString fleet = path(QStringLiteral("bad.csv"));
        // QString::arg fills every %1, so both rows of "refused value" name the same device.
        QVERIFY(writeAll(fleet, QString::fromUtf8(csv).arg(device).toUtf8()));
        const CtlRun run = runCtl({QStringLiteral("apply"), profile_, QStringLiteral("--units"), fleet,
                                   QStringLiteral("--log"), path(QStringLiteral("Log.txt"))});
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        // The error lines are joined so the expected message may sit on any line of the error
        // output.
        QVERIFY2(run.errLines.join(u'\n').contains(error), qPrintable(run.errLines.join(u'\n')));
        QVERIFY(readAll(record).isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(FleetEndToEndTest)
#include "fleet_e2e_test.moc"
