// olmar7ctl end to end: the program itself, run without a display, against the olmar7-sim
// program on a pseudo-terminal in real time. What it prints, its exit statuses, its files and
// the bytes the simulated unit received.

#include "../e2e/SimProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Runs the built olmar7ctl, found through OLMAR7_CTL, as a child process and checks what it
// prints, its exit statuses, the files it writes and the bytes an olmar7-sim unit recorded. Each
// test that needs a unit starts its own Unit, which yields a pseudo-terminal device and a record
// file. ctl, writeWithResult or stopWriteAt then run the program with that Unit's connection
// arguments, and the test reads the record afterwards. The record grows across runs on the same
// unit, so checks on one run take its size beforehand and look only at the later bytes.
struct Run {
    // -1 when the process did not exit normally; otherwise its exit code.
    int status = -1;
    QString out;
    QString err;
};

// Runs olmar7ctl as a script would: no display, no platform plugin, no terminal. With
// `fileSizeLimit`, no file it writes may grow beyond that many bytes: a write past it fails
// part-way, as on a full disk.
Run ctl(const QStringList &args, const QProcessEnvironment &extra = {}, rlim_t fileSizeLimit = 0)
{
    QProcess p;
    // Zero means no limit, so the child process modifier is installed only for a positive size.
    if (fileSizeLimit > 0)
        p.setChildProcessModifier([fileSizeLimit] {
            ::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of ending the program
            // Soft and hard limits are equal, so the child cannot raise the soft limit above it.
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    // Starts from the test's own environment and removes every variable that could point Qt at a
    // display, so the program runs as it would with no display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Extra variables replace inherited ones of the same name, since insert overwrites.
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    p.setProcessEnvironment(env);
    // The null device as standard input is no terminal, so the program has nowhere to ask for
    // confirmation; dryRunAndNoTerminalSendNothing depends on this.
    p.setStandardInputFile(QProcess::nullDevice());
    // An empty OLMAR7_CTL starts nothing, which is why initTestCase skips every test in that case.
    p.start(qEnvironmentVariable("OLMAR7_CTL"), args);
    // A run still going after two minutes is killed, so a hung program cannot stall the whole
    // test.
    if (!p.waitForFinished(120000))
        p.kill();
    // Both streams are read only after the process ended, so they hold all it wrote; a crash gives
    // status -1 instead of an exit code.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A missing or unreadable file gives an empty array, so an absent record or result file compares
// as empty instead of failing here.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On failure QVERIFY returns from this helper only; the failure is still recorded for the calling
// test, which goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A simulated unit on a pseudo-terminal that records what it receives.
struct Unit {
    // Holds the record, the log and the profiles of one test, and is removed together with the
    // Unit.
    QTemporaryDir dir;
    SimProcess sim;
    // The pseudo-terminal path SimProcess::start returned; empty when the simulator did not start.
    QString device;

    // Appends --record to the caller's arguments, so every simulator records what it receives in
    // received.bin in dir; false tells the test to skip.
    bool start(QStringList args = {})
    {
        device = sim.start(args << QStringLiteral("--record") << record());
        return !device.isEmpty();
    }
    QString record() const { return dir.filePath(QStringLiteral("received.bin")); }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Reads the whole record again on each call, so a size taken earlier marks where a later run's
    // bytes begin.
    QByteArray received() const { return readFile(record()); }
    QStringList connection() const
    {
        // The --port and --log arguments every run against this unit shares; Log.txt goes into the
        // same directory.
        return {QStringLiteral("--port"), device, QStringLiteral("--log"), dir.filePath(QStringLiteral("Log.txt"))};
    }
};

// A write --yes of the profile with its --result-json file: the run and that file's outcome.
struct ResultWrite {
    Run run;
    // An empty object when the result file was not written or is not valid JSON, since fromJson
    // then yields a null document.
    QJsonObject outcome;
};

// Writes the profile under fileName in the unit's directory and then runs write --yes with
// --result-json result.json; profileErrorsSendNothing calls it in a loop, so each case overwrites
// bad.json and result.json.
ResultWrite writeWithResult(const Unit &unit, const QByteArray &profileJson, const char *fileName = "p.json")
{
    const QString profile = unit.path(fileName);
    const QString result = unit.path("result.json");
    writeFile(profile, profileJson);
    ResultWrite w;
    w.run = ctl(QStringList{QStringLiteral("write"), profile, QStringLiteral("--yes"), QStringLiteral("--result-json"),
                            result}
                + unit.connection());
    w.outcome = QJsonDocument::fromJson(readFile(result)).object();
    return w;
}

// A write --yes of the profile, stopped with SIGINT once the unit received `at`.
struct StoppedWrite {
    bool reached = false; // the unit received `at` before the stop
    // 130 is the status the tests expect after SIGINT; -1 when the exit was not normal.
    int status = -1;
    QByteArray err;
    QJsonObject outcome; // its --result-json file
};

// Unlike ctl, the program inherits the test's environment and standard input here, because the
// stop comes from a signal rather than from a timeout.
StoppedWrite stopWriteAt(const Unit &unit, const QByteArray &profileJson, const QByteArray &at)
{
    StoppedWrite w;
    const QString profile = unit.path("p.json");
    const QString result = unit.path("result.json");
    writeFile(profile, profileJson);
    QProcess p;
    p.start(qEnvironmentVariable("OLMAR7_CTL"),
            QStringList{QStringLiteral("write"), profile, QStringLiteral("--yes"), QStringLiteral("--result-json"), result}
                + unit.connection());
    // If the program did not start, the defaults are returned: reached false and status -1.
    if (!p.waitForStarted())
        return w;
    // Polls the record every 50 ms, up to 300 times (about 15 s), until `at` appears.
    for (int i = 0; i < 300 && !unit.received().contains(at); ++i)
        QTest::qWait(50);
    // Checked once more, because the loop may have ended on its count; SIGINT is sent whether or
    // not `at` arrived.
    w.reached = unit.received().contains(at);
    ::kill(pid_t(p.processId()), SIGINT);
    // A program still running 30 s after SIGINT is killed, and its status then reads -1 through
    // the crash exit.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
    }
    w.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    w.err = p.readAllStandardError();
    w.outcome = QJsonDocument::fromJson(readFile(result)).object();
    return w;
}

// The profile without its read-only entries (the clock, battery and sensor states move).
QByteArray withoutReadOnly(const QByteArray &json) { return json.left(json.indexOf("    \"readOnly\"")); }

// A Python with the jsonschema validator: Debian's python3-jsonschema first.
QString validatorPython()
{
    // Tries /usr/bin/python3 before whatever python3 PATH finds; a failed import exits non-zero,
    // and execute returns a negative value when the program cannot start.
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")})
        if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import jsonschema")}) == 0)
            return python;
    // Empty when neither interpreter can import jsonschema.
    return QString();
}

// Validates a profile against the shipped schema with the standard validator.
void validateAgainstSchema(const QString &profile)
{
    const QString python = validatorPython();
    // A missing validator only warns, so the test passes without the schema check.
    if (python.isEmpty()) {
        qWarning("python3-jsonschema is missing: the profile is not validated against the schema");
        return;
    }
    // QFINDTESTDATA looks for the schema relative to the test sources and gives an empty path when
    // it cannot find it.
    const QString schema = QFINDTESTDATA("../../data/olmar7-profile.schema.json");
    QProcess p;
    // The profile and the schema reach the script as sys.argv[1] and sys.argv[2];
    // jsonschema.validate raises on the first violation, which gives a non-zero exit.
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import json,sys,jsonschema; jsonschema.validate(json.load(open(sys.argv[1])), "
                                    "json.load(open(sys.argv[2])))"),
                     profile, schema});
    QVERIFY(p.waitForFinished(60000));
    // Only the last 600 characters of Python's error output are shown, where the traceback ends
    // with its message.
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().right(600).constData());
}

} // namespace

// Runs each end-to-end scenario as one slot; slots that need a unit start their own simulator, so
// records never mix between tests.
class CtlTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariable("OLMAR7_CTL").isEmpty())
            QSKIP("olmar7ctl is not built");
    }

    void helpVersionAndUsage()
    {
        Run r = ctl({QStringLiteral("--help")});
        QCOMPARE(r.status, 0);
        // The top-level help must list each command indented by two spaces with a space after it,
        // and that command's own --help must open with its usage line.
        for (const char *command : {"ports", "read", "diff", "write", "set-time"}) {
            QVERIFY2(r.out.contains(QStringLiteral("  %1 ").arg(QLatin1String(command))), command);
            const Run help = ctl({QString::fromLatin1(command), QStringLiteral("--help")});
            QCOMPARE(help.status, 0);
            QVERIFY2(help.out.startsWith(QStringLiteral("Usage: olmar7ctl %1 ").arg(QLatin1String(command))),
                     qPrintable(help.out));
            // Every option is described with an example, and the exit statuses are listed.
            const QString options = help.out.section(QStringLiteral("Options:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
            // Splits before each line that begins with two spaces and a dash, so a wrapped
            // description stays with its option; each entry must hold a '(' followed, with no
            // other parenthesis in between, by a dash and a lowercase letter, as in "(for example
            // --speed 19200)".
            for (const QString &entry : options.split(QRegularExpression(QStringLiteral("\n(?=  -)"))))
                if (!entry.contains(QStringLiteral("--help")))
                    QVERIFY2(entry.simplified().contains(QRegularExpression(QStringLiteral("\\([^()]*-[a-z]"))),
                             qPrintable(entry));
            QVERIFY(help.out.contains(QStringLiteral("Examples:")));
            QVERIFY(help.out.contains(QStringLiteral("  130  stopped by Ctrl+C")));
        }
        r = ctl({QStringLiteral("--version")});
        QCOMPARE(r.status, 0);
        // The version output is exactly one line of the form "olmar7ctl N.N".
        QVERIFY(QRegularExpression(QStringLiteral("^olmar7ctl [0-9]+\\.[0-9]+\n$")).match(r.out).hasMatch());

        struct Case {
            QStringList args;
            const char *message;
        };
        // Each malformed call must exit with 2, name the problem on standard error and print
        // nothing to standard output.
        const Case usage[] = {
            {{}, "a command is missing"},
            {{QStringLiteral("frobnicate")}, "unknown command 'frobnicate'"},
            {{QStringLiteral("read")}, "give --port DEVICE"},
            {{QStringLiteral("read"), QStringLiteral("-p"), QStringLiteral("x"), QStringLiteral("--speed"),
              QStringLiteral("9601")},
             "unknown speed '9601'"},
            {{QStringLiteral("diff"), QStringLiteral("-p"), QStringLiteral("x")}, "the profile file is missing"},
            {{QStringLiteral("read"), QStringLiteral("--bogus")}, "Unknown option 'bogus'"},
            {{QStringLiteral("set-time"), QStringLiteral("-p"), QStringLiteral("x"), QStringLiteral("31.02.2026 10:00:00")},
             "is no date and time"},
        };
        for (const Case &c : usage) {
            r = ctl(c.args);
            QCOMPARE(r.status, 2);
            QVERIFY2(r.err.contains(QLatin1String(c.message)), qPrintable(r.err));
            QVERIFY(r.out.isEmpty());
        }
    }

    void needsNoWindowLibraries()
    {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {qEnvironmentVariable("OLMAR7_CTL")});
        // Skipped when ldd is missing or fails, as it does for an executable that is not dynamic.
        if (!ldd.waitForFinished(10000) || ldd.exitCode() != 0)
            QSKIP("ldd is not available");
        const QByteArray libraries = ldd.readAllStandardOutput();
        QVERIFY(libraries.contains("libQt6Core"));
        // Neither Qt6Gui nor Qt6Widgets may be linked, so the program starts on a machine that has
        // neither.
        QVERIFY2(!libraries.contains("Qt6Gui") && !libraries.contains("Qt6Widgets"), libraries.constData());
    }

    void readEditDiffWriteRead()
    {
        Unit unit;
        if (!unit.start())
            QSKIP("olmar7-sim is not available");
        const QString first = unit.path("unit.json");
        Run r = ctl(QStringList{QStringLiteral("read"), QStringLiteral("-o"), first} + unit.connection());
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // With -o the profile goes to the file and nothing goes to standard output.
        QVERIFY(r.out.isEmpty());
        // The log lines of the window, time-stamped, without colours off a terminal.
        QVERIFY2(r.err.contains(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  Считывание настроек завершено$"),
                                                   QRegularExpression::MultilineOption)),
                 qPrintable(r.err));
        // No escape byte: colours are off when standard error is not a terminal.
        QVERIFY(!r.err.contains(QLatin1Char('\033')));
        QVERIFY(!readFile(unit.path("Log.txt")).isEmpty());
        const QByteArray read = readFile(first);
        QVERIFY(read.contains("    \"$schema\": \"file:///"));
        // Values are strings, indented eight spaces, and the replace calls below match this exact
        // spacing; a pattern that matched nothing would shorten the diff and fail the comparison
        // after it.
        QVERIFY(read.contains("        \"GSMlen\": \"60\",\n"));

        validateAgainstSchema(first);

        // Three values of three sections.
        QByteArray edited = read;
        edited.replace("\"GSMlen\": \"60\"", "\"GSMlen\": \"45\"");
        edited.replace("\"Mask2\": \"Нет реакции\"", "\"Mask2\": \"Передать СМС\"");
        edited.replace("\"BrInt1\": \"9600\"", "\"BrInt1\": \"19200\"");
        writeFile(first, edited);

        r = ctl(QStringList{QStringLiteral("diff"), first} + unit.connection());
        // diff exits with 1 when the profile differs from the unit and prints one line per change,
        // "section.key: unit -> profile".
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QStringLiteral("settings.GSMlen: 60 -> 45\n"
                                       "sensors.Mask2: Нет реакции -> Передать СМС\n"
                                       "correctors.BrInt1: 9600 -> 19200\n"));

        // The bytes already recorded, so that only the write's own requests are examined.
        const QByteArray before = unit.received();
        const QString result = unit.path("result.json");
        r = ctl(QStringList{QStringLiteral("write"), first, QStringLiteral("--yes"), QStringLiteral("--result-json"),
                            result, QStringLiteral("--unit"), QStringLiteral("unit7")}
                + unit.connection());
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out.count(QLatin1Char('\n')), 3); // the changes, as diff shows them
        // Only what differs was written, through the tabs' writes.
        const QByteArray sent = unit.received().mid(before.size());
        QVERIFY(sent.contains("GSMlen=45\r\n"));
        // Mask2's text is sent as the code 1; exactly three '=' in the new bytes means no
        // unchanged value was sent.
        QVERIFY(sent.contains("Mask2=1\r\n"));
        QVERIFY(sent.contains("BrInt1=19200\r\n"));
        QCOMPARE(sent.count("="), 3);
        // Every line names the unit.
        QVERIFY(r.err.contains(QStringLiteral("  unit7: Запись настроек...")));
        QVERIFY(QString::fromLocal8Bit(readFile(unit.path("Log.txt"))).contains(QStringLiteral("\tunit7: ")));
        // The result file echoes --unit and counts the written and refused values.
        const QJsonObject outcome = QJsonDocument::fromJson(readFile(result)).object();
        QCOMPARE(outcome.value(QStringLiteral("unit")).toString(), QStringLiteral("unit7"));
        QCOMPARE(outcome.value(QStringLiteral("result")).toString(), QStringLiteral("ok"));
        QCOMPARE(outcome.value(QStringLiteral("exitStatus")).toInt(), 0);
        QCOMPARE(outcome.value(QStringLiteral("written")).toInt(), 3);
        QCOMPARE(outcome.value(QStringLiteral("refused")).toInt(), 0);

        const QString second = unit.path("again.json");
        r = ctl(QStringList{QStringLiteral("read"), QStringLiteral("-o"), second, QStringLiteral("-q")} + unit.connection());
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err)); // quiet: errors only
        // The profile read back equals the edited one up to the readOnly section; withoutReadOnly
        // cuts there because those values keep changing.
        QCOMPARE(withoutReadOnly(readFile(second)), withoutReadOnly(edited));

        // Written again, the same profile changes nothing.
        const qsizetype size = unit.received().size();
        r = ctl(QStringList{QStringLiteral("write"), second, QStringLiteral("--yes")} + unit.connection());
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.isEmpty());
        // No '=' after the size taken before the run means no value request went out.
        QCOMPARE(unit.received().mid(size).count("="), 0);
    }

    void profileErrorsSendNothing()
    {
        Unit unit;
        if (!unit.start())
            QSKIP("olmar7-sim is not available");
        struct Case {
            const char *name;
            QByteArray profile;
            int status;
            const char *message;
            bool connects; // checked against the unit's values, after the connect's read; else
                           // refused before the port is opened
        };
        // Status 2 marks a file that cannot be used and 5 marks refused values; only the window
        // overlap needs the unit's current values, so only that case connects.
        const Case cases[] = {
            {"unknown key", "{\"format\": 1, \"settings\": {\"GSMlength\": \"5\"}}", 2, "unknown key \"settings.GSMlength\"",
             false},
            {"bad JSON", "{\"format\": 1,\n  \"settings\": {\"GSMlen\": 5,}\n}", 2, "line 2, column", false},
            {"nine-digit phone", "{\"settings\": {\"mobile1\": \"890012345\"}}", 5,
             "settings.mobile1: Значение [Номер телефона 1] = 890012345не перезаписано! Некорректный номер телефона", false},
            // The line cannot carry a Cyrillic letter: the window's write would refuse that row
            // and send the others.
            {"unsendable password", "{\"format\": 1, \"settings\": {\"GSMlen\": \"50\", \"FTPpass\": \"пароль\"}}", 5,
             "settings.FTPpass: Значение [", false},
            {"overlapping windows", "{\"settings\": {\"GPRSstart\": \"08:30:00\", \"GSMlen\": \"45\"}}", 5,
             "GPRS и GSM окна не должны пересекаться!", true},
        };
        for (const Case &c : cases) {
            const qsizetype before = unit.received().size();
            const auto [r, outcome] = writeWithResult(unit, c.profile, "bad.json");
            QVERIFY2(r.status == c.status, c.name);
            QVERIFY2(r.err.contains(QString::fromUtf8(c.message)), qPrintable(r.err));
            // mid(before) keeps only this case's bytes out of the shared record.
            const QByteArray sent = unit.received().mid(before);
            QVERIFY2(!sent.contains('='), c.name);
            // A connecting case must begin with the full read request, and the check above already
            // excludes any value request.
            QVERIFY2(c.connects ? sent.startsWith("group_info\r\n") : sent.isEmpty(), c.name);
            QCOMPARE(outcome.value(QStringLiteral("result")).toString(), QStringLiteral("failed"));
            QCOMPARE(outcome.value(QStringLiteral("exitStatus")).toInt(), c.status);
            QVERIFY(!outcome.value(QStringLiteral("reason")).toString().isEmpty());
        }
    }

    // A unit may hold values the window would not write (a number in another form, a reaction
    // code or speed the configurator does not know, a serial number with a letter): the
    // profile read from it still validates.
    void profileOfAnOddUnitValidates()
    {
        Unit unit;
        // Each --set seeds the simulated unit with a value in a form the window would not write.
        if (!unit.start({QStringLiteral("--set"), QStringLiteral("mobile1=+79161234567"), QStringLiteral("--set"),
                         QStringLiteral("LowAlarmEvent=7"), QStringLiteral("--set"), QStringLiteral("Mask1=7"),
                         QStringLiteral("--set"), QStringLiteral("BrInt1=4800"), QStringLiteral("--set"),
                         QStringLiteral("SN_CORRECTOR1=12A")}))
            QSKIP("olmar7-sim is not available");
        const QString profile = unit.path("odd.json");
        const Run r = ctl(QStringList{QStringLiteral("read"), QStringLiteral("-o"), profile} + unit.connection());
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QByteArray json = readFile(profile);
        // LowAlarmEvent=7 comes out as an empty string, while the others keep the form the unit
        // holds.
        for (const char *line : {"\"mobile1\": \"+79161234567\"", "\"LowAlarmEvent\": \"\"", "\"BrInt1\": \"4800\"",
                                 "\"SN_CORRECTOR1\": \"12A\""})
            QVERIFY2(json.contains(line), line);
        validateAgainstSchema(profile);

        // Written back to the same unit, the forms the writes would refuse are no change:
        // nothing is refused and nothing but the connect's requests is sent.
        const QByteArray before = unit.received();
        const Run w = ctl(QStringList{QStringLiteral("write"), QStringLiteral("--yes"), profile} + unit.connection());
        QVERIFY2(w.status == 0, qPrintable(w.err));
        // Only group_info and exit went out: the odd values count as unchanged.
        QCOMPARE(unit.received().mid(before.size()), QByteArray("group_info\r\nexit\r\n"));

        // Changed to another value of such a form, the value is refused after the read, and
        // nothing is written.
        QByteArray edited = json;
        edited.replace("\"BrInt1\": \"4800\"", "\"BrInt1\": \"2400\"");
        writeFile(profile, edited);
        const QByteArray beforeEdit = unit.received();
        const Run e = ctl(QStringList{QStringLiteral("write"), QStringLiteral("--yes"), profile} + unit.connection());
        // 5, the status for refused values, as in profileErrorsSendNothing.
        QCOMPARE(e.status, 5);
        QCOMPARE(unit.received().mid(beforeEdit.size()), QByteArray("group_info\r\nexit\r\n"));
    }

    void dryRunAndNoTerminalSendNothing()
    {
        Unit unit;
        if (!unit.start())
            QSKIP("olmar7-sim is not available");
        const QString profile = unit.path("p.json");
        writeFile(profile, "{\"settings\": {\"GSMlen\": \"45\"}}");
        // --dry-run still connects and reads in order to compute the diff, but sends no value: the
        // record holds only the read and the exit.
        Run r = ctl(QStringList{QStringLiteral("write"), profile, QStringLiteral("--dry-run")} + unit.connection());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("settings.GSMlen: 60 -> 45\n"));
        QCOMPARE(unit.received(), QByteArray("group_info\r\nexit\r\n"));

        // Without --yes and without a terminal to ask on, the unit is not even connected.
        r = ctl(QStringList{QStringLiteral("write"), profile} + unit.connection());
        // 2, the usage status; the record is unchanged from the dry run, so no port was used.
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(QStringLiteral("give --yes")), qPrintable(r.err));
        QCOMPARE(unit.received(), QByteArray("group_info\r\nexit\r\n"));
    }

    // Values the write reshapes before sending (a name trimmed, a date or time zero-padded)
    // verify, and diff settles afterwards.
    void reshapedValuesVerify()
    {
        Unit unit;
        if (!unit.start())
            QSKIP("olmar7-sim is not available");
        const QString profile = unit.path("p.json");
        // A time without a leading zero, dates with single-digit day, month and hour, and a name
        // with a trailing space.
        writeFile(profile, "{\"settings\": {\"GSMstart\": \"7:00\", \"ReadArchive4\": \"5.3.2021 7:05:00\"},"
                           " \"correctors\": {\"ReadArchive1\": \"5.3.2021 7:05:00\"}, \"identity\": {\"DEVNAME\": \"Unit7 \"}}");
        Run r = ctl(QStringList{QStringLiteral("write"), profile, QStringLiteral("--yes")} + unit.connection());
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QByteArray sent = unit.received();
        // "Unit7 " goes out trimmed, and the date goes out as 05.03.2021 07:05:00.
        QVERIFY(sent.contains("DEVNAME=Unit7\r\n"));
        QVERIFY(sent.contains("ReadArchive1=05.03.2021 07:05:00\r\n"));
        // diff exits with 0 afterwards: the profile's unpadded forms compare equal to the reshaped
        // values the unit now holds.
        r = ctl(QStringList{QStringLiteral("diff"), profile} + unit.connection());
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    }

    void valueTheUnitRefusesIsNamed()
    {
        Unit unit;
        if (!unit.start({QStringLiteral("--refuse"), QStringLiteral("GSMlen")}))
            QSKIP("olmar7-sim is not available");
        // GSMlen is refused and GPRSlen is taken: one value written, one refused, and only GSMlen
        // not verified.
        const auto [r, outcome] = writeWithResult(unit, "{\"settings\": {\"GSMlen\": \"45\", \"GPRSlen\": \"20\"}}");
        QCOMPARE(r.status, 5);
        // The message sets the value the unit kept, 60, against the profile's 45.
        QVERIFY2(r.err.contains(QStringLiteral("settings.GSMlen: not taken by the unit (unit: 60, profile: 45)")),
                 qPrintable(r.err));
        QCOMPARE(outcome.value(QStringLiteral("written")).toInt(), 1);
        QCOMPARE(outcome.value(QStringLiteral("refused")).toInt(), 1);
        QCOMPARE(outcome.value(QStringLiteral("notVerified")).toArray(), QJsonArray{QStringLiteral("settings.GSMlen")});
    }

    void unitThatVanishesDuringTheWrite()
    {
        Unit unit;
        if (!unit.start({QStringLiteral("--vanish-at"), QStringLiteral("Mask2")}))
            QSKIP("olmar7-sim is not available");
        const auto [r, outcome] =
            writeWithResult(unit, "{\"settings\": {\"GSMlen\": \"45\"}, \"sensors\": {\"Mask2\": \"Передать СМС\"}}");
        // 4, the same status as a unit that does not answer in connectFailures.
        QCOMPARE(r.status, 4);
        QCOMPARE(outcome.value(QStringLiteral("result")).toString(), QStringLiteral("failed"));
        QCOMPARE(outcome.value(QStringLiteral("exitStatus")).toInt(), 4);
        const QString reason = outcome.value(QStringLiteral("reason")).toString();
        QVERIFY2(reason.contains(QStringLiteral("connection was lost")), qPrintable(reason));
        // The unit confirmed GSMlen before it vanished at Mask2: one value written, one not.
        QVERIFY(unit.received().contains("GSMlen=45\r\n"));
        QCOMPARE(outcome.value(QStringLiteral("written")).toInt(), 1);
        QCOMPARE(outcome.value(QStringLiteral("writtenValues")).toArray(), QJsonArray{QStringLiteral("settings.GSMlen")});
        QCOMPARE(outcome.value(QStringLiteral("notVerified")).toArray(), QJsonArray{QStringLiteral("sensors.Mask2")});
        QVERIFY2(reason.contains(QStringLiteral("written: settings.GSMlen; not written or not verified: sensors.Mask2")),
                 qPrintable(reason));
        // The reason on standard error matches the one in the result file.
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    }

    void ctrlCEndsTheExchangeAndDisconnects()
    {
        Unit unit;
        if (!unit.start({QStringLiteral("--late"), QStringLiteral("GSMlen")}))
            QSKIP("olmar7-sim is not available");
        // The late answer to "GSMlen=" keeps the exchange waiting: stop it there.
        const StoppedWrite w = stopWriteAt(
            unit, "{\"settings\": {\"GPRSapn\": \"apn2\", \"GSMlen\": \"45\"}, \"sensors\": {\"sample\": \"20\"}}",
            "GSMlen=45");
        // The stop came while the late answer to GSMlen was still pending.
        QVERIFY(w.reached);
        QCOMPARE(w.status, 130);
        QVERIFY2(w.err.contains("stopped by SIGINT"), w.err.constData());
        const QByteArray sent = unit.received();
        QVERIFY(sent.contains("GPRSapn=apn2\r\n"));
        QVERIFY(!sent.contains("sample=")); // nothing after the stopped exchange
        QVERIFY(sent.endsWith("exit\r\n")); // the unit left its service mode
        QCOMPARE(w.outcome.value(QStringLiteral("exitStatus")).toInt(), 130);
        // GPRSapn was confirmed before the stop; GSMlen's answer never came and sample was not sent.
        QCOMPARE(w.outcome.value(QStringLiteral("written")).toInt(), 1);
        QCOMPARE(w.outcome.value(QStringLiteral("writtenValues")).toArray(), QJsonArray{QStringLiteral("settings.GPRSapn")});
        // Both the unanswered GSMlen and sample, which was never sent, count as not verified,
        // GSMlen first.
        QCOMPARE(w.outcome.value(QStringLiteral("notVerified")).toArray(),
                 (QJsonArray{QStringLiteral("settings.GSMlen"), QStringLiteral("sensors.sample")}));
        QVERIFY(w.outcome.value(QStringLiteral("reason")).toString().contains(QStringLiteral("stopped during the write")));
    }

    void ctrlCDuringTheConnectIsNamed()
    {
        Unit unit;
        if (!unit.start({QStringLiteral("--silent")}))
            QSKIP("olmar7-sim is not available");
        // The silent unit keeps the connect waiting for its answer: stop it there.
        const StoppedWrite w = stopWriteAt(unit, "{\"settings\": {\"GSMlen\": \"45\"}}", "group_info");
        QVERIFY(w.reached);
        QCOMPARE(w.status, 130);
        // No value request reached the unit.
        QVERIFY(!unit.received().contains('='));
        QCOMPARE(w.outcome.value(QStringLiteral("exitStatus")).toInt(), 130);
        QCOMPARE(w.outcome.value(QStringLiteral("written")).toInt(), 0);
        const QString reason = w.outcome.value(QStringLiteral("reason")).toString();
        QVERIFY2(reason.contains(QStringLiteral("stopped by SIGINT")), qPrintable(reason));
        QVERIFY2(reason.contains(QStringLiteral("nothing was written")), qPrintable(reason));
        // The reason names the stop, not the missing answer the connect was waiting for.
        QVERIFY2(!reason.contains(QStringLiteral("does not answer")), qPrintable(reason));
    }

    void connectFailures()
    {
        // --log /dev/null keeps the log out of the working directory in a run with no Unit.
        Run r = ctl({QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("/nonexistent/ttyX"),
                     QStringLiteral("--log"), QStringLiteral("/dev/null")});
        // 3 for a port that cannot be opened; 4 below for an open port whose unit stays silent.
        QCOMPARE(r.status, 3);
        QVERIFY2(r.err.contains(QStringLiteral("cannot open the port /nonexistent/ttyX")), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());

        Unit silent;
        if (!silent.start({QStringLiteral("--silent")}))
            QSKIP("olmar7-sim is not available");
        r = ctl(QStringList{QStringLiteral("read")} + silent.connection());
        QCOMPARE(r.status, 4);
        QVERIFY(r.err.contains(QStringLiteral("the unit does not answer")));
        QVERIFY(r.out.isEmpty());
    }

    void aProfileThatCannotBeWrittenWholeKeepsTheOldOne()
    {
        Unit unit;
        if (!unit.start())
            QSKIP("olmar7-sim is not available");
        const QString profile = unit.path("unit.json");
        writeFile(profile, "{}\n");
        // A file size limit of 1024 bytes means the new profile cannot be written whole.
        const Run r = ctl(QStringList{QStringLiteral("read"), QStringLiteral("-o"), profile} + unit.connection(), {}, 1024);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(QStringLiteral("cannot write ") + profile), qPrintable(r.err));
        // The old content survives the failed write.
        QCOMPARE(readFile(profile), QByteArray("{}\n"));
        // No other file named unit.json* is left next to the profile.
        QCOMPARE(QDir(unit.dir.path()).entryList({QStringLiteral("unit.json*")}, QDir::Files),
                 QStringList{QStringLiteral("unit.json")});
    }

    void readThroughTheModem()
    {
        Unit unit;
        // The simulator answers as a modem, with the given dial delay, before the unit itself.
        if (!unit.start({QStringLiteral("--modem"), QStringLiteral("--dial-delay"), QStringLiteral("300")}))
            QSKIP("olmar7-sim is not available");
        const Run r = ctl(QStringList{QStringLiteral("read"), QStringLiteral("--phone"), QStringLiteral("89001234567")}
                          + unit.connection());
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // Without -o the profile goes to standard output.
        QVERIFY(r.out.contains(QStringLiteral("        \"DEVNAME\": \"OLMAR7\",\n")));
        const QByteArray sent = unit.received();
        // The dial command carries the number given with --phone.
        QVERIFY(sent.contains("ATD89001234567"));
        QVERIFY(sent.contains("group_info\r\n"));
        QVERIFY(sent.contains("exit\r\n")); // the unit left its service mode at the end
    }

    void setTimeAndPorts()
    {
        Unit unit;
        if (!unit.start())
            QSKIP("olmar7-sim is not available");
        // An explicit time is sent as date=, exactly as given.
        Run r = ctl(QStringList{QStringLiteral("set-time"), QStringLiteral("31.12.2026 23:59:00")} + unit.connection());
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(unit.received().contains("date=31.12.2026 23:59:00\r\n"));

        // Without a time the program sends one of its own; the regex checks only that the bytes
        // just before the last exit end with a well-formed date= line.
        r = ctl(QStringList{QStringLiteral("set-time")} + unit.connection());
        QCOMPARE(r.status, 0);
        QVERIFY(QRegularExpression(QStringLiteral("date=\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\r\n$"))
                    .match(QString::fromLatin1(unit.received().left(unit.received().lastIndexOf("exit"))))
                    .hasMatch());

        QProcessEnvironment extra;
        // OLMAR7_EXTRA_PORTS adds the pseudo-terminal to what ports lists, and ports prints one
        // device per line.
        extra.insert(QStringLiteral("OLMAR7_EXTRA_PORTS"), unit.device);
        r = ctl({QStringLiteral("ports")}, extra);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.split(QLatin1Char('\n')).contains(unit.device), qPrintable(r.out));
    }
};

// A guiless main creates only a core application, matching a program that needs no display.
QTEST_GUILESS_MAIN(CtlTest)
#include "ctl_test.moc"
