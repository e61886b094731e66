/*
 * Runs the configurator's main window against the real clock, Qt serial ports and message boxes,
 * routes stop signals to the window and runs the event loop; the clock, dialogs and window are
 * locals that live until the loop returns.
 */
#include "gui/ConfiguratorProgram.h"

#include "core/connection/Clock.h"
#include "core/connection/StopSignals.h"
#include "core/serial/QtComPort.h"
#include "gui/MainForm.h"
#include "gui/widgets/MessageBoxDialogs.h"

#include <QApplication>

#include <memory>

namespace olmar {

int runConfigurator(QApplication &app, const QStringList &args, const FileLocations &files,
                    const std::function<void(TForm1 &)> &started)
{
    // Caught before anything else: a signal during the start-up waits for the event loop.
    StopSignals &stops = StopSignals::install();

    SystemClock clock;
    MessageBoxDialogs dialogs;
    // Every call makes a new port, owned by whoever holds the returned pointer.
    ComPortFactory factory = [] { return std::unique_ptr<ComPort>(new QtComPort); };
    TForm1 form(clock, dialogs, factory, args, files);
    dialogs.setParent(&form);
    QObject::connect(&stops, &StopSignals::stopRequested, &form, &TForm1::stopBySignal);
    form.show();
    if (started)
        started(form);
    return app.exec();
}

} // namespace olmar
