/*
 * Turns the errno of a failed port opening into a hint for the user. portAccessFacts gathers facts
 * only for refused or busy openings: a lock file and the process it names, the device's group and
 * rights, the user's memberships, and, for EBUSY, the advisory lock holder from the locks table.
 * openFailureHint then picks one message, a lock file taking precedence. PortAccessPlaces supplies
 * every system path, so tests can redirect them.
 */
#include "core/serial/PortAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <limits>
#include <vector>

namespace olmar {

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool processAlive(qint64 pid)
{
    // Zero, negative and too-large numbers are rejected before narrowing to pid_t, since kill with
    // 0 or a negative number addresses process groups.
    if (pid <= 0 || pid > qint64(std::numeric_limits<pid_t>::max()))
        return false;
    // Signal 0 checks existence only; EPERM means the process exists but belongs to another user,
    // so it counts as alive.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString firstLine(const QString &path, qsizetype maxBytes = 4096)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Reads at most maxBytes and keeps the trimmed text before the first newline; an unreadable
    // file gives an empty string.
    return QString::fromLocal8Bit(file.read(maxBytes)).section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString runningProcessName(qint64 pid, const QString &procFolder)
{
    return firstLine(procFolder + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/comm"));
}

// A lock file holds the process number as text on its first line (padded with blanks in the
// older form); the form Qt writes has the program's name on its second line.
PortLockFile readLockFile(const QString &path, const QString &procFolder)
{
    // The path is set before any read, so an unreadable or unparsable file still gives a lock with
    // a path and pid 0, which lockFileHint reports as naming no process.
    PortLockFile lock;
    lock.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lock;
    const QStringList lines = QString::fromLocal8Bit(file.read(4096)).split(QLatin1Char('\n'));
    bool ok = false;
    // Trimming first lets the blank-padded older form parse, e.g. "      1234" gives 1234.
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return lock;
    lock.pid = pid;
    lock.alive = processAlive(pid);
    if (lock.alive)
        lock.processName = runningProcessName(pid, procFolder);
    // When the process is not running or its comm is unreadable, the name falls back to the file
    // name of the second line, e.g. /usr/bin/prog gives prog.
    if (lock.processName.isEmpty())
        lock.processName = QFileInfo(lines.value(1).trimmed()).fileName();
    return lock;
}

// The process holding an advisory lock on the file with this device and inode, from the
// system's table of locks: "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF", the file as
// major:minor (hexadecimal) and inode. Lines with "->" are processes waiting for a lock.
qint64 advisoryLockHolder(const QString &location, const QString &procFolder)
{
    struct stat info {};
    if (::stat(encoded(location).constData(), &info) != 0)
        return 0;
    QFile table(procFolder + QStringLiteral("/locks"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // Builds the table's file key, e.g. device 8:1 and inode 5678 give 08:01:5678; the comparison
    // below ignores case so hexadecimal digits match in either case.
    const QString file = QStringLiteral("%1:%2:%3")
                             .arg(major(info.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(minor(info.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(quint64(info.st_ino));
    // The table reports a size of 0, so it is read to its end rather than up to its size.
    const QStringList lines = QString::fromLatin1(table.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.contains(QStringLiteral("->")))
            continue;
        // simplified collapses the column padding, so field 4 is the process number and field 5
        // the file key; the first matching line wins.
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() >= 6 && fields.at(5).compare(file, Qt::CaseInsensitive) == 0)
            return fields.at(4).toLongLong();
    }
    return 0;
}

// Whether the user running this program is a member of the group, by the group database,
// and whether this program already runs with the group's rights.
void groupMembership(gid_t gid, PortAccessFacts &facts)
{
    // A size of 0 asks only for the count; a failure (-1) leaves the list empty and got at 0.
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(count > 0 ? count : 0));
    const int got = count > 0 ? ::getgroups(count, groups.data()) : 0;
    // The effective group is checked too, since it need not appear among the supplementary groups.
    facts.sessionHasGroup = ::getegid() == gid;
    for (int i = 0; i < got; ++i)
        facts.sessionHasGroup = facts.sessionHasGroup || groups[size_t(i)] == gid;

    // Having the group in this session implies membership, so the database is consulted only when
    // it is absent and the user has a passwd entry.
    facts.userInGroup = facts.sessionHasGroup;
    const struct passwd *user = ::getpwuid(::geteuid());
    if (!user || facts.userInGroup)
        return;
    int listed = 64;
    std::vector<gid_t> list(static_cast<size_t>(listed));
    // getgrouplist fails when the list is too small and sets listed to the needed count, so the
    // list is resized and the call retried once; a second failure leaves userInGroup false.
    if (::getgrouplist(user->pw_name, user->pw_gid, list.data(), &listed) < 0) {
        list.resize(size_t(listed));
        if (::getgrouplist(user->pw_name, user->pw_gid, list.data(), &listed) < 0)
            return;
    }
    for (int i = 0; i < listed; ++i)
        facts.userInGroup = facts.userInGroup || list[size_t(i)] == gid;
}

QString processText(qint64 pid, const QString &name)
{
    return name.isEmpty() ? QString::number(pid) : QStringLiteral("%1 (%2)").arg(QString::number(pid), name);
}

QString lockFileHint(const PortLockFile &lock)
{
    // A file without a positive process number gets advice to delete it if the port is free.
    if (lock.pid <= 0)
        return QStringLiteral("Порт заблокирован файлом %1, в котором не указан процесс. Если порт не занят "
                              "другой программой, удалите этот файл и подключитесь снова.")
            .arg(lock.path);
    const QString process = processText(lock.pid, lock.processName);
    if (lock.alive)
        return QStringLiteral("Порт занят: файл блокировки %1 принадлежит процессу %2, который работает. "
                              "Закройте эту программу и подключитесь снова.")
            .arg(lock.path, process);
    return QStringLiteral("Порт заблокирован файлом %1, который оставил процесс %2; этот процесс уже не "
                          "работает. Удалите этот файл и подключитесь снова.")
        .arg(lock.path, process);
}

QString permissionHint(const PortAccessFacts &f)
{
    // With no known group there is nothing to advise, so a permission failure gets no hint.
    if (f.group.isEmpty())
        return QString();
    const QString group = QLatin1Char('"') + f.group + QLatin1Char('"');
    if (f.group == QLatin1String("root"))
        return QStringLiteral("Нет прав на открытие %1: устройство принадлежит группе %2, вступление в неё "
                              "не поможет. Доступ к устройству может дать администратор системы.")
            .arg(f.location, group);
    // sessionHasGroup is tested before userInGroup because groupMembership sets userInGroup
    // whenever sessionHasGroup is set.
    if (f.sessionHasGroup && !f.groupMayReadWrite)
        return QStringLiteral("Нет прав на открытие %1, хотя пользователь уже в группе %2: права устройства не "
                              "дают этой группе чтения и записи. Доступ может дать администратор системы.")
            .arg(f.location, group);
    if (f.sessionHasGroup)
        return QStringLiteral("Нет прав на открытие %1, хотя пользователь уже в группе %2 и группе открыт "
                              "доступ: его запрещает система. Обратитесь к администратору системы.")
            .arg(f.location, group);
    // In the group database but not in this session: membership added after login takes effect
    // only on a new login.
    if (f.userInGroup)
        return QStringLiteral("Нет прав на открытие %1. Пользователь уже в группе %2, но вошёл в систему до "
                              "того, как был в неё добавлен: войдите в систему заново.")
            .arg(f.location, group);
    return QStringLiteral("Нет прав на открытие %1. Добавьте пользователя в группу %2, владеющую "
                          "устройством (sudo usermod -aG %3 $USER), и войдите в систему заново.")
        .arg(f.location, group, f.group);
}

} // namespace

QString deviceGroup(const QString &location)
{
    struct stat info {};
    if (::stat(encoded(location).constData(), &info) != 0)
        return QString();
    const struct group *g = ::getgrgid(info.st_gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(info.st_gid);
}

QStringList lockFileNames(const QString &location)
{
    QString below = location;
    // e.g. /dev/serial/by-id/x gives LCK..serial_by-id_x and LCK..x, while /dev/ttyS0 gives only
    // LCK..ttyS0 because both forms coincide.
    if (below.startsWith(QLatin1String("/dev/")))
        below = below.mid(5);
    QStringList names{QStringLiteral("LCK..") + QString(below).replace(QLatin1Char('/'), QLatin1Char('_'))};
    const QString plain = QStringLiteral("LCK..") + QFileInfo(location).fileName();
    if (!names.contains(plain))
        names << plain;
    return names;
}

PortLockFile findLockFile(const QString &location, const PortAccessPlaces &places)
{
    const QStringList names = lockFileNames(location);
    // Folders form the outer loop, so an earlier folder wins whatever the name; the first regular
    // file found is read.
    for (const QString &folder : places.lockFolders)
        for (const QString &name : names) {
            const QString path = QDir(folder).filePath(name);
            if (QFileInfo(path).isFile())
                return readLockFile(path, places.procFolder);
        }
    // A lock with an empty path means no lock file was found.
    return {};
}

PortAccessFacts portAccessFacts(const QString &location, int systemError, const PortAccessPlaces &places)
{
    PortAccessFacts facts;
    facts.location = location;
    facts.systemError = systemError;
    // A lock file held elsewhere makes the opening fail as refused or busy; after any other
    // failure a lock file left behind is not what kept the port closed.
    if (systemError != EACCES && systemError != EPERM && systemError != EBUSY)
        return facts;
    facts.lockFile = findLockFile(location, places);
    struct stat info {};
    // If stat fails, group stays empty and permissionHint gives no hint.
    if (::stat(encoded(location).constData(), &info) == 0) {
        facts.group = deviceGroup(location);
        facts.groupMayReadWrite = (info.st_mode & S_IRGRP) && (info.st_mode & S_IWGRP);
        groupMembership(info.st_gid, facts);
    }
    // The advisory lock table is consulted only for EBUSY, the number QtComPort reports when flock
    // finds the device locked.
    if (systemError == EBUSY) {
        facts.holderPid = advisoryLockHolder(location, places.procFolder);
        if (facts.holderPid > 0)
            facts.holderName = runningProcessName(facts.holderPid, places.procFolder);
    }
    return facts;
}

QString openFailureHint(const PortAccessFacts &facts)
{
    // A lock file found outranks the errno, since it names who holds the port.
    if (!facts.lockFile.path.isEmpty())
        return lockFileHint(facts.lockFile);
    if (facts.systemError == EACCES || facts.systemError == EPERM)
        return permissionHint(facts);
    if (facts.systemError == EBUSY)
        return facts.holderPid > 0
                   ? QStringLiteral("Порт занят: его держит процесс %1.").arg(processText(facts.holderPid, facts.holderName))
                   : QStringLiteral("Порт занят: его открыла другая программа.");
    return QString();
}

QString openFailureHint(const QString &location, int systemError, const PortAccessPlaces &places)
{
    return openFailureHint(portAccessFacts(location, systemError, places));
}

} // namespace olmar
