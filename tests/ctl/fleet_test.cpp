// The fleet of `olmar7ctl apply`: the fleet file, and the runner against a stand-in for the
// child `olmar7ctl write` (a shell script that acts by the name of its port), so that the
// order of the units, their failures and the stop are seen without any unit.

#include "ctl/fleet/Apply.h"
#include "ctl/fleet/Fleet.h"
#include "ctl/fleet/FleetFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace olmar::fleet;

namespace {

// Stands in for `olmar7ctl write PROFILE --port P [--phone N] --yes --unit U --result-json R`.
// The port's name picks what it does:
//   ok*     takes the port (a second writer on it at the same time fails), reports success
//           with as many values written as the profile has lines
//   meet*   succeeds only if $MEET units named meet* run at the same time (it looks
//           $MEET_TRIES times, 0.1 s apart)
//   fail*   logs a line and reports a unit that does not answer (status 4)
//   silent* ends with status 3 and no report
//   lying*  reports success but ends with status 5
//   wait*   runs until SIGINT, then reports what it did and ends with status 130
//   die*    runs until a signal ends it
// Every run records its arguments in $DIR/args-<unit>.
const char *const StandIn = R"SH(#!/bin/bash
profile=$2; shift 2
args="$*"
while [ $# -gt 0 ]; do
  case $1 in
    --port) port=$2; shift;; --phone) phone=$2; shift;;
    --unit) unit=$2; shift;; --result-json) res=$2; shift;;
  esac
  shift
done
echo "$args" > "$DIR/args-$unit"
cp "$profile" "$DIR/profile-$unit"
name=$(basename "$port")
report() { printf '{"unit":"%s","result":"%s","exitStatus":%s,"written":%s,"refused":0,"notVerified":[%s],"reason":"%s","seconds":0.1}' "$unit" "$1" "$2" "$3" "$4" "$5" > "$res"; }
case $name in
  ok*)
    lock="$DIR/lock-$name"
    if ! mkdir "$lock" 2>/dev/null; then report failed 4 0 "" "port busy"; exit 4; fi
    echo "$unit: connected" >&2
    echo "settings.APN: a -> b"
    sleep 0.3
    rmdir "$lock"
    report ok 0 "$(wc -l < "$profile")" "" ""; exit 0;;
  meet*)
    touch "$DIR/meet-$unit"
    for i in $(seq "${MEET_TRIES:-100}"); do
      [ "$(ls "$DIR" | grep -c '^meet-')" -ge "$MEET" ] && { report ok 0 1 "" ""; exit 0; }
      sleep 0.1
    done
    report failed 4 0 "" "alone"; exit 4;;
  fail*)
    echo "$unit: the unit does not answer" >&2
    report failed 4 2 '"sensors.sample"' "the unit does not answer"; exit 4;;
  silent*) exit 3;;
  lying*) report ok 0 1 "" ""; exit 5;;
  wait*)
    trap 'report failed 130 1 "" "stopped"; exit 130' INT
    touch "$DIR/waiting-$unit"
    for i in $(seq 300); do sleep 0.1; done
    exit 0;;
  die*)
    touch "$DIR/waiting-$unit"
    exec sleep 30;;
esac
exit 99
)SH";

// Builds a unit with only its port, label and optional phone set; every other field keeps its
// default.
FleetUnit unit(const QString &port, const QString &label, const QString &phone = {})
{
    FleetUnit u;
    u.port = port;
    u.label = label;
    u.phone = phone;
    return u;
}

// Stands in for the profile's own overrides: "section.key" sets a key of an existing section.
std::optional<QByteArray> overrideProfile(const QByteArray &profile,
                                          const QList<std::pair<QString, QString>> &overrides, QString *error)
{
    // Only a JSON object is accepted; anything else, such as the "{" written by the
    // malformed-profile case, gives "not JSON".
    const QJsonDocument document = QJsonDocument::fromJson(profile);
    if (!document.isObject()) {
        *error = QStringLiteral("not JSON");
        return std::nullopt;
    }
    QJsonObject object = document.object();
    // Each key splits at its first dot into section and name; for example "identity.DEVNAME" =
    // "North" applied to {"identity": {"DEVNAME": "x"}} gives {"identity": {"DEVNAME": "North"}}.
    // A section the profile lacks, such as "nosuch", stops with an unknown-key error.
    for (const auto &[key, value] : overrides) {
        const QString section = key.section(u'.', 0, 0);
        if (!object.contains(section)) {
            *error = QStringLiteral("unknown key \"%1\"").arg(key);
            return std::nullopt;
        }
        // A section that is not an object reads as an empty one, so the insert then replaces it
        // with an object holding only this key.
        QJsonObject values = object.value(section).toObject();
        // section(u'.', 1) keeps everything after the first dot, so "a.b.c" sets the key "b.c"
        // inside section "a".
        values.insert(key.section(u'.', 1), value);
        object.insert(section, values);
    }
    return QJsonDocument(object).toJson();
}

} // namespace

class FleetTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString program_;
    // Lines the runner hands to its line callback during the last run, cleared at the start of
    // each run.
    QStringList lines_;

    // Runs the units through the stand-in and returns the results; the children's lines are
    // in lines_.
    QList<UnitResult> run(const QList<FleetUnit> &units, int jobs = 0,
                          const std::function<void(FleetRunner &)> &whileRunning = {}, bool quiet = false)
    {
        QList<FleetJob> jobList;
        for (const FleetUnit &u : units)
            jobList.append({u, QByteArray("{\n\"format\": 1\n}\n")});
        lines_.clear();
        // The options are the program, extra arguments for the child (the args test finds --quiet
        // at the end of the child's command line), the job count and quiet. Every runner line is
        // collected into lines_.
        FleetRunner runner(jobList, {program_, {QStringLiteral("--quiet")}, jobs, quiet},
                           [this](const QString &line) { lines_.append(line); });
        QSignalSpy finished(&runner, &FleetRunner::finished);
        runner.start();
        if (whileRunning)
            whileRunning(runner);
        // finished may already have been emitted while whileRunning was processing events, and
        // waiting then would block for a second signal that never comes.
        if (finished.isEmpty())
            finished.wait(60000);
        [&] { QCOMPARE(finished.size(), 1); }();
        return runner.results();
    }
    QString port(const QString &name) const { return dir_.filePath(name); }
    // Writes the file in the temporary folder and returns its full path; only the open is
    // verified, not the write.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        QFile file(dir_.filePath(name));
        [&] { QVERIFY(file.open(QIODevice::WriteOnly)); }();
        file.write(content);
        return file.fileName();
    }
    QByteArray readFile(const QString &name)
    {
        QFile file(dir_.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Error lines that runApply hands to its error callback, cleared before each apply.
    QStringList errors_;
    // Runs the whole command with the test's overrideProfile and a column check that rejects any
    // key starting with "bad.". The output callback collects the printed text into out; the third
    // callback is left empty. Returns runApply's status.
    int apply(const QString &profile, const QString &units, const QString &summary, QString *out)
    {
        ApplyRequest request;
        request.profilePath = profile;
        request.unitsPath = units;
        request.summaryJsonPath = summary;
        request.program = program_;
        errors_.clear();
        // An empty string accepts the key. The "unknown column left empty" case shows this check
        // is made at the header even when every field of the column is empty.
        const auto checkKey = [](const QString &key) {
            return key.startsWith(QStringLiteral("bad.")) ? QStringLiteral("unknown key \"%1\"").arg(key) : QString();
        };
        return runApply(request, overrideProfile, checkKey,
                        {[out](const QString &text) { *out += text; },
                         [this](const QString &line) { errors_.append(line); },
                         {}});
    }
    // Sets how many meet* units must run together and how often each looks, for children started
    // after this call. Stale meet-* markers are removed so an earlier run cannot be counted. With
    // meet(2, 10) each child looks 10 times, 0.1 s apart, about one second in all.
    void meet(int units, int tries)
    {
        qputenv("MEET", QByteArray::number(units));
        qputenv("MEET_TRIES", QByteArray::number(tries));
        for (const QString &name : QDir(dir_.path()).entryList({QStringLiteral("meet-*")}, QDir::Files))
            QFile::remove(dir_.filePath(name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        program_ = dir_.filePath(QStringLiteral("olmar7ctl-standin"));
        QFile script(program_);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(StandIn);
        script.close();
        // Without the owner's execute bit the runner could not start the script.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("DIR", dir_.path().toLocal8Bit());
    }

    void csvRecords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("records"); // records joined by "|", fields by ";", line first

        QTest::newRow("plain, LF") << "a,b\n1,2\n" << "1;a;b|2;1;2";
        QTest::newRow("CR LF, no final break") << "a,b\r\n1,2" << "1;a;b|2;1;2";
        // The byte order mark is dropped, so the header field is "a" and not the mark followed by
        // "a".
        QTest::newRow("byte order mark") << QString(QChar(0xFEFF)) + "a\n1\n" << "1;a|2;1";
        QTest::newRow("blank lines skipped") << "a\n\n1\n\r\n2\n" << "1;a|3;1|5;2";
        QTest::newRow("empty fields") << "a,b,c\n,,\n" << "1;a;b;c|2;;;";
        QTest::newRow("quoted comma and quote") << "a\n\"x, \"\"y\"\"\"\n" << "1;a|2;x, \"y\"";
        QTest::newRow("quoted line break keeps line numbers")
            << "a,b\n\"one\ntwo\",3\n4,5\n" << "1;a;b|2;one\ntwo;3|4;4;5";
        // A line that holds only "" is one record with one empty field, unlike a blank line, which
        // is skipped.
        QTest::newRow("quoted empty field is a record") << "a\n\"\"\n" << "1;a|2;";
    }
    void csvRecords()
    {
        QFETCH(QString, text);
        QFETCH(QString, records);
        QString error;
        // parseCsv returns an empty optional on failure, with the reason in error.
        const auto parsed = parseCsv(text, &error);
        QVERIFY2(parsed, qPrintable(error));
        QStringList got;
        for (const CsvRecord &r : *parsed)
            got.append(QString::number(r.line) + u';' + r.fields.join(u';'));
        QCOMPARE(got.join(u'|'), records);
    }

    void malformedFleetFiles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");

        QTest::newRow("unclosed quote names its line")
            << "port\n/dev/a\n\"/dev/b\n/dev/c\n" << "line 3: a quote is not closed";
        QTest::newRow("text after a closing quote") << "port\n\"/dev/a\"x\n"
                                                    << "line 2: a comma or the end of the line must follow";
        QTest::newRow("quote inside a field") << "port\n/dev/a\"b\n" << "line 2: a quote inside a field";
        QTest::newRow("too few fields") << "port,phone\n/dev/a,1\n/dev/b\n" << "line 3: 1 fields where the header has 2";
        QTest::newRow("too many fields") << "port\n/dev/a,1\n" << "line 2: 2 fields where the header has 1";
        QTest::newRow("no port column") << "phone,identity.DEVNAME\n1,a\n" << "line 1: no \"port\" column";
        QTest::newRow("unknown column") << "port,name\n/dev/a,x\n" << "line 1: unknown column \"name\"";
        QTest::newRow("column twice") << "port,settings.APN,settings.APN\n/dev/a,x,y\n"
                                      << "line 1: the column \"settings.APN\" appears twice";
        QTest::newRow("empty column name") << "port,\n/dev/a,x\n" << "line 1: a column has no name";
        QTest::newRow("empty port") << "port,phone\n/dev/a,\n,89001234567\n" << "line 3: no port";
        // An empty file and a header with no rows get different messages.
        QTest::newRow("empty file") << "" << "the file is empty";
        QTest::newRow("header only") << "port\n" << "the file names no unit";
    }
    void malformedFleetFiles()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QString message;
        // Only the start of the message is compared, so it may go on with more detail.
        QVERIFY(!parseFleetFile(text, &message));
        QVERIFY2(message.startsWith(error), qPrintable(message));
    }

    void fleetFileUnits()
    {
        const QString text = QStringLiteral(
            "port,phone,identity.DEVNAME,settings.APN,unit\n"
            "/dev/ttyUSB0,,\"Pump, north\",internet,\n"
            "/dev/ttyUSB1,89001234567,,,\n"
            "/dev/ttyUSB1,89001234568,South,,Station 7\n"
            "/dev/ttyUSB2,,,,\n"
            "/dev/ttyUSB2,,,,\n");
        QString error;
        const auto units = parseFleetFile(text, &error);
        QVERIFY2(units, qPrintable(error));
        QCOMPARE(units->size(), 5);
        const FleetUnit &first = units->at(0);
        QCOMPARE(first.line, 2);
        QCOMPARE(first.label, QStringLiteral("/dev/ttyUSB0"));
        // Only filled override columns count, in column order; port, phone and unit are not
        // overrides.
        QCOMPARE(first.overrides, (QList<std::pair<QString, QString>>{
                                      {QStringLiteral("identity.DEVNAME"), QStringLiteral("Pump, north")},
                                      {QStringLiteral("settings.APN"), QStringLiteral("internet")}}));
        // An empty field leaves the profile's value.
        QVERIFY(units->at(1).overrides.isEmpty());
        QCOMPARE(units->at(1).label, QStringLiteral("/dev/ttyUSB1/89001234567"));
        QCOMPARE(units->at(1).phone, QStringLiteral("89001234567"));
        QCOMPARE(units->at(2).label, QStringLiteral("Station 7"));
        // Two units by the same name are told apart.
        QCOMPARE(units->at(3).label, QStringLiteral("/dev/ttyUSB2"));
        // The second unit named "/dev/ttyUSB2" becomes "/dev/ttyUSB2#2" so the two results can be
        // told apart.
        QCOMPARE(units->at(4).label, QStringLiteral("/dev/ttyUSB2#2"));
    }

    // A bare name and its /dev path are the same port, and a symbolic link resolves to its target.
    void portsAreRecognisedByTheirDevice()
    {
        QCOMPARE(portIdentity(QStringLiteral("ttyS0")), portIdentity(QStringLiteral("/dev/ttyS0")));
        const QString link = dir_.filePath(QStringLiteral("link-tty"));
        // QFile::link makes a symbolic link here, pointing at /dev/null.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), link));
        QCOMPARE(portIdentity(link), QStringLiteral("/dev/null"));
        QVERIFY(portIdentity(QStringLiteral("ttyS0")) != portIdentity(QStringLiteral("ttyS1")));
    }

    // Each unit's failure is its own; the others go on, and every result says what happened.
    void oneUnitsFailureLeavesTheOthers()
    {
        const QList<UnitResult> results = run({
            unit(port(QStringLiteral("ok-1")), QStringLiteral("A"), QStringLiteral("89001234567")),
            unit(port(QStringLiteral("fail-1")), QStringLiteral("B")),
            unit(port(QStringLiteral("silent-1")), QStringLiteral("C")),
            unit(port(QStringLiteral("lying-1")), QStringLiteral("D")),
            unit(port(QStringLiteral("ok-2")), QStringLiteral("E")),
        });
        QCOMPARE(results.size(), 5);
        QVERIFY(results[0].ok);
        // 3 is the line count of the run's profile "{\n\"format\": 1\n}\n", which the ok* branch
        // reports as the values written.
        QCOMPARE(results[0].written, 3);
        QVERIFY(results[0].reason.isEmpty());
        QVERIFY(!results[1].ok);
        QCOMPARE(results[1].exitStatus, 4);
        QCOMPARE(results[1].reason, QStringLiteral("the unit does not answer"));
        QCOMPARE(results[1].notVerified, QStringList{QStringLiteral("sensors.sample")});
        QVERIFY(!results[2].ok);
        // The silent* child writes no report, so the reason is the runner's own, naming the status
        // 3.
        QCOMPARE(results[2].reason, QStringLiteral("the port cannot be opened (status 3)"));
        // A child that says "ok" but ends with an error has failed.
        QVERIFY(!results[3].ok);
        // The exit status comes from the process (5), not from the report's 0.
        QCOMPARE(results[3].exitStatus, 5);
        QVERIFY(!results[3].reason.isEmpty());
        QVERIFY(results[4].ok);

        // The child is told its port, phone, unit and report file, and answers no question.
        QFile args(dir_.filePath(QStringLiteral("args-A")));
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QString line = QString::fromUtf8(args.readAll()).trimmed();
        QVERIFY2(line.contains(QStringLiteral("--phone 89001234567 --yes --unit A --result-json ")), qPrintable(line));
        QVERIFY(line.endsWith(QStringLiteral("--quiet")));
        // Its log lines pass through as they are, what it prints on standard output names it.
        QVERIFY(lines_.contains(QStringLiteral("B: the unit does not answer")));
        QVERIFY(lines_.contains(QStringLiteral("A: connected")));
        QVERIFY(lines_.contains(QStringLiteral("A: settings.APN: a -> b")));

        // A and E succeeded; B, C and D failed, so the counts are 2 and 3.
        const QJsonObject summary = summaryJson(results, 1.0, 6);
        QCOMPARE(summary.value(QStringLiteral("ok")).toInt(), 2);
        QCOMPARE(summary.value(QStringLiteral("failed")).toInt(), 3);
        const QJsonObject b = summary.value(QStringLiteral("units")).toArray().at(1).toObject();
        QCOMPARE(b.value(QStringLiteral("unit")).toString(), QStringLiteral("B"));
        QCOMPARE(b.value(QStringLiteral("result")).toString(), QStringLiteral("failed"));
        QCOMPARE(b.value(QStringLiteral("reason")).toString(), QStringLiteral("the unit does not answer"));

        // Six lines are a header plus five units, so B, the second unit, is at index 2.
        const QStringList table = summaryTable(results).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(table.size(), 6);
        QVERIFY(table[2].startsWith(QStringLiteral("B ")));
        QVERIFY(table[2].contains(QStringLiteral("failed")));
        // The reason is followed by "; not verified: " and the values the child listed.
        QVERIFY(table[2].endsWith(QStringLiteral("the unit does not answer; not verified: sensors.sample")));
    }

    // Quiet, the fleet shows errors only: the units' log lines pass, their diffs do not.
    void quietDropsTheUnitsDiffs()
    {
        // The last argument turns quiet on for the runner.
        const QList<UnitResult> results = run({unit(port(QStringLiteral("ok-1")), QStringLiteral("A"))}, 0, {}, true);
        QCOMPARE(results.size(), 1);
        QVERIFY(results[0].ok);
        QVERIFY(lines_.contains(QStringLiteral("A: connected")));
        // The diff line "settings.APN: a -> b" that the ok* child prints must not appear at all.
        QVERIFY2(!lines_.join(u'\n').contains(QStringLiteral("settings.APN")), qPrintable(lines_.join(u'\n')));
    }

    // Units on different ports run at the same time: each of these succeeds only when all
    // three are running together.
    void unitsOnDifferentPortsRunTogether()
    {
        // Each meet* child looks up to 100 times, about 10 s, and succeeds only once all three
        // markers exist, which happens only if the three run at the same time.
        meet(3, 100);
        const QList<UnitResult> results = run({unit(port(QStringLiteral("meet-1")), QStringLiteral("M1")),
                                               unit(port(QStringLiteral("meet-2")), QStringLiteral("M2")),
                                               unit(port(QStringLiteral("meet-3")), QStringLiteral("M3"))});
        for (const UnitResult &r : results)
            QVERIFY2(r.ok, qPrintable(r.label + u' ' + r.reason));
    }

    // Units sharing a port (one modem) run one after another, and --jobs bounds how many run.
    void unitsSharingAPortRunOneAfterAnother()
    {
        // An ok* child takes the lock-<name> folder and fails with "port busy" if it is already
        // taken, so three successes on ok-shared prove the units ran one at a time.
        const QString shared = port(QStringLiteral("ok-shared"));
        QList<UnitResult> results = run({unit(shared, QStringLiteral("S1"), QStringLiteral("1")),
                                         unit(shared, QStringLiteral("S2"), QStringLiteral("2")),
                                         unit(shared, QStringLiteral("S3"), QStringLiteral("3")),
                                         unit(port(QStringLiteral("ok-other")), QStringLiteral("O"))});
        for (const UnitResult &r : results)
            QVERIFY2(r.ok, qPrintable(r.label + u' ' + r.reason));

        // With one job two units on different ports never run together.
        meet(2, 10);
        results = run({unit(port(QStringLiteral("meet-x")), QStringLiteral("J1")),
                       unit(port(QStringLiteral("meet-y")), QStringLiteral("J2"))},
                      1);
        QVERIFY(!results[0].ok);
        QCOMPARE(results[0].reason, QStringLiteral("alone"));
    }

    // A stop reaches every running child, which reports what it did; the units not yet
    // started are reported as skipped.
    void stopPassesTheSignalOnAndSkipsTheRest()
    {
        // The wait* and die* children create these markers once they are running; a wait* child
        // sets its SIGINT trap before its marker.
        const QString waiting = dir_.filePath(QStringLiteral("waiting-W1"));
        const QString dying = dir_.filePath(QStringLiteral("waiting-W3"));
        // W2 shares W1's port and must wait for it, so it has not started when the stop comes; W3
        // is on its own port and runs beside W1.
        const QList<UnitResult> results = run(
            {unit(port(QStringLiteral("wait-1")), QStringLiteral("W1")),
             unit(port(QStringLiteral("wait-1")), QStringLiteral("W2")),
             unit(port(QStringLiteral("die-1")), QStringLiteral("W3"))},
            0, [&](FleetRunner &runner) {
                // Waiting for both markers makes sure W1's trap is in place and W3 is running
                // before the signal is sent.
                QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(waiting) && QFile::exists(dying), 20000);
                runner.stop(SIGINT);
                QVERIFY(runner.stopped());
            });
        QVERIFY(!results[0].ok);
        QCOMPARE(results[0].exitStatus, 130);
        // The 1 value written comes from the report that W1's trap writes.
        QCOMPARE(results[0].written, 1);
        QCOMPARE(results[0].reason, QStringLiteral("stopped"));
        QVERIFY(!results[1].started);
        QCOMPARE(results[1].reason, QStringLiteral("not started: stopped"));
        QVERIFY(!results[2].ok);
        // The die* child has replaced itself with sleep, which ends on SIGINT with no report, so
        // the runner names the signal.
        QCOMPARE(results[2].reason, QStringLiteral("stopped by signal %1 before it reported").arg(SIGINT));
        // W2, never started, shows as "skipped" in the table.
        QVERIFY(summaryTable(results).contains(QStringLiteral("skipped")));
    }

    // The whole command: every unit gets the profile with its own overrides, the summary
    // is printed and kept as JSON, and a failed unit makes the status non-zero.
    void applyWritesTheSummary()
    {
        const QString profile = writeFile(QStringLiteral("apply-profile.json"),
                                          "{\"format\": 1, \"identity\": {\"DEVNAME\": \"x\"}}");
        const QString units = writeFile(QStringLiteral("apply-units.csv"),
                                        QStringLiteral("unit,port,identity.DEVNAME\n"
                                                       "P1,%1,North\n"
                                                       "P2,%2,\n")
                                            .arg(port(QStringLiteral("ok-p1")), port(QStringLiteral("fail-p2")))
                                            .toUtf8());
        const QString summaryPath = dir_.filePath(QStringLiteral("summary.json"));
        QString out;
        const int status = apply(profile, units, summaryPath, &out);
        QCOMPARE(status, ExitUnitsFailed);

        const QJsonObject p1 = QJsonDocument::fromJson(readFile(QStringLiteral("profile-P1"))).object();
        QCOMPARE(p1.value(QStringLiteral("identity")).toObject().value(QStringLiteral("DEVNAME")).toString(),
                 QStringLiteral("North"));
        const QJsonObject p2 = QJsonDocument::fromJson(readFile(QStringLiteral("profile-P2"))).object();
        QCOMPARE(p2.value(QStringLiteral("identity")).toObject().value(QStringLiteral("DEVNAME")).toString(),
                 QStringLiteral("x"));

        QVERIFY2(out.contains(QStringLiteral("P2 ")) && out.contains(QStringLiteral("the unit does not answer")), qPrintable(out));
        const QJsonObject summary = QJsonDocument::fromJson(readFile(QStringLiteral("summary.json"))).object();
        QCOMPARE(summary.value(QStringLiteral("exitStatus")).toInt(), ExitUnitsFailed);
        QCOMPARE(summary.value(QStringLiteral("ok")).toInt(), 1);
        QCOMPARE(summary.value(QStringLiteral("failed")).toInt(), 1);
        const QJsonArray list = summary.value(QStringLiteral("units")).toArray();
        QCOMPARE(list.at(0).toObject().value(QStringLiteral("result")).toString(), QStringLiteral("ok"));
        QCOMPARE(list.at(1).toObject().value(QStringLiteral("reason")).toString(), QStringLiteral("the unit does not answer"));
    }

    // Whatever is wrong with the files is said before any unit is touched.
    void applyChecksEverythingFirst_data()
    {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("error");
        QTest::newRow("malformed fleet file")
            << "unit,port\nN1,%1\n\"N2,%1\n" << "s.json" << "apply-bad.csv: line 3: a quote is not closed";
        QTest::newRow("unknown profile key")
            << "unit,port,identity.DEVNAME,nosuch.KEY\nN1,%1,a,\nN2,%1,b,c\n" << "s.json"
            << "apply-bad.csv: line 3: unknown key \"nosuch.KEY\"";
        QTest::newRow("unknown column left empty")
            << "unit,port,bad.KEY\nN1,%1,\n" << "s.json" << "apply-bad.csv: line 1: unknown key \"bad.KEY\"";
        QTest::newRow("malformed profile") << "unit,port\nN1,%1\n" << "s.json" << "apply-profile.json: not JSON";
        // The summary's folder is checked before any unit starts, so its absence also ends with
        // status 2.
        QTest::newRow("summary in a missing folder") << "unit,port\nN1,%1\n" << "no/such/s.json"
                                                     << "the summary cannot be written there";
    }
    void applyChecksEverythingFirst()
    {
        QFETCH(QString, csv);
        QFETCH(QString, summary);
        QFETCH(QString, error);
        // The malformed case writes "{" as the profile; the others give an identity section, so
        // identity.DEVNAME overrides apply.
        const QString profile = writeFile(QStringLiteral("apply-profile.json"),
                                          QTest::currentDataTag() == QByteArray("malformed profile") ? "{" : "{\"identity\": {}}");
        const QString units = writeFile(QStringLiteral("apply-bad.csv"), csv.arg(port(QStringLiteral("ok-never"))).toUtf8());
        QString out;
        // Every case ends with status 2, no printed text and exactly one error line.
        QCOMPARE(apply(profile, units, dir_.filePath(summary), &out), 2);
        QVERIFY(out.isEmpty());
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(errors_.first().contains(error), qPrintable(errors_.first()));
        // No args-N* file means no child was started for any unit.
        QVERIFY(QDir(dir_.path()).entryList({QStringLiteral("args-N*")}).isEmpty());
    }

    // A program that does not exist fails the unit with a reason beginning "cannot start"; the
    // size check covers a finished signal sent before the wait.
    void aChildThatCannotStartFailsItsUnitOnly()
    {
        QList<FleetJob> jobs{{unit(port(QStringLiteral("ok-z")), QStringLiteral("Z")), QByteArray("{}")}};
        // The quiet option is left out here and keeps its default.
        FleetRunner runner(jobs, {dir_.filePath(QStringLiteral("no-such-program")), {}, 0}, [](const QString &) {});
        QSignalSpy finished(&runner, &FleetRunner::finished);
        runner.start();
        QVERIFY(finished.size() == 1 || finished.wait(10000));
        QVERIFY(!runner.results().at(0).ok);
        QVERIFY(runner.results().at(0).reason.startsWith(QStringLiteral("cannot start")));
    }

    // The write's own reason names the values it could not verify; the table says it once.
    void summaryNamesUnverifiedValuesOnce()
    {
        UnitResult named;
        named.label = QStringLiteral("A");
        named.started = true;
        named.notVerified = {QStringLiteral("settings.APN")};
        named.reason = QStringLiteral("not verified: settings.APN");
        UnitResult unnamed = named;
        unnamed.label = QStringLiteral("B");
        unnamed.reason = QStringLiteral("the values written could not be read back");
        const QStringList table = summaryTable({named, unnamed}).split(u'\n', Qt::SkipEmptyParts);
        // Two spaces separate the table's last column from the reason.
        QVERIFY2(table[1].endsWith(QStringLiteral("  not verified: settings.APN")), qPrintable(table[1]));
        QCOMPARE(table[1].count(QStringLiteral("not verified")), 1);
        QVERIFY2(table[2].endsWith(QStringLiteral("could not be read back; not verified: settings.APN")),
                 qPrintable(table[2]));
    }

    // TMPDIR points at a plain file while the runner is built, so no temporary folder can be made
    // there; every unit must fail with that reason and the runner must still finish.
    void noTemporaryFolderFailsEveryUnitAndEnds()
    {
        QList<FleetJob> jobs{{unit(port(QStringLiteral("ok-a")), QStringLiteral("A")), QByteArray("{}")},
                             {unit(port(QStringLiteral("ok-b")), QStringLiteral("B")), QByteArray("{}")}};
        // The old value is kept so TMPDIR is put back right after the runner is constructed,
        // before start.
        const QByteArray tmp = qgetenv("TMPDIR");
        // A file where the temporary folder should be made.
        qputenv("TMPDIR", writeFile(QStringLiteral("not-a-folder"), "x").toLocal8Bit());
        FleetRunner runner(jobs, {program_, {}, 0}, [](const QString &) {});
        qputenv("TMPDIR", tmp);
        QSignalSpy finished(&runner, &FleetRunner::finished);
        runner.start();
        QVERIFY(finished.size() == 1 || finished.wait(10000));
        for (const UnitResult &result : runner.results()) {
            QVERIFY(!result.ok);
            QVERIFY2(result.reason.startsWith(QStringLiteral("cannot make a temporary folder")), qPrintable(result.reason));
        }
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(FleetTest)
#include "fleet_test.moc"
