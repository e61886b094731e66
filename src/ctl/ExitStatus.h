#pragma once
// The exit statuses of olmar7ctl, one per kind of outcome, so that scripts and the fleet
// run can tell them apart. The numbers are part of the program's interface: keep them.

namespace olmar::ctl {

enum ExitStatus : int {
    ExitOk = 0,            // done; for diff: nothing differs
    ExitDifferences = 1,   // diff only: the unit differs from the profile
    ExitUsage = 2,         // bad command line, or a profile that cannot be read
    ExitPortNotOpened = 3, // the port cannot be opened
    ExitNoAnswer = 4,      // the unit does not answer, or the line or call dropped
    ExitRefused = 5,       // values refused by the checks or by the unit, or not verified
    ExitUnitsFailed = 6,   // apply: one or more units of the fleet failed
    ExitStopped = 130,     // stopped by a signal (Ctrl+C)
};

} // namespace olmar::ctl
