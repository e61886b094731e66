/*
 * The olmar7ctl command line: runCtl takes the first argument as the command and passes the rest
 * to one of six command functions (read, diff, write, set-time, ports, apply). Each command builds
 * a QCommandLineParser and adds its own options. parseCommand then adds the shared ones and
 * answers --help, and commonOptions checks port and speed. A command that reaches one unit opens a
 * UnitSession, connects, runs its operations through session.run, disconnects and turns the
 * outcome into an exit status. The write command checks the profile twice (its values alone before
 * connecting, then against the unit's values), shows the changes, asks for confirmation, writes
 * section by section and reads everything back. apply gives fleet::runApply this program's path
 * and the arguments for its child runs.
 */
#include "ctl/Commands.h"

#include "core/config/FileWrites.h"
#include "core/connection/StopSignals.h"
#include "core/device/FullRead.h"
#include "core/device/WriteCheck.h"
#include "core/device/correctors/CorrectorsWrite.h"
#include "core/device/sensors/SensorsWrite.h"
#include "core/device/service/Identity.h"
#include "core/device/settings/SettingsWrite.h"
#include "core/profile/Profile.h"
#include "core/serial/PortAccess.h"
#include "core/serial/PortList.h"
#include "core/serial/QtComPort.h"
#include "ctl/ExitStatus.h"
#include "ctl/UnitSession.h"
#include "ctl/fleet/Apply.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <set>
#include <unistd.h>

#ifndef OLMAR_PROFILE_SCHEMA_URI
// Schema URI written into every profile that read produces; a build may define its own before this
// default applies.
#define OLMAR_PROFILE_SCHEMA_URI "file:///usr/share/olmar7config/olmar7-profile.schema.json"
#endif

namespace olmar::ctl {

namespace {

// Exit status table appended to the help of every command and to the program's help; it is text
// only and does not set any status.
const QString ExitStatusHelp = QStringLiteral(
    "Exit status:\n"
    "  0    done (diff: the unit holds the profile)\n"
    "  1    diff: the unit differs from the profile\n"
    "  2    bad command line, or a profile that cannot be read (apply: also a unit's\n"
    "       value the checks refuse)\n"
    "  3    the port cannot be opened\n"
    "  4    the unit does not answer, or the line or the call dropped\n"
    "  5    values refused (by the checks or by the unit) or not verified\n"
    "  6    apply: one or more units of the fleet failed\n"
    "  130  stopped by Ctrl+C\n");

// Writes the UTF-8 bytes directly and flushes at once, so text on standard output keeps its order
// with the prompt and messages on standard error (the diff appears before the confirmation
// question).
void printOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Same as printOut for standard error; every usage error and the confirmation prompt go here,
// leaving standard output to the profile, the diff or the port list.
void printErr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Prints the message and a pointer to the help: an empty command gives "Try 'olmar7ctl --help'",
// "read" gives "Try 'olmar7ctl read --help'". It returns ExitUsage, so callers can return its
// result directly.
int usageError(const QString &command, const QString &text)
{
    printErr(QStringLiteral("olmar7ctl: %1\nTry 'olmar7ctl %2--help'.\n")
                 .arg(text, command.isEmpty() ? QString() : command + QLatin1Char(' ')));
    return ExitUsage;
}

// ---- options -------------------------------------------------------------------------------

struct Command {
    QString name;
    QString synopsis;    // after "olmar7ctl NAME"
    QString description;
    QString examples;
    // False for ports and apply: without it there is no --port, --speed or --phone, and
    // commonOptions returns at once, leaving CommonOptions as constructed.
    bool connects = true; // takes the connection options
    // False for ports and apply; only then is --unit left out while --log and --quiet may still be
    // added.
    bool namesUnit = true; // takes --unit (a fleet names each of its units in its file)
    // False for ports only; such a command gets nothing but --help.
    bool logs = true;      // takes --log and --quiet
};

// Runs inside parseCommand, after the command has added its own options. apply adds its own
// -s/--speed because its Command has connects false; with connects true here the option would be
// added twice.
void addCommonOptions(QCommandLineParser &p, const Command &command)
{
    if (command.connects) {
        p.addOption({{QStringLiteral("p"), QStringLiteral("port")},
                     QStringLiteral("Serial port of the unit or of the local GSM modem: a name as 'olmar7ctl ports' "
                                    "lists it, or a path (--port ttyUSB0, --port /dev/ttyUSB0)."),
                     QStringLiteral("DEVICE")});
        p.addOption({{QStringLiteral("s"), QStringLiteral("speed")},
                     QStringLiteral("Line speed: 1200, 2400, 4800, 9600 or 19200 (default 9600; --speed 19200)."),
                     QStringLiteral("BAUD"), QStringLiteral("9600")});
        p.addOption({QStringLiteral("phone"),
                     QStringLiteral("Reach the unit through the GSM modem on the port by dialling this number "
                                    "(--phone 89001234567). Without it the port is a direct line to the unit."),
                     QStringLiteral("NUMBER")});
    }
    // Early return: --log, --quiet and --unit are not added, so parsing rejects them as unknown
    // options.
    if (!command.logs) {
        // Nothing to log: the command reads the system's port list only.
        p.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")});
        return;
    }
    p.addOption({QStringLiteral("log"),
                 QStringLiteral("Append the log to FILE instead of the window's Log.txt (--log /tmp/unit7.log)."),
                 QStringLiteral("FILE")});
    p.addOption({{QStringLiteral("q"), QStringLiteral("quiet")},
                 QStringLiteral("Show only errors on standard error (-q).")});
    if (command.namesUnit)
        p.addOption({QStringLiteral("unit"),
                     QStringLiteral("Put NAME before every log line, on standard error and in the log file "
                                    "(--unit pump-station-3)."),
                     QStringLiteral("NAME")});
    p.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")});
}

// Qt's help text starts with a usage line that names only the program. The text up to the first
// newline is replaced by "Usage: olmar7ctl NAME SYNOPSIS", and the command's examples and the exit
// status table follow.
QString commandHelp(const Command &command, const QCommandLineParser &parser)
{
    QString text = parser.helpText();
    // Qt's first line names the program only; the command belongs to it.
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    text.replace(0, end, QStringLiteral("Usage: olmar7ctl %1 %2").arg(command.name, command.synopsis));
    return text + QStringLiteral("\nExamples:\n") + command.examples + QStringLiteral("\n") + ExitStatusHelp;
}

// Parses the options of a command; -1 when the command may go on, else the exit status.
int parseCommand(QCommandLineParser &parser, const Command &command, const QStringList &args)
{
    // The description, the parse mode and the common options must be set before parse; options
    // added later would not be recognised.
    parser.setApplicationDescription(command.description);
    // ParseAsOptions lets options follow the positional arguments, as in "write unit.json --yes".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    addCommonOptions(parser, command);
    // Qt treats the first element as the program name, so one is put in front of the command's
    // arguments.
    if (!parser.parse(QStringList{QStringLiteral("olmar7ctl")} + args))
        return usageError(command.name, parser.errorText());
    // --help wins over any missing option: "write --help" prints help and exits 0 without a port
    // or profile.
    if (parser.isSet(QStringLiteral("help"))) {
        printOut(commandHelp(command, parser));
        return ExitOk;
    }
    return -1;
}

// The --speed option's line speed into *speed; otherwise why it is none.
QString speedOption(const QCommandLineParser &parser, int *speed)
{
    // --speed has the default 9600, so an absent option still yields a number. Text that is not a
    // number ("abc") fails toInt; a number must also be one of portSpeeds().
    bool ok = false;
    *speed = parser.value(QStringLiteral("speed")).toInt(&ok);
    if (!ok || !portSpeeds().contains(*speed))
        return QStringLiteral("unknown speed '%1': 1200, 2400, 4800, 9600 or 19200")
            .arg(parser.value(QStringLiteral("speed")));
    return QString();
}

// The common options taken apart; empty error when they are sound.
QString commonOptions(const QCommandLineParser &parser, const Command &command, CommonOptions &options)
{
    // For commands that do not connect, nothing is read and CommonOptions keeps its defaults.
    if (!command.connects)
        return QString();
    options.logFile = parser.value(QStringLiteral("log"));
    options.quiet = parser.isSet(QStringLiteral("quiet"));
    options.unit = parser.value(QStringLiteral("unit"));
    options.port = parser.value(QStringLiteral("port"));
    // The port has no default, so a connecting command without --port stops here with a usage
    // error. An empty --phone means a direct line.
    if (options.port.isEmpty())
        return QStringLiteral("the unit's port is missing: give --port DEVICE");
    if (const QString error = speedOption(parser, &options.speed); !error.isEmpty())
        return error;
    options.phone = parser.value(QStringLiteral("phone"));
    return QString();
}

// ---- profiles ------------------------------------------------------------------------------

struct LoadedProfile {
    Profile profile;
    QString error;
};

// On any failure the profile is default-constructed and the error names the file: "unit.json: "
// followed by the open or parse error.
LoadedProfile loadProfile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("%1: %2").arg(path, file.errorString())};
    const ProfileParse parse = parseProfile(file.readAll());
    if (!parse.ok())
        return {{}, QStringLiteral("%1: %2").arg(path, parse.error)};
    return {parse.profile, QString()};
}

// Used by write: without a terminal there is nobody to answer confirm, so --yes or --dry-run is
// required.
bool stdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

// "y" or "yes" on the terminal. The event loop runs meanwhile, so a modem connection keeps
// its keep-alive and Ctrl+C ends the wait (as a "no").
bool confirm(const QString &question)
{
    // The question goes to standard error so standard output carries only the diff. A nested event
    // loop waits for either input or a stop signal.
    printErr(question + QStringLiteral(" [y/N] "));
    QEventLoop loop;
    bool yes = false;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
        char line[256];
        // One read of at most 256 bytes; "Yes\n" trims and lowers to "yes" and counts as yes. End
        // of input (n == 0) or an error gives an empty answer, which counts as no.
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line);
        const QString answer = n > 0 ? QString::fromLocal8Bit(line, int(n)).trimmed().toLower() : QString();
        yes = answer == QLatin1String("y") || answer == QLatin1String("yes");
        loop.quit();
    });
    // A stop request ends the wait with yes still false; runWrite then checks session.stopped() to
    // tell a stop from a plain no.
    QObject::connect(&StopSignals::install(), &StopSignals::stopRequested, &loop, [&] { loop.quit(); });
    loop.exec();
    return yes;
}

// ---- read ----------------------------------------------------------------------------------

const Command ReadCommand{
    QStringLiteral("read"), QStringLiteral("--port DEVICE [-o FILE] [options]"),
    QStringLiteral("Reads every setting of the unit and prints its profile (JSON) to standard output or FILE.\n"
                   "Values the unit reports but cannot take (its clock, the battery, sensor states, versions,\n"
                   "corrector types) are kept under \"readOnly\"; a write ignores them."),
    QStringLiteral("  olmar7ctl read --port /dev/ttyUSB0 -o unit.json\n"
                   "  olmar7ctl read --port /dev/ttyUSB0 --phone 89001234567 -o unit.json\n"),
};

// -o is added before parseCommand so the help lists it and parsing accepts it. The session
// connects, the profile is built from session.device, and the session disconnects before anything
// is written out.
int readCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                      QStringLiteral("Write the profile to FILE instead of standard output (-o unit.json)."),
                      QStringLiteral("FILE")});
    if (const int status = parseCommand(parser, ReadCommand, args); status >= 0)
        return status;
    CommonOptions options;
    if (const QString error = commonOptions(parser, ReadCommand, options); !error.isEmpty())
        return usageError(ReadCommand.name, error);
    if (!parser.positionalArguments().isEmpty())
        return usageError(ReadCommand.name, QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    UnitSession session(options);
    // A failed connect returns its own status (port not opened, no answer, stopped) without
    // printing a profile.
    if (const ExitStatus status = session.connect(); status != ExitOk)
        return status;
    const QByteArray json = profileToJson(profileFromDevice(session.device, QStringLiteral(OLMAR_PROFILE_SCHEMA_URI)));
    session.disconnect();

    const QString output = parser.value(QStringLiteral("output"));
    // No -o, or "-", sends the JSON to standard output.
    if (output.isEmpty() || output == QLatin1String("-")) {
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        std::fflush(stdout);
        return ExitOk;
    }
    try {
        saveNamedFile(output, json);
    } catch (const FileRefused &e) {
        session.terminal().error(QStringLiteral("cannot write %1: %2").arg(output, e.reason()));
        return ExitUsage;
    }
    return ExitOk;
}

// ---- diff ----------------------------------------------------------------------------------

const Command DiffCommand{
    QStringLiteral("diff"), QStringLiteral("--port DEVICE PROFILE [options]"),
    QStringLiteral("Reads the unit and prints each value of PROFILE the unit holds otherwise, one per line:\n"
                   "  section.key: unit value -> profile value\n"
                   "Exits with 0 when nothing differs and 1 when something does, as diff does."),
    QStringLiteral("  olmar7ctl diff --port /dev/ttyUSB0 unit.json\n"),
};

// The profile named by the one argument; on failure the exit status.
int profileArgument(const Command &command, const QCommandLineParser &parser, LoadedProfile &loaded,
                    TerminalLog &terminal)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return usageError(command.name, positional.isEmpty() ? QStringLiteral("the profile file is missing")
                                                             : QStringLiteral("give one profile file"));
    loaded = loadProfile(positional.first());
    if (!loaded.error.isEmpty()) {
        terminal.error(loaded.error);
        return ExitUsage;
    }
    return -1;
}

int diffCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("PROFILE"), QStringLiteral("The profile to compare the unit with."));
    if (const int status = parseCommand(parser, DiffCommand, args); status >= 0)
        return status;
    CommonOptions options;
    if (const QString error = commonOptions(parser, DiffCommand, options); !error.isEmpty())
        return usageError(DiffCommand.name, error);
    // The terminal log exists before the profile is loaded so a bad file is reported with the unit
    // name, and the profile is loaded before any connect, so a bad file costs no call.
    TerminalLog terminal(options.quiet, options.unit);
    LoadedProfile loaded;
    if (const int status = profileArgument(DiffCommand, parser, loaded, terminal); status >= 0)
        return status;

    UnitSession session(options);
    if (const ExitStatus status = session.connect(); status != ExitOk)
        return status;
    // The changes are worked out against the values in session.device after the connect; the
    // session is closed before printing.
    const std::vector<ProfileChange> changes = profileChanges(loaded.profile, session.device);
    session.disconnect();
    QString text;
    for (const ProfileChange &change : changes)
        text += change.line() + QLatin1Char('\n');
    printOut(text);
    // As with diff(1): 0 when nothing differs, ExitDifferences (1) when any line was printed.
    return changes.empty() ? ExitOk : ExitDifferences;
}

// ---- write ---------------------------------------------------------------------------------

const Command WriteCommand{
    QStringLiteral("write"), QStringLiteral("--port DEVICE PROFILE [--dry-run] [--yes] [options]"),
    QStringLiteral(
        "Writes to the unit the values of PROFILE that it holds otherwise. Every such value is checked first,\n"
        "as the window checks its writes; when one is refused nothing is sent. The changes are shown and,\n"
        "on a terminal, confirmed; then they are written with the window's writes and read back, and a\n"
        "value the unit did not take is named. Values a profile leaves out are not touched."),
    QStringLiteral("  olmar7ctl write --port /dev/ttyUSB0 unit.json\n"
                   "  olmar7ctl write --port /dev/ttyUSB0 --yes unit.json\n"
                   "  olmar7ctl write --port /dev/ttyUSB0 --dry-run unit.json\n"
                   "  olmar7ctl write --port /dev/ttyUSB0 --yes --unit unit7 --result-json unit7.json unit.json\n"),
};

// What a write did, for --result-json.
struct WriteResult {
    // Starts as ExitOk, so a run that returns r untouched (no changes, dry run, a plain "no" at
    // the prompt) exits 0.
    ExitStatus status = ExitOk;
    // Number of entries in writtenValues, set by splitWritten.
    int written = 0;
    // Distinct fields refused by the checks, or values not verified after read-back.
    int refused = 0;
    QStringList notVerified;
    QString reason;
    QStringList writtenValues; // by name: the values the unit confirmed
};

// Writes the outcome on every path that reaches finish in writeCommand. Seconds are rounded to
// tenths: 12.34 becomes qRound(123.4) / 10.0 = 12.3. A file that cannot be saved is only reported
// and leaves the exit status as it was.
void writeResultJson(const QString &path, const QString &unit, const WriteResult &r, double seconds,
                     TerminalLog &terminal)
{
    QJsonObject o;
    o.insert(QStringLiteral("unit"), unit);
    o.insert(QStringLiteral("result"), r.status == ExitOk ? QStringLiteral("ok") : QStringLiteral("failed"));
    o.insert(QStringLiteral("exitStatus"), int(r.status));
    o.insert(QStringLiteral("written"), r.written);
    o.insert(QStringLiteral("writtenValues"), QJsonArray::fromStringList(r.writtenValues));
    o.insert(QStringLiteral("refused"), r.refused);
    o.insert(QStringLiteral("notVerified"), QJsonArray::fromStringList(r.notVerified));
    o.insert(QStringLiteral("reason"), r.reason);
    o.insert(QStringLiteral("seconds"), qRound(seconds * 10) / 10.0);
    try {
        saveNamedFile(path, QJsonDocument(o).toJson(QJsonDocument::Indented));
    } catch (const FileRefused &e) {
        terminal.error(QStringLiteral("cannot write %1: %2").arg(path, e.reason()));
    }
}

// An empty key matches any key of the section. profileFields() is indexed by the change's field
// number.
bool anyChangeIn(const std::vector<ProfileChange> &changes, ProfileSection section, const QString &key = QString())
{
    for (const ProfileChange &c : changes) {
        // Each change's field number must be a valid index into profileFields().
        const ProfileField &f = profileFields()[size_t(c.field)];
        if (f.section == section && (key.isEmpty() || f.key == key))
            return true;
    }
    return false;
}

// The tabs' writes for the sections that change, in the window's order of the tabs.
bool writeChanges(UnitSession &session, const std::vector<ProfileChange> &changes)
{
    Connection &c = session.connection();
    DeviceValues &d = session.device;
    struct Step {
        bool needed;
        OperationId id;
        TMyProcType run;
    };
    const Step steps[] = {
        {anyChangeIn(changes, ProfileSection::Settings), OperationId::WriteParamConnect,
         [&] { WriteParamConnect(c, d.settings); }},
        {anyChangeIn(changes, ProfileSection::Sensors), OperationId::WriteSensors, [&] { WriteSensors(c, d.sensors); }},
        {anyChangeIn(changes, ProfileSection::Correctors), OperationId::WriteKorrector,
         [&] { WriteKorrector(c, d.correctors); }},
        {anyChangeIn(changes, ProfileSection::Identity, QStringLiteral("DEVNAME")), OperationId::WriteNameDevice,
         [&] { WriteNameDevice(c, d); }},
        {anyChangeIn(changes, ProfileSection::Identity, QStringLiteral("DEVSERIAL")), OperationId::WriteSerialNumb,
         [&] { WriteSerialNumb(c, d); }},
    };
    for (const Step &step : steps)
        if (step.needed && !session.run(step.id, step.run))
            return false;
    return true;
}


// Why the connect of a write failed, for the result.
QString connectFailure(const UnitSession &session, ExitStatus status)
{
    // Any status other than these two is reported as a unit that does not answer.
    switch (status) {
    case ExitPortNotOpened:
        return QStringLiteral("the port cannot be opened");
    case ExitStopped:
        return QStringLiteral("stopped by %1 during the connect: nothing was written").arg(session.stopSignalName());
    default:
        return QStringLiteral("the unit does not answer");
    }
}

// The changes taken apart by the values the unit does not hold: written and not verified.
void splitWritten(WriteResult &r, const QStringList &changed, const QStringList &notHeld)
{
    // Each changed name lands in exactly one list. Example: changed {a, b, c} and notHeld {b} give
    // writtenValues {a, c}, written 2 and notVerified {b}.
    r.writtenValues.clear();
    r.notVerified.clear();
    for (const QString &name : changed)
        (notHeld.contains(name) ? r.notVerified : r.writtenValues) << name;
    r.written = int(r.writtenValues.size());
}

QString namesOrNone(const QStringList &names)
{
    // Keeps the reason readable when a list is empty: "written: none; ...".
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

// The refused values in red and the write's outcome: nothing was sent.
WriteResult refusedWrite(UnitSession &session, const std::vector<ProfileRefusal> &refusals)
{
    WriteResult r;
    QStringList lines;
    for (const ProfileRefusal &refusal : refusals) {
        session.log()._Outlog(refusal.line(), clRed);
        lines << refusal.line();
    }
    session.terminal().error(QStringLiteral("nothing was sent: %1 value(s) refused").arg(refusals.size()));
    r.status = ExitRefused;
    std::set<int> fields;
    for (const ProfileRefusal &refusal : refusals)
        fields.insert(refusal.field);
    r.refused = int(fields.size());
    r.reason = lines.join(QStringLiteral("; "));
    return r;
}

// The order of steps matters: refusals that hold whatever the unit holds are caught before the
// port is opened, refusals that depend on the unit come after the connect, and nothing is sent
// until the changes are shown and confirmed.
WriteResult runWrite(UnitSession &session, const Profile &profile, bool dryRun, bool yes)
{
    WriteResult r;
    TerminalLog &terminal = session.terminal();
    // What is refused whatever the unit holds stops the write before the port is opened.
    if (const auto refusals = profileValueRefusals(profile); !refusals.empty())
        return refusedWrite(session, refusals);
    // A connect failure keeps the session's status and gives a reason for --result-json; nothing
    // was written.
    if (const ExitStatus status = session.connect(); status != ExitOk) {
        r.status = status;
        r.reason = connectFailure(session, status);
        return r;
    }
    // Only the profile values the unit holds otherwise become changes; values the profile leaves
    // out are not touched.
    const std::vector<ProfileChange> changes = profileChanges(profile, session.device);
    if (const auto refusals = profileRefusals(changes, session.device); !refusals.empty())
        return refusedWrite(session, refusals);
    // Nothing differs: status stays ExitOk, with no prompt and no write.
    if (changes.empty()) {
        terminal.note(QStringLiteral("the unit holds the profile already: nothing to write"));
        return r;
    }
    QString diff;
    for (const ProfileChange &change : changes)
        diff += change.line() + QLatin1Char('\n');
    // The diff is printed on standard output in a dry run too; a dry run then returns before
    // anything is sent.
    printOut(diff);
    if (dryRun)
        return r;
    // --yes skips the question. A plain "no" leaves the status at ExitOk with a reason; a stop
    // during the question gives ExitStopped.
    if (!yes && !confirm(QStringLiteral("Write %1 value(s) to the unit?").arg(changes.size()))) {
        terminal.note(QStringLiteral("nothing written"));
        r.reason = QStringLiteral("not confirmed: nothing written");
        if (session.stopped())
            r.status = ExitStopped;
        return r;
    }

    // putProfile puts the profile's values into session.device, which the write steps send.
    // answerYes makes the dialogs that the window's writes would raise answer yes on their own.
    putProfile(profile, session.device);
    session.dialogs().answerYes = true;
    // On a failed step, what the unit confirmed so far counts as written; every other change is
    // listed as not written or not verified.
    if (!writeChanges(session, changes)) {
        // The values the unit confirmed before the line went or the stop came are written;
        // the rest may or may not have reached it.
        splitWritten(r, changeNames(changes), notVerified(profile, confirmedValues(session.device)));
        const QString taken = QStringLiteral("written: %1; not written or not verified: %2")
                                  .arg(namesOrNone(r.writtenValues), namesOrNone(r.notVerified));
        // A stop request and a lost line both end the steps early; session.stopped() tells them
        // apart.
        if (session.stopped()) {
            r.status = ExitStopped;
            r.reason = QStringLiteral("stopped during the write: ") + taken;
        } else {
            r.status = ExitNoAnswer;
            r.reason = QStringLiteral("the connection was lost during the write (%1): %2")
                           .arg(session.dialogs().lastError.isEmpty()
                                    ? QStringLiteral("the unit hung up or stopped answering")
                                    : session.dialogs().lastError,
                                taken);
        }
        terminal.error(r.reason);
        return r;
    }

    // Read back: the unit must hold every value of the profile now.
    DeviceValues readBack;
    Connection &c = session.connection();
    // A fresh DeviceValues is read back, so the check compares the profile with what the unit now
    // reports, not with the values put into session.device. A full read that is incomplete
    // (FullReadOk false) counts as a failed read-back.
    if (!session.run(OperationId::ReadParamConnect, [&] { ReadAllParam(c, readBack); }) || !readBack.FullReadOk) {
        r.status = session.stopped() ? ExitStopped : ExitNoAnswer;
        r.notVerified = changeNames(changes);
        r.reason = QStringLiteral("the values written could not be read back");
        terminal.error(r.reason);
        return r;
    }
    // Compared against the whole profile, not only against the changes.
    const QStringList failed = notVerified(profile, readBack);
    for (const QString &name : failed) {
        const int field = profileFieldIndex(name);
        // Each value the unit did not take is logged in red with the unit's value and the
        // profile's normalised value.
        session.log()._Outlog(QStringLiteral("%1: not taken by the unit (unit: %2, profile: %3)")
                                  .arg(name, deviceValue(readBack, field),
                                       normalisedProfileValue(field, *profile.value(name))),
                              clRed);
    }
    splitWritten(r, changeNames(changes), failed);
    // Replaces the list from splitWritten because the whole profile was checked: a value that was
    // not among the changes but is now wrong is named too.
    r.notVerified = failed; // also a value the unit held before and lost meanwhile
    // For a verify failure, refused counts the values not verified.
    r.refused = int(failed.size());
    if (!failed.isEmpty()) {
        r.status = ExitRefused;
        r.reason = QStringLiteral("not verified: ") + failed.join(QStringLiteral(", "));
        terminal.error(r.reason);
    } else {
        terminal.note(QStringLiteral("%1 value(s) written and verified").arg(r.written));
    }
    return r;
}

// The timer starts before parsing, so "seconds" covers the whole run. Errors from parseCommand and
// commonOptions return before finish, so they write no --result-json file; every later exit goes
// through finish.
int writeCommand(const QStringList &args)
{
    QElapsedTimer timer;
    timer.start();
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("PROFILE"), QStringLiteral("The profile to write."));
    parser.addOption({QStringLiteral("dry-run"),
                      QStringLiteral("Connect, check and show what would be written; send nothing (--dry-run).")});
    parser.addOption({{QStringLiteral("y"), QStringLiteral("yes")},
                      QStringLiteral("Write without asking (--yes); needed when standard input is no terminal.")});
    parser.addOption({QStringLiteral("result-json"),
                      QStringLiteral("After the run write its outcome as JSON to FILE: unit, result, exitStatus, "
                                     "written, writtenValues, refused, notVerified, reason, seconds (--result-json unit7.json)."),
                      QStringLiteral("FILE")});
    if (const int status = parseCommand(parser, WriteCommand, args); status >= 0)
        return status;
    CommonOptions options;
    if (const QString error = commonOptions(parser, WriteCommand, options); !error.isEmpty())
        return usageError(WriteCommand.name, error);
    TerminalLog terminal(options.quiet, options.unit);
    const QString resultPath = parser.value(QStringLiteral("result-json"));
    auto finish = [&](const WriteResult &r) {
        if (!resultPath.isEmpty())
            writeResultJson(resultPath, options.unit, r, double(timer.elapsed()) / 1000.0, terminal);
        return int(r.status);
    };
    LoadedProfile loaded;
    if (const int status = profileArgument(WriteCommand, parser, loaded, terminal); status >= 0)
        return finish({ExitStatus(status), 0, 0, {}, loaded.error.isEmpty() ? QStringLiteral("bad command line") : loaded.error, {}});
    const bool dryRun = parser.isSet(QStringLiteral("dry-run"));
    const bool yes = parser.isSet(QStringLiteral("yes"));
    // Without a terminal, a real write needs --yes; a dry run asks nothing and is allowed.
    if (!dryRun && !yes && !stdinIsTerminal()) {
        usageError(WriteCommand.name, QStringLiteral("standard input is no terminal to confirm on: give --yes"));
        return finish({ExitUsage, 0, 0, {}, QStringLiteral("no --yes and no terminal to confirm on"), {}});
    }
    UnitSession session(options);
    const WriteResult result = runWrite(session, loaded.profile, dryRun, yes);
    // Disconnects after every outcome of runWrite, success or not.
    session.disconnect();
    return finish(result);
}

// ---- set-time ------------------------------------------------------------------------------

const Command SetTimeCommand{
    QStringLiteral("set-time"), QStringLiteral("--port DEVICE [now | \"DD.MM.YYYY HH:MM:SS\"] [options]"),
    QStringLiteral("Sets the unit's clock, as the date and time dialog does: to this computer's time (now, the\n"
                   "default), taken once the unit is connected, or to the given date and time."),
    QStringLiteral("  olmar7ctl set-time --port /dev/ttyUSB0\n"
                   "  olmar7ctl set-time --port /dev/ttyUSB0 \"31.12.2026 23:59:00\"\n"),
};

int setTimeCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("TIME"),
                                 QStringLiteral("now, or the date and time as DD.MM.YYYY HH:MM:SS."), QStringLiteral("[TIME]"));
    if (const int status = parseCommand(parser, SetTimeCommand, args); status >= 0)
        return status;
    CommonOptions options;
    if (const QString error = commonOptions(parser, SetTimeCommand, options); !error.isEmpty())
        return usageError(SetTimeCommand.name, error);
    // The positional arguments are joined with blanks and simplified, so an unquoted 31.12.2026
    // 23:59:00 given as two arguments reads the same as the quoted form.
    const QString given = parser.positionalArguments().join(QLatin1Char(' ')).simplified();
    std::optional<QDateTime> fixed;
    // No argument or "now" leaves fixed empty; the computer's time is taken only after the
    // connect, so the time spent dialling does not make the clock late.
    if (!given.isEmpty() && given != QLatin1String("now")) {
        const QDateTime t = QDateTime::fromString(given, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        if (!t.isValid())
            return usageError(SetTimeCommand.name,
                              QStringLiteral("'%1' is no date and time as DD.MM.YYYY HH:MM:SS").arg(given));
        fixed = t;
    }
    UnitSession session(options);
    if (const ExitStatus status = session.connect(); status != ExitOk)
        return status;
    const QDateTime t = fixed ? *fixed : QDateTime::currentDateTime();
    const QString text = unitDateTimeText(t.date(), t.time());
    Connection &c = session.connection();
    SettingsValues &settings = session.device.settings;
    const bool ran = session.run(OperationId::WriteTime, [&] { WriteTime(c, settings, UnitClockRow, text); });
    // Success is judged by the unit's clock row as read after the write, equal to the text sent,
    // not by whether the operation ran.
    const bool taken = settings.readCopy(UnitClockRow) == text;
    session.disconnect();
    if (taken)
        return ExitOk;
    session.terminal().error(QStringLiteral("the unit did not take the time %1").arg(text));
    // Not taken: a stop gives ExitStopped, an operation that ran gives ExitRefused, a failed run
    // gives ExitNoAnswer.
    if (session.stopped())
        return ExitStopped;
    return ran ? ExitRefused : ExitNoAnswer;
}

// ---- ports ---------------------------------------------------------------------------------

const Command PortsCommand{
    QStringLiteral("ports"), QStringLiteral("[options]"),
    QStringLiteral("Lists the serial ports as the window's port list shows them, one per line. A port this user\n"
                   "may not open is followed by a tab and the reason, naming the group to join."),
    QStringLiteral("  olmar7ctl ports\n"),
    false,
    false,
    false,
};

// Takes no arguments but --help. Each name from ListPortNames is resolved to its device and tested
// for read and write access. On failure, errno from access goes straight to openFailureHint, and a
// non-empty hint follows the name after a tab.
int portsCommand(const QStringList &args)
{
    QCommandLineParser parser;
    if (const int status = parseCommand(parser, PortsCommand, args); status >= 0)
        return status;
    if (!parser.positionalArguments().isEmpty())
        return usageError(PortsCommand.name, QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    QString text;
    for (const QString &name : ListPortNames()) {
        text += name;
        const QString location = QtComPort::deviceLocation(name);
        if (::access(QFile::encodeName(location).constData(), R_OK | W_OK) != 0) {
            const QString hint = openFailureHint(location, errno);
            if (!hint.isEmpty())
                text += QLatin1Char('\t') + hint;
        }
        text += QLatin1Char('\n');
    }
    printOut(text);
    return ExitOk;
}

// ---- apply ---------------------------------------------------------------------------------

static_assert(int(ExitUnitsFailed) == fleet::ExitUnitsFailed);

// connects and namesUnit are false: each unit's port, phone and name come from the fleet file,
// while --log and --quiet stay available and are passed on to every unit's run.
const Command ApplyCommand{
    QStringLiteral("apply"), QStringLiteral("PROFILE --units FILE [--jobs N] [--summary-json FILE] [options]"),
    QStringLiteral(
        "Writes PROFILE to a fleet of units, each through its own 'olmar7ctl write --yes'. FILE is CSV with a\n"
        "header: a column port, optional columns phone (dial the unit through the GSM modem on the port) and\n"
        "unit (its name in the log and the summary), and any profile keys section.key whose values override\n"
        "the profile for that unit (an empty field keeps the profile's value). Fields holding commas, quotes\n"
        "or line breaks are put in double quotes. The file and every unit's profile are checked before any\n"
        "unit is touched. Units on different ports are written at the same time, units on one port one\n"
        "after another; one unit's failure does not stop the others. At the end a table of the units\n"
        "(result, values written and refused, time, reason) is printed on standard output."),
    QStringLiteral("  olmar7ctl apply unit.json --units fleet.csv\n"
                   "  olmar7ctl apply unit.json --units fleet.csv --jobs 4 --summary-json summary.json\n"
                   "\n"
                   "  fleet.csv:\n"
                   "    unit,port,phone,identity.DEVNAME\n"
                   "    north,/dev/ttyUSB0,,North pump\n"
                   "    south,/dev/ttyUSB1,89001234567,South pump\n"),
    false,
    false,
};

// The profile text of one unit: PROFILE with the unit's columns applied.
std::optional<QByteArray> unitProfile(const QByteArray &json, const QList<std::pair<QString, QString>> &overrides,
                                      QString *error)
{
    ProfileParse parse = parseProfile(json);
    if (!parse.ok()) {
        *error = parse.error;
        return std::nullopt;
    }
    if (const QString problem = applyOverrides(parse.profile, overrides); !problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
    // A value refused whatever the unit holds is refused before any unit is called.
    if (const auto refusals = profileValueRefusals(parse.profile); !refusals.empty()) {
        QStringList lines;
        for (const ProfileRefusal &refusal : refusals)
            lines << refusal.line();
        *error = lines.join(QStringLiteral("; "));
        return std::nullopt;
    }
    return profileToJson(parse.profile);
}

// Why a fleet file column names no value a profile can set (unknown or read-only key).
QString fleetColumnError(const QString &key)
{
    Profile scratch;
    return applyOverrides(scratch, {{key, QString()}});
}

// Checks its own arguments: one profile, a fleet file, an optional positive --jobs and a known
// --speed. It then fills an ApplyRequest, where childArgs always carry the speed and carry --log
// and --quiet only when given. The return value is whatever fleet::runApply returns.
int applyCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("PROFILE"), QStringLiteral("The profile every unit gets."));
    parser.addOption({QStringLiteral("units"), QStringLiteral("The fleet file, CSV (--units fleet.csv)."),
                      QStringLiteral("FILE")});
    parser.addOption({{QStringLiteral("j"), QStringLiteral("jobs")},
                      QStringLiteral("Write at most N units at the same time (default: one per distinct port; "
                                     "--jobs 4)."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("summary-json"),
                      QStringLiteral("Also write the summary as JSON to FILE: per unit its name, port, result, "
                                     "exitStatus, written, writtenValues, refused, notVerified, reason, seconds (--summary-json "
                                     "summary.json)."),
                      QStringLiteral("FILE")});
    parser.addOption({{QStringLiteral("s"), QStringLiteral("speed")},
                      QStringLiteral("Line speed of every unit: 1200, 2400, 4800, 9600 or 19200 (default 9600; "
                                     "--speed 19200)."),
                      QStringLiteral("BAUD"), QStringLiteral("9600")});
    if (const int status = parseCommand(parser, ApplyCommand, args); status >= 0)
        return status;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return usageError(ApplyCommand.name, positional.isEmpty() ? QStringLiteral("the profile file is missing")
                                                                  : QStringLiteral("give one profile file"));
    if (parser.value(QStringLiteral("units")).isEmpty())
        return usageError(ApplyCommand.name, QStringLiteral("the fleet file is missing: give --units FILE"));
    bool ok = true;
    // Without --jobs, ok stays true and jobs is 0, which the request carries as "not given".
    // "--jobs 0", "--jobs -2" and "--jobs x" are refused.
    const int jobs = parser.isSet(QStringLiteral("jobs")) ? parser.value(QStringLiteral("jobs")).toInt(&ok) : 0;
    if (!ok || (parser.isSet(QStringLiteral("jobs")) && jobs < 1))
        return usageError(ApplyCommand.name,
                          QStringLiteral("'%1' is no number of jobs").arg(parser.value(QStringLiteral("jobs"))));
    int speed = 0;
    if (const QString error = speedOption(parser, &speed); !error.isEmpty())
        return usageError(ApplyCommand.name, error);

    fleet::ApplyRequest request;
    request.profilePath = positional.first();
    request.unitsPath = parser.value(QStringLiteral("units"));
    request.jobs = jobs;
    request.summaryJsonPath = parser.value(QStringLiteral("summary-json"));
    request.program = QCoreApplication::applicationFilePath();
    request.childArgs << QStringLiteral("--speed") << QString::number(speed);
    if (parser.isSet(QStringLiteral("log")))
        request.childArgs << QStringLiteral("--log") << parser.value(QStringLiteral("log"));
    request.quiet = parser.isSet(QStringLiteral("quiet"));
    if (request.quiet)
        request.childArgs << QStringLiteral("--quiet");

    StopSignals &stops = StopSignals::install();
    fleet::ApplyIo io;
    io.out = printOut;
    io.err = [](const QString &line) { printErr(line + QLatin1Char('\n')); };
    // Called once the fleet runner exists, so a stop signal reaches the runner's stop while the
    // units are being written.
    io.started = [&stops](fleet::FleetRunner &runner) {
        QObject::connect(&stops, &StopSignals::stopRequested, &runner, &fleet::FleetRunner::stop);
    };
    return fleet::runApply(request, unitProfile, fleetColumnError, io);
}

// ---- the program ---------------------------------------------------------------------------

QString programHelp()
{
    // Printed for "--help", "-h" and "help" as the first argument, followed by the exit status
    // table.
    return QStringLiteral(
               "Usage: olmar7ctl COMMAND [options]\n"
               "Reads and writes the settings of an OLMAR-7 unit over a serial line or a GSM modem, without a\n"
               "window. A unit's settings live in a profile (JSON) that can be kept under version control.\n"
               "\n"
               "Commands:\n"
               "  ports       list the serial ports\n"
               "  read        read the unit into a profile\n"
               "  diff        show what differs between the unit and a profile\n"
               "  write       write the values of a profile that differ, and verify them\n"
               "  set-time    set the unit's clock\n"
               "  apply       write a profile to a fleet of units listed in a CSV file\n"
               "\n"
               "Options of the commands that reach one unit (read, diff, write, set-time):\n"
               "  -p, --port DEVICE   the serial port (a name from 'olmar7ctl ports', or a path)\n"
               "  -s, --speed BAUD    1200, 2400, 4800, 9600 (default) or 19200; apply takes it too\n"
               "  --phone NUMBER      dial the unit through the GSM modem on the port\n"
               "  --unit NAME         put NAME before every log line\n"
               "  (apply takes each unit's port, phone and name from its fleet file)\n"
               "Options of every command but ports:\n"
               "  --log FILE          append the log to FILE instead of Log.txt\n"
               "  -q, --quiet         show errors only\n"
               "Options of every command:\n"
               "  -h, --help          help; 'olmar7ctl COMMAND --help' describes a command\n"
               "The program's version: olmar7ctl --version\n"
               "\n"
               "Examples:\n"
               "  olmar7ctl read --port /dev/ttyUSB0 -o unit.json\n"
               "  olmar7ctl diff --port /dev/ttyUSB0 unit.json\n"
               "  olmar7ctl write --port /dev/ttyUSB0 --yes unit.json\n"
               "  olmar7ctl read --port /dev/ttyUSB0 --phone 89001234567 -o unit.json\n"
               "  olmar7ctl apply unit.json --units fleet.csv --summary-json summary.json\n"
               "\n")
           + ExitStatusHelp;
}

} // namespace

// Only the first argument picks the command; the rest go to it unchanged. An empty command line
// and an unknown command give a usage error that points to the program's help, with exit status
// ExitUsage.
int runCtl(const QStringList &args)
{
    if (args.isEmpty())
        return usageError(QString(), QStringLiteral("a command is missing"));
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        printOut(programHelp());
        return ExitOk;
    }
    if (command == QLatin1String("--version")) {
        // OLMAR_VERSION comes from the build as a string literal.
        printOut(QStringLiteral("olmar7ctl %1\n").arg(QStringLiteral(OLMAR_VERSION)));
        return ExitOk;
    }
    if (command == ReadCommand.name)
        return readCommand(rest);
    if (command == DiffCommand.name)
        return diffCommand(rest);
    if (command == WriteCommand.name)
        return writeCommand(rest);
    if (command == SetTimeCommand.name)
        return setTimeCommand(rest);
    if (command == PortsCommand.name)
        return portsCommand(rest);
    if (command == ApplyCommand.name)
        return applyCommand(rest);
    return usageError(QString(), QStringLiteral("unknown command '%1'").arg(command));
}

} // namespace olmar::ctl
