#pragma once
// Why a port could not be opened, in words a user can act on. On Linux a serial device
// belongs to a group (usually "dialout") whose members may open it, and a program that holds
// a port shows it with a lock file "LCK.." + the device's name in a lock folder (holding the
// program's process number) or with an advisory lock on the device itself.

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace olmar {

// A lock file found for a device, and the process it names.
struct PortLockFile {
    QString path;         // empty when no lock file names the device
    qint64 pid = 0;       // the process number written in it; 0 when none can be read
    QString processName;  // the running process's name, or the program the file names
    bool alive = false;   // the process still runs
};

// What the hint is made from: the device's group and rights, the user's groups, and who
// holds the port.
struct PortAccessFacts {
    QString location;          // the device's path
    int systemError = 0;       // errno of the failed opening
    QString group;             // the group owning the device; empty when it cannot be told
    bool groupMayReadWrite = false; // the device's rights let that group read and write
    bool userInGroup = false;       // the user is a member of that group (group database)
    bool sessionHasGroup = false;   // this running program already has the group's rights
    PortLockFile lockFile;
    qint64 holderPid = 0;      // a process holding the device's advisory lock; 0 when unknown
    QString holderName;
};

// Where the system keeps what the facts are read from; tests point these at folders of
// their own.
struct PortAccessPlaces {
    // Folders searched for lock files, in order.
    QStringList lockFolders{QStringLiteral("/var/lock"), QStringLiteral("/run/lock"),
                            QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"),
                            QStringLiteral("/tmp"), QStringLiteral("/var/tmp")};
    // The process information folder ("comm" of each process, the table of advisory locks).
    QString procFolder = QStringLiteral("/proc");
};

// The name of the group that owns the device file; empty when it cannot be told.
QString deviceGroup(const QString &location);

// The names a lock file of the device may have: "LCK.." followed by the path below "/dev/"
// with "/" turned into "_" (the form Qt SerialPort uses), and "LCK.." followed by the file
// name.
QStringList lockFileNames(const QString &location);

// The first lock file of the device in the lock folders, with the process it names.
PortLockFile findLockFile(const QString &location, const PortAccessPlaces &places = {});

// Gathers the facts about the device at location after an opening that failed with
// systemError.
PortAccessFacts portAccessFacts(const QString &location, int systemError, const PortAccessPlaces &places = {});

// The red line that says what keeps the port closed, empty when nothing more can be told:
// - a lock file names another process: the file, the process and whether it still runs
//   ("Порт занят: ..." when it does);
// - permission refused (EACCES, EPERM): a group the user can join is named with the command
//   to join it; a device of the group "root", or one whose group the user already belongs
//   to, gets no such advice but the real cause (log in again, or rights the group lacks);
// - the device is busy (EBUSY): "Порт занят: ..." with the process holding it when known.
QString openFailureHint(const PortAccessFacts &facts);

// The hint for the device at location, from the facts gathered there.
QString openFailureHint(const QString &location, int systemError, const PortAccessPlaces &places = {});

} // namespace olmar
