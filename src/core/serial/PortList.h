#pragma once
// The names offered in the port list: the serial devices the program can open.

#include <QString>
#include <QStringList>

namespace olmar {

// A place searched for links to pseudo-terminals: a folder and a wildcard for link names.
struct PtyLinkPlace {
    QString dir;
    QString pattern;
};

// The places searched by ListPortNames: /dev/tty*, /tmp/*tty* and $XDG_RUNTIME_DIR/*tty*.
QList<PtyLinkPlace> defaultPtyLinkPlaces();

// Name of the environment variable with further port names, separated by ':'.
inline constexpr char ExtraPortsVariable[] = "OLMAR7_EXTRA_PORTS";

// Full paths of the symbolic links in the places that lead to a pseudo-terminal
// (/dev/pts/N) that exists: the virtual serial ports of a simulator or a network
// serial bridge, which the system's port list never shows.
QStringList pseudoTerminalLinks(const QList<PtyLinkPlace> &places);

// The port list made of the system's ports (Qt's names, e.g. "ttyS0"), the further names
// (a ':'-separated list; only those that exist are kept) and the pseudo-terminal links.
// A device reached by several of them is listed once, under the name met first.
// The result is sorted by sortPortNames.
QStringList combinePortNames(const QStringList &systemPorts, const QString &extraPorts,
                             const QStringList &ptyLinks);

// Sorts in ascending text order without regard to case ("COM10" before "COM2");
// names equal but for case keep their order.
void sortPortNames(QStringList &names);

// The serial devices the program can open, as names that the port's Open accepts.
QStringList ListPortNames();

} // namespace olmar
