/*
 * Applies one profile to a fleet in two phases. First the profile, the fleet file, every column
 * key, every unit's merged profile and the summary folder are all checked. Only then does
 * FleetRunner start the children, while a nested event loop waits for its finished signal. The
 * results then become a table on io.out and, on request, a JSON summary; if the JSON cannot be
 * saved, a status that would otherwise be success becomes a usage error.
 */
#include "Apply.h"

#include "core/config/FileWrites.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace olmar::fleet {

namespace {

constexpr int ExitUsage = 2;

std::optional<QByteArray> readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

// The units with their own profiles, or an error naming the file and line.
std::optional<QList<FleetJob>> prepareJobs(const ApplyRequest &request, const ProfileOverrider &overrider,
                                           const KeyChecker &checkKey, QString *error)
{
    const auto profile = readFile(request.profilePath, error);
    if (!profile)
        return std::nullopt;
    const auto fleet = readFile(request.unitsPath, error);
    if (!fleet)
        return std::nullopt;
    QString problem;
    // The profile is merged once with no overrides, so an error in the profile itself is reported
    // against the profile file rather than against the first unit's line.
    if (!overrider(*profile, {}, &problem)) {
        *error = QStringLiteral("%1: %2").arg(request.profilePath, problem);
        return std::nullopt;
    }
    QStringList columns;
    const auto units = parseFleetFile(QString::fromUtf8(*fleet), &problem, &columns);
    if (!units) {
        *error = QStringLiteral("%1: %2").arg(request.unitsPath, problem);
        return std::nullopt;
    }
    // A column is checked even where every unit leaves it empty: a misspelt key is never
    // passed over in silence.
    for (const QString &column : columns) {
        // Without a checker every column is accepted.
        if (const QString bad = checkKey ? checkKey(column) : QString(); !bad.isEmpty()) {
            *error = QStringLiteral("%1: line 1: %2").arg(request.unitsPath, bad);
            return std::nullopt;
        }
    }
    QList<FleetJob> jobs;
    for (const FleetUnit &unit : *units) {
        const auto merged = overrider(*profile, unit.overrides, &problem);
        if (!merged) {
            *error = QStringLiteral("%1: line %2: %3").arg(request.unitsPath).arg(unit.line).arg(problem);
            return std::nullopt;
        }
        jobs.append({unit, *merged});
    }
    return jobs;
}

// The summary file's folder must exist and be writable before any unit is touched, so that
// a fleet's outcome is never lost to a mistyped path.
bool summaryPathUsable(const QString &path, QString *error)
{
    if (path.isEmpty())
        return true;
    const QFileInfo info(path);
    // absolutePath() gives the containing folder even for a bare name such as "out.json", which
    // resolves to the current folder.
    const QFileInfo folder(info.absolutePath());
    if (info.isDir() || !folder.isDir() || !folder.isWritable()) {
        *error = QStringLiteral("%1: the summary cannot be written there").arg(path);
        return false;
    }
    return true;
}

bool writeSummary(const QString &path, const QJsonObject &summary, QString *error)
{
    try {
        saveNamedFile(path, QJsonDocument(summary).toJson());
    } catch (const FileRefused &e) {
        *error = QStringLiteral("%1: %2").arg(path, e.reason());
        return false;
    }
    return true;
}

} // namespace

int runApply(const ApplyRequest &request, const ProfileOverrider &overrider, const KeyChecker &checkKey,
             const ApplyIo &io)
{
    QString error;
    const auto jobs = prepareJobs(request, overrider, checkKey, &error);
    // With `||` the summary path is checked only when the jobs are fine, so only the first problem
    // found is printed.
    if (!jobs || !summaryPathUsable(request.summaryJsonPath, &error)) {
        io.err(error);
        return ExitUsage;
    }

    FleetRunner runner(*jobs, {request.program, request.childArgs, request.jobs, request.quiet}, io.err);
    // The runner may finish within start() when no child can be started at all.
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&runner, &FleetRunner::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    if (io.started)
        io.started(runner);
    runner.start();
    // exec() is skipped when finished already came: a quit() issued before exec() does not end a
    // later exec(), and finished is emitted only once, so the loop would never return.
    if (!finished)
        loop.exec();

    const QList<UnitResult> &results = runner.results();
    const bool allOk = std::all_of(results.begin(), results.end(), [](const UnitResult &r) { return r.ok; });
    // Example: a stop by SIGINT (2) gives 130. Otherwise the status is 0 when every result is ok,
    // including a fleet with no units, and ExitUnitsFailed (6) when any unit failed.
    int status = runner.stopped() ? 128 + runner.stopSignal() : (allOk ? 0 : ExitUnitsFailed);
    io.out(summaryTable(results));
    if (!request.summaryJsonPath.isEmpty()
        && !writeSummary(request.summaryJsonPath, summaryJson(results, runner.seconds(), status), &error)) {
        io.err(error);
        // Only a success is replaced by the usage status; a failure or stop status is kept so the
        // units' outcome still shows in it.
        if (status == 0)
            status = ExitUsage;
    }
    return status;
}

} // namespace olmar::fleet
