#pragma once
// Writes one profile to a fleet of units: each unit by a child `olmar7ctl write` of its own,
// units on different ports at the same time (up to a number of jobs), units sharing a port
// one after another. One unit's failure never stops the others.

#include "FleetFile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QProcess;

namespace olmar::fleet {

// What became of one unit.
struct UnitResult {
    QString label;
    QString port;
    QString phone;
    bool ok = false;
    bool started = false;
    int exitStatus = -1; // the child's exit status; -1 when it never ran or crashed
    int written = 0;
    QStringList writtenValues; // by name, as the child reported them
    int refused = 0;
    QStringList notVerified;
    QString reason; // why it failed; empty when it succeeded
    double seconds = 0;
};

// One unit to write: where it is and the profile it gets (with its overrides applied).
struct FleetJob {
    FleetUnit unit;
    QByteArray profile;
};

class FleetRunner : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString program;       // the olmar7ctl to run for each unit
        QStringList extraArgs; // passed to every child (e.g. --speed, --log, --quiet)
        int jobs = 0;          // units at the same time; 0: one per distinct port
        bool quiet = false;    // errors only: what a child prints on standard output is dropped
    };
    // Receives every line the children print, each already naming its unit.
    using LineSink = std::function<void(const QString &)>;

    FleetRunner(QList<FleetJob> jobs, Options options, LineSink sink, QObject *parent = nullptr);
    ~FleetRunner() override;

    // Starts the first units; finished() follows when every unit has ended or was skipped.
    void start();
    // Passes the signal on to every running child, which ends its exchange and reports, and
    // starts no further unit. The units not started are reported as such.
    void stop(int signalNumber);

    bool stopped() const { return stopSignal_ != 0; }
    int stopSignal() const { return stopSignal_; }
    const QList<UnitResult> &results() const { return results_; }
    double seconds() const { return wall_.isValid() ? wall_.elapsed() / 1000.0 : 0; }

signals:
    void finished();

private:
    struct Running;

    void fill();
    void launch(qsizetype index);
    void onChildEnded(Running *running, int exitCode, bool crashed, const QString &startError);
    void forwardOutput(Running *running, bool errorChannel, bool flush);
    void finishIfDone();

    QList<FleetJob> jobs_;
    Options options_;
    LineSink sink_;
    QList<UnitResult> results_;
    QList<QString> portOrder_;              // distinct ports in the order of the file
    QHash<QString, QList<qsizetype>> queue_; // per port: units still to start, in file order
    QList<Running *> running_;
    QTemporaryDir dir_;
    QElapsedTimer wall_;
    int stopSignal_ = 0;
    bool done_ = false;
};

// The summary as a table for people: unit, result, values written, values refused, time and
// the reason of a failure.
QString summaryTable(const QList<UnitResult> &results);
// The summary as JSON for scripts: every unit's result and the counts.
QJsonObject summaryJson(const QList<UnitResult> &results, double seconds, int exitStatus);

} // namespace olmar::fleet
