/*
 * Writes a fleet by running one child "olmar7ctl write" per unit: at most one child per port at a
 * time, and at most options_.jobs children in all. The constructor queues unit indices per port
 * identity, keeping ports in first-seen order. fill() starts the head of each idle port's queue,
 * and onChildEnded records each child's result, then calls fill() again. Each child gets its
 * profile and result file in a temporary folder, and its output reaches the sink line by line.
 * finished is emitted once when nothing runs and nothing waits, or when nothing runs after a stop.
 */
#include "Fleet.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <csignal>
#include <unistd.h>

namespace olmar::fleet {

// A child at work: its unit, its process, and the output not yet ended by a line break.
struct FleetRunner::Running {
    // The unit's position in jobs_ and results_, which share indices.
    qsizetype index = 0;
    QString portKey;
    QProcess *process = nullptr;
    QString resultPath;
    QElapsedTimer timer;
    // Bytes after the last line break seen on standard output, kept until the rest of the line
    // comes or the child ends.
    QByteArray pendingOut;
    QByteArray pendingErr;
    bool ended = false;
};

namespace {

// Why a child that left no result of its own ended as it did.
QString exitReason(int exitStatus)
{
    // The cases follow olmar7ctl's exit statuses; this text is used only when a failed child left
    // no reason of its own.
    switch (exitStatus) {
    case 2: return QStringLiteral("bad profile or options (status 2)");
    case 3: return QStringLiteral("the port cannot be opened (status 3)");
    case 4: return QStringLiteral("the unit does not answer, or the line or the call dropped (status 4)");
    case 5: return QStringLiteral("values refused or not verified (status 5)");
    case 130: return QStringLiteral("stopped (status 130)");
    default: return QStringLiteral("ended with status %1").arg(exitStatus);
    }
}

// Fills the result from the child's own report, when it wrote one that reads as JSON.
bool readChildResult(const QString &path, UnitResult &result)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    // A missing or different "result" counts as failed; missing numbers read as 0 and missing
    // arrays as empty.
    result.ok = object.value(QStringLiteral("result")).toString() == QStringLiteral("ok");
    result.written = object.value(QStringLiteral("written")).toInt();
    for (const QJsonValue &key : object.value(QStringLiteral("writtenValues")).toArray())
        result.writtenValues.append(key.toString());
    result.refused = object.value(QStringLiteral("refused")).toInt();
    for (const QJsonValue &key : object.value(QStringLiteral("notVerified")).toArray())
        result.notVerified.append(key.toString());
    result.reason = object.value(QStringLiteral("reason")).toString();
    return true;
}

} // namespace

FleetRunner::FleetRunner(QList<FleetJob> jobs, Options options, LineSink sink, QObject *parent)
    : QObject(parent), jobs_(std::move(jobs)), options_(std::move(options)), sink_(std::move(sink))
{
    // A result is made for every unit up front, so units that are never started still appear in
    // the summary in fleet-file order.
    for (qsizetype i = 0; i < jobs_.size(); ++i) {
        const FleetUnit &unit = jobs_.at(i).unit;
        UnitResult result;
        result.label = unit.label;
        result.port = unit.port;
        result.phone = unit.phone;
        results_.append(result);
        // Units whose ports give the same portIdentity share one queue and are therefore never
        // written at the same time.
        const QString key = portIdentity(unit.port);
        if (!queue_.contains(key))
            portOrder_.append(key);
        queue_[key].append(i);
    }
    // Example: five units on three distinct ports with jobs 0 get a limit of three, one child per
    // port.
    if (options_.jobs <= 0)
        options_.jobs = int(portOrder_.size());
}

FleetRunner::~FleetRunner()
{
    // A child still running is killed and waited on for up to three seconds; its signals are
    // disconnected first so that they no longer reach this runner as it is destroyed.
    for (Running *running : running_) {
        running->process->disconnect(this);
        running->process->kill();
        running->process->waitForFinished(3000);
        delete running;
    }
}

void FleetRunner::start()
{
    wall_.start();
    // Without the temporary folder no profile or result file can be made, so every unit keeps the
    // reason, stays unstarted and the run ends without a child.
    if (!dir_.isValid()) {
        for (UnitResult &result : results_)
            result.reason = QStringLiteral("cannot make a temporary folder: %1").arg(dir_.errorString());
        portOrder_.clear();
        queue_.clear(); // no unit waits: the run ends at once
    }
    fill();
    // Needed when fill() launched nothing, as with an empty fleet or cleared queues; done_ keeps
    // finished from being emitted twice when a failed launch already ended the run.
    finishIfDone();
}

// Starts units on idle ports while fewer than the allowed number run.
void FleetRunner::fill()
{
    // After a stop no further unit is started.
    if (stopSignal_)
        return;
    for (const QString &port : std::as_const(portOrder_)) {
        if (running_.size() >= options_.jobs)
            return;
        // A port is busy while any child for it runs, whatever the overall limit allows.
        const bool busy = std::any_of(running_.begin(), running_.end(),
                                      [&](const Running *r) { return r->portKey == port; });
        QList<qsizetype> &waiting = queue_[port];
        if (!busy && !waiting.isEmpty())
            launch(waiting.takeFirst());
    }
}

void FleetRunner::launch(qsizetype index)
{
    const FleetJob &job = jobs_.at(index);
    auto *running = new Running;
    running->index = index;
    running->portKey = portIdentity(job.unit.port);
    // The job index in the file names keeps each unit's files apart inside the one temporary
    // folder.
    running->resultPath = dir_.filePath(QStringLiteral("result-%1.json").arg(index));
    const QString profilePath = dir_.filePath(QStringLiteral("profile-%1.json").arg(index));
    running_.append(running);
    // started is set before the profile is written, so a unit whose launch fails shows as failed
    // rather than skipped.
    results_[index].started = true;
    running->timer.start();

    QFile profile(profilePath);
    if (!profile.open(QIODevice::WriteOnly) || profile.write(job.profile) != job.profile.size()
        || !profile.flush()) {
        // process is still null here, so onChildEnded forwards no output and records this reason.
        onChildEnded(running, -1, false,
                     QStringLiteral("cannot write the unit's profile: %1").arg(profile.errorString()));
        return;
    }
    profile.close();

    QStringList args{QStringLiteral("write"), profilePath, QStringLiteral("--port"), job.unit.port};
    if (!job.unit.phone.isEmpty())
        args << QStringLiteral("--phone") << job.unit.phone;
    // Example: unit "A" on port P without a phone runs "write PROFILE --port P --yes --unit A
    // --result-json RESULT", followed by the extra options.
    args << QStringLiteral("--yes") << QStringLiteral("--unit") << job.unit.label
         << QStringLiteral("--result-json") << running->resultPath << options_.extraArgs;

    auto *process = new QProcess(this);
    running->process = process;
    // A process group of its own: Ctrl+C on the terminal reaches this program only, and
    // stop() passes it on once to every child.
    process->setChildProcessModifier([] { ::setpgid(0, 0); });
    // With standard input on the null device, a child never waits for input from the terminal.
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardOutput, this,
            [this, running] { forwardOutput(running, false, false); });
    connect(process, &QProcess::readyReadStandardError, this,
            [this, running] { forwardOutput(running, true, false); });
    connect(process, &QProcess::finished, this, [this, running](int code, QProcess::ExitStatus status) {
        onChildEnded(running, code, status == QProcess::CrashExit, {});
    });
    // Only a failed start ends the unit here; other process errors leave the outcome to the
    // finished signal.
    connect(process, &QProcess::errorOccurred, this, [this, running](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onChildEnded(running, -1, false,
                         QStringLiteral("cannot start %1: %2")
                             .arg(options_.program, running->process->errorString()));
    });
    process->start(options_.program, args);
}

// Passes the child's output on line by line; its standard output (the diff it shows) is
// prefixed with the unit's name, its log lines name the unit already.
void FleetRunner::forwardOutput(Running *running, bool errorChannel, bool flush)
{
    // In quiet mode standard output is still read so it does not pile up, but it is dropped;
    // standard error still goes to the sink.
    if (!errorChannel && options_.quiet) {
        running->process->readAllStandardOutput();
        return;
    }
    QByteArray &pending = errorChannel ? running->pendingErr : running->pendingOut;
    pending += errorChannel ? running->process->readAllStandardError()
                            : running->process->readAllStandardOutput();
    const QString prefix = errorChannel ? QString() : results_.at(running->index).label + QStringLiteral(": ");
    qsizetype start = 0;
    // Example: pending "a\nb\nc" sends "a" and "b", then removes the first four bytes and keeps
    // "c" for the next read or the final flush.
    for (qsizetype end; (end = pending.indexOf('\n', start)) >= 0; start = end + 1)
        sink_(prefix + QString::fromUtf8(pending.mid(start, end - start)));
    pending.remove(0, start);
    if (flush && !pending.isEmpty()) {
        sink_(prefix + QString::fromUtf8(pending));
        pending.clear();
    }
}

void FleetRunner::onChildEnded(Running *running, int exitCode, bool crashed, const QString &startError)
{
    if (running->ended)
        return;
    running->ended = true;
    UnitResult &result = results_[running->index];
    result.seconds = running->timer.elapsed() / 1000.0;
    if (running->process) {
        // Both channels are flushed, so a last line without a line break is passed on before the
        // result is recorded.
        forwardOutput(running, false, true);
        forwardOutput(running, true, true);
    }

    // A start error outranks a crash, and a crash outranks the exit code with the child's report.
    if (!startError.isEmpty()) {
        result.ok = false;
        result.reason = startError;
    } else if (crashed) {
        result.ok = false;
        // After a stop a child that the signal ended at once has not crashed.
        result.reason = stopSignal_ ? QStringLiteral("stopped by signal %1 before it reported").arg(stopSignal_)
                                    : QStringLiteral("crashed: %1").arg(running->process->errorString());
    } else {
        result.exitStatus = exitCode;
        const bool reported = readChildResult(running->resultPath, result);
        // The exit status decides: a report of success from a child that failed is not taken.
        result.ok = reported ? result.ok && exitCode == 0 : exitCode == 0;
        if (!result.ok && result.reason.isEmpty())
            result.reason = exitReason(exitCode);
        if (result.ok)
            result.reason.clear();
    }

    // The slot is freed before fill(), so the next unit on the same port can start at once.
    running_.removeOne(running);
    // deleteLater is used because this runs inside a handler for one of the process's own signals,
    // where deleting the sender at once is not allowed in Qt.
    if (running->process)
        running->process->deleteLater();
    delete running;
    fill();
    finishIfDone();
}

void FleetRunner::stop(int signalNumber)
{
    // Only the first stop records its signal and marks unstarted units. Every call still sends the
    // signal to each running child, so a second Ctrl+C is passed on again.
    if (!stopSignal_) {
        stopSignal_ = signalNumber;
        for (UnitResult &result : results_)
            if (!result.started)
                result.reason = QStringLiteral("not started: stopped");
    }
    for (const Running *running : std::as_const(running_))
        if (running->process && running->process->processId() > 0)
            ::kill(pid_t(running->process->processId()), signalNumber);
    // With no child running the run ends here; otherwise it ends when the last child has reported.
    finishIfDone();
}

void FleetRunner::finishIfDone()
{
    if (done_ || !running_.isEmpty())
        return;
    // After a stop, units still queued no longer keep the run open.
    const bool waiting = !stopSignal_ && std::any_of(queue_.cbegin(), queue_.cend(),
                                                     [](const QList<qsizetype> &q) { return !q.isEmpty(); });
    if (waiting)
        return;
    done_ = true;
    emit finished();
}

QString summaryTable(const QList<UnitResult> &results)
{
    const QStringList header{QStringLiteral("UNIT"), QStringLiteral("RESULT"),
                             QStringLiteral("WRITTEN"), QStringLiteral("REFUSED"),
                             QStringLiteral("SECONDS"), QStringLiteral("REASON")};
    QList<QStringList> rows{header};
    for (const UnitResult &r : results) {
        // A unit that was started but did not succeed is "failed"; one never started is "skipped".
        const QString outcome = r.ok ? QStringLiteral("ok")
                                     : (r.started ? QStringLiteral("failed") : QStringLiteral("skipped"));
        QString reason = r.reason;
        // A write's reason names what it could not verify, except when the read back failed.
        if (!r.notVerified.isEmpty() && !reason.contains(QStringLiteral("not verified")))
            reason += (reason.isEmpty() ? QString() : QStringLiteral("; ")) + QStringLiteral("not verified: ")
                      + r.notVerified.join(QStringLiteral(", "));
        rows.append({r.label, outcome, QString::number(r.written), QString::number(r.refused),
                     QString::number(r.seconds, 'f', 1), reason});
    }
    // Each column is as wide as its longest cell, the header included.
    QList<qsizetype> widths(header.size(), 0);
    for (const QStringList &row : rows)
        for (qsizetype c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row.at(c).size());
    QString text;
    for (const QStringList &row : rows) {
        QString line;
        for (qsizetype c = 0; c < row.size(); ++c) {
            // Columns 2 to 4 (WRITTEN, REFUSED, SECONDS) are right-aligned; the others are padded
            // on the right.
            const bool number = c >= 2 && c <= 4;
            const QString cell = number ? row.at(c).rightJustified(widths[c]) : row.at(c).leftJustified(widths[c]);
            line += (c ? QStringLiteral("  ") : QString()) + cell;
        }
        // Padding of the last, left-aligned REASON column would leave trailing spaces, so they are
        // cut.
        while (line.endsWith(u' '))
            line.chop(1);
        text += line + u'\n';
    }
    return text;
}

QJsonObject summaryJson(const QList<UnitResult> &results, double seconds, int exitStatus)
{
    QJsonArray units;
    int ok = 0;
    for (const UnitResult &r : results) {
        ok += r.ok ? 1 : 0;
        QJsonObject unit{{QStringLiteral("unit"), r.label},
                         {QStringLiteral("port"), r.port},
                         {QStringLiteral("result"), r.ok ? QStringLiteral("ok") : QStringLiteral("failed")},
                         {QStringLiteral("started"), r.started},
                         {QStringLiteral("exitStatus"), r.exitStatus},
                         {QStringLiteral("written"), r.written},
                         {QStringLiteral("writtenValues"), QJsonArray::fromStringList(r.writtenValues)},
                         {QStringLiteral("refused"), r.refused},
                         {QStringLiteral("notVerified"), QJsonArray::fromStringList(r.notVerified)},
                         {QStringLiteral("reason"), r.reason},
                         {QStringLiteral("seconds"), qRound(r.seconds * 10) / 10.0}};
        if (!r.phone.isEmpty())
            unit.insert(QStringLiteral("phone"), r.phone);
        units.append(unit);
    }
    return QJsonObject{{QStringLiteral("units"), units},
                       {QStringLiteral("ok"), ok},
                       {QStringLiteral("failed"), int(results.size()) - ok},
                       {QStringLiteral("exitStatus"), exitStatus},
                       {QStringLiteral("seconds"), qRound(seconds * 10) / 10.0}};
}

} // namespace olmar::fleet
