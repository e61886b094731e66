#pragma once
// The configurator around its main window: the real clock, serial ports and message boxes,
// the stop signals, and the event loop until the window has closed.

#include "core/config/FileLocations.h"

#include <QStringList>

#include <functional>

class QApplication;

namespace olmar {

class TForm1;

// Shows the main window for args (the program's arguments without its name) with its files
// in the given places and runs the event loop until the window has closed; returns the
// loop's exit code. SIGTERM, SIGINT and SIGHUP close the window as its own close does (a
// second one ends the process at once). started, when given, sees the window once shown.
int runConfigurator(QApplication &app, const QStringList &args, const FileLocations &files,
                    const std::function<void(TForm1 &)> &started = {});

} // namespace olmar
