/*
 * Turns the application's wait cursor on and off through one flag, so repeated calls push or pop
 * Qt's override cursor at most once. Without a GUI application, only the flag changes.
 */
#include "core/connection/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace olmar {

namespace {
bool shown = false;
}

void busyCursorOn()
{
    if (shown)
        return;
    shown = true;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void busyCursorOff()
{
    if (!shown)
        return;
    shown = false;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

bool busyCursorShown() { return shown; }

} // namespace olmar
