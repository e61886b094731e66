#pragma once
// `olmar7ctl apply PROFILE --units FILE`: checks the fleet file and every unit's profile
// before any unit is touched, writes the units through FleetRunner, prints the summary and
// keeps it as JSON on request.

#include "Fleet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTextStream;

namespace olmar::fleet {

// The exit status of a fleet in which at least one unit failed.
constexpr int ExitUnitsFailed = 6;

struct ApplyRequest {
    QString profilePath;
    QString unitsPath;
    int jobs = 0;             // 0: one per distinct port
    QString summaryJsonPath;  // empty: no JSON summary
    QString program;          // the olmar7ctl each unit is written with
    QStringList childArgs;    // options every unit's write gets (--speed, --log, --quiet)
    bool quiet = false;       // errors only: the units' diffs are not shown
};

// Gives the profile text with the "section.key" overrides of one unit applied, or nothing
// and an error naming the key.
using ProfileOverrider = std::function<std::optional<QByteArray>(
    const QByteArray &profile, const QList<std::pair<QString, QString>> &overrides, QString *error)>;

// The error for a fleet file column that names no value a profile can set; empty when the
// column is one.
using KeyChecker = std::function<QString(const QString &key)>;

struct ApplyIo {
    std::function<void(const QString &)> out;  // the summary table
    std::function<void(const QString &)> err;  // errors and the units' log lines
    // Called with the runner just before it starts, to hand it the stop signals.
    std::function<void(FleetRunner &)> started;
};

// Returns the exit status: 0 when every unit succeeded, 2 for an unusable profile, fleet
// file or summary path (nothing was run), ExitUnitsFailed when a unit failed, 130 (128 +
// the signal) when stopped.
int runApply(const ApplyRequest &request, const ProfileOverrider &overrider, const KeyChecker &checkKey,
             const ApplyIo &io);

} // namespace olmar::fleet
