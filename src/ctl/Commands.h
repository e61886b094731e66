#pragma once
// The commands of olmar7ctl: ports, read, diff, write, set-time, apply.

#include <QStringList>

namespace olmar::ctl {

// Runs the command line without the program's name; returns the exit status.
int runCtl(const QStringList &args);

} // namespace olmar::ctl
