// The hint after a port could not be opened names the real cause: the group to join only when
// joining it helps, the lock file and the process that holds the port (alive or long gone),
// and "Порт занят" with the process holding the device's advisory lock.

#include "core/serial/PortAccess.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

using namespace olmar;

// Registering the struct with the meta-type system lets QTest::addColumn and QFETCH carry whole
// PortAccessFacts values in the rows of hint_data.
Q_DECLARE_METATYPE(PortAccessFacts)

namespace {

// Every fact set below names this device, so each expected hint quotes /dev/ttyUSB0.
const QString Device = QStringLiteral("/dev/ttyUSB0");
// A process number no system hands out (above the largest pid_max).
constexpr qint64 GonePid = 2000000000;

// With the defaults (user not in the group, session without it, group allowed to read and write),
// only the error and the group pick the hint, which is the plain "join the group" case.
PortAccessFacts facts(int error, const QString &group, bool userInGroup = false, bool sessionHasGroup = false,
                      bool groupMayReadWrite = true)
{
    PortAccessFacts f;
    f.location = Device;
    f.systemError = error;
    f.group = group;
    f.userInGroup = userInGroup;
    f.sessionHasGroup = sessionHasGroup;
    f.groupMayReadWrite = groupMayReadWrite;
    return f;
}

// Builds a dialout fact set carrying a lock-file record: its path, the process number, the process
// name and whether that process runs. The error defaults to EBUSY, but a row may pass EACCES to
// show the lock file still wins.
PortAccessFacts locked(qint64 pid, const QString &name, bool alive, int error = EBUSY)
{
    PortAccessFacts f = facts(error, QStringLiteral("dialout"));
    f.lockFile = {QStringLiteral("/run/lock/LCK..ttyUSB0"), pid, name, alive};
    return f;
}

// A failing QVERIFY returns only from this helper, not from the calling test. QTest still records
// the failure, and the checks that follow then fail on the missing file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class PortAccessTest : public QObject {
    Q_OBJECT
private slots:
    void hint_data()
    {
        QTest::addColumn<PortAccessFacts>("facts");
        QTest::addColumn<QString>("hint");
        // The quoted group name is spliced into the hints with arg, so the quotes appear in the
        // expected text exactly as the code must produce them.
        const QString dialout = QStringLiteral("\"dialout\"");
        QTest::newRow("not in the group: join it")
            << facts(EACCES, "dialout")
            << QStringLiteral("Нет прав на открытие /dev/ttyUSB0. Добавьте пользователя в группу \"dialout\", "
                              "владеющую устройством (sudo usermod -aG dialout $USER), и войдите в систему заново.");
        // EPERM is expected to give the same hint as EACCES, with the group's name used both in
        // the quoted name and in the usermod command.
        QTest::newRow("EPERM as EACCES") << facts(EPERM, "uucp")
                                         << QStringLiteral("Нет прав на открытие /dev/ttyUSB0. Добавьте пользователя в "
                                                           "группу \"uucp\", владеющую устройством (sudo usermod -aG "
                                                           "uucp $USER), и войдите в систему заново.");
        // For the root group the hint must not advise joining it; it sends the user to the
        // administrator instead.
        QTest::newRow("group root: joining does not help")
            << facts(EACCES, "root")
            << QStringLiteral("Нет прав на открытие /dev/ttyUSB0: устройство принадлежит группе \"root\", вступление "
                              "в неё не поможет. Доступ к устройству может дать администратор системы.");
        QTest::newRow("in the group, session older than the membership")
            << facts(EACCES, "dialout", true, false)
            << QStringLiteral("Нет прав на открытие /dev/ttyUSB0. Пользователь уже в группе %1, но вошёл в систему до "
                              "того, как был в неё добавлен: войдите в систему заново.")
                   .arg(dialout);
        QTest::newRow("in the group, group lacks the rights")
            << facts(EACCES, "dialout", true, true, false)
            << QStringLiteral("Нет прав на открытие /dev/ttyUSB0, хотя пользователь уже в группе %1: права устройства "
                              "не дают этой группе чтения и записи. Доступ может дать администратор системы.")
                   .arg(dialout);
        QTest::newRow("in the group with the rights: the system refuses")
            << facts(EACCES, "dialout", true, true, true)
            << QStringLiteral("Нет прав на открытие /dev/ttyUSB0, хотя пользователь уже в группе %1 и группе открыт "
                              "доступ: его запрещает система. Обратитесь к администратору системы.")
                   .arg(dialout);
        // With no group known there is nothing to advise, so the hint is empty rather than a
        // guess.
        QTest::newRow("group unknown") << facts(EACCES, QString()) << QString();
        QTest::newRow("lock file of a running process")
            << locked(4242, "minicom", true)
            << QStringLiteral("Порт занят: файл блокировки /run/lock/LCK..ttyUSB0 принадлежит процессу 4242 "
                              "(minicom), который работает. Закройте эту программу и подключитесь снова.");
        // Even a refused permission is put down to the stale lock file, ahead of any group advice.
        QTest::newRow("stale lock file, reported as a refused permission")
            << locked(4242, "minicom", false, EACCES)
            << QStringLiteral("Порт заблокирован файлом /run/lock/LCK..ttyUSB0, который оставил процесс 4242 "
                              "(minicom); этот процесс уже не работает. Удалите этот файл и подключитесь снова.");
        // A process number of 0 stands for a lock file that names no process, and the hint then
        // asks the user to check before deleting it.
        QTest::newRow("lock file without a process number")
            << locked(0, QString(), false)
            << QStringLiteral("Порт заблокирован файлом /run/lock/LCK..ttyUSB0, в котором не указан процесс. Если "
                              "порт не занят другой программой, удалите этот файл и подключитесь снова.");
        // The holder of the device's advisory lock is given directly, without a lock file, which
        // yields the short "busy" hint with process number and name.
        PortAccessFacts held = facts(EBUSY, "dialout");
        held.holderPid = 777;
        held.holderName = QStringLiteral("picocom");
        QTest::newRow("busy, holder known") << held << QStringLiteral("Порт занят: его держит процесс 777 (picocom).");
        QTest::newRow("busy, holder unknown")
            << facts(EBUSY, "dialout") << QStringLiteral("Порт занят: его открыла другая программа.");
        // A missing device and a refused setting get no hint at all.
        QTest::newRow("missing device") << facts(ENOENT, "dialout") << QString();
        QTest::newRow("a setting refused") << facts(EINVAL, "dialout") << QString();
    }
    void hint()
    {
        QFETCH(PortAccessFacts, facts);
        QFETCH(QString, hint);
        // The hint depends only on the facts passed in; nothing is read from the file system here.
        QCOMPARE(openFailureHint(facts), hint);
    }

    void lockFileNamesOfDevices()
    {
        QCOMPARE(lockFileNames(QStringLiteral("/dev/ttyUSB0")), QStringList{QStringLiteral("LCK..ttyUSB0")});
        // For a device under /dev/pts two names are tried in this order: the path after /dev with
        // the slash turned into an underscore, and the bare number.
        QCOMPARE(lockFileNames(QStringLiteral("/dev/pts/3")),
                 (QStringList{QStringLiteral("LCK..pts_3"), QStringLiteral("LCK..3")}));
    }

    // Lock files in a folder of the test's own: the process found alive or gone, named from
    // the running process or from the file.
    void lockFilesFound()
    {
        QTemporaryDir empty;
        QTemporaryDir locks;
        // The lock folders are searched in order: the empty one first, so the later find shows the
        // search goes on past it. Process details come from /proc.
        const PortAccessPlaces places{{empty.path(), locks.path()}, QStringLiteral("/proc")};
        QVERIFY(findLockFile(QStringLiteral("/dev/ttyS7"), places).path.isEmpty());

        const QString own = locks.filePath(QStringLiteral("LCK..ttyS7"));
        // The pid is written in the ten-wide, space-padded form. The file below uses a bare pid
        // followed by more lines, so both layouts must be read.
        writeFile(own, QByteArray::number(qint64(::getpid())).rightJustified(10, ' ') + "\n");
        const PortLockFile live = findLockFile(QStringLiteral("/dev/ttyS7"), places);
        QCOMPARE(live.path, own);
        QCOMPARE(live.pid, qint64(::getpid()));
        QVERIFY(live.alive);
        // The file holds only a pid, so the name must come from the running process, which is this
        // test binary.
        QVERIFY(!live.processName.isEmpty());
        QVERIFY(QCoreApplication::applicationFilePath().contains(live.processName));

        const QString gone = locks.filePath(QStringLiteral("LCK..pts_4"));
        writeFile(gone, QByteArray::number(GonePid) + "\n/usr/bin/minicom\nhost\n");
        // /dev/pts/4 is matched to LCK..pts_4, the first of the names lockFileNames gives.
        const PortLockFile stale = findLockFile(QStringLiteral("/dev/pts/4"), places);
        QCOMPARE(stale.path, gone);
        QCOMPARE(stale.pid, GonePid);
        QVERIFY(!stale.alive);
        // For a process that is gone, the name is taken from the file's program path, reduced to
        // its last part.
        QCOMPARE(stale.processName, QStringLiteral("minicom"));

        // A refused or busy opening is put down to the lock file; a missing device or a
        // refused setting is not.
        QCOMPARE(portAccessFacts(QStringLiteral("/dev/pts/4"), EACCES, places).lockFile.path, gone);
        QCOMPARE(portAccessFacts(QStringLiteral("/dev/pts/4"), EBUSY, places).lockFile.path, gone);
        QVERIFY(portAccessFacts(QStringLiteral("/dev/pts/4"), ENOENT, places).lockFile.path.isEmpty());
        QVERIFY(portAccessFacts(QStringLiteral("/dev/pts/4"), EINVAL, places).lockFile.path.isEmpty());
    }

    // Another holder of the device's advisory lock is found in the system's table of locks.
    void advisoryLockHolderNamed()
    {
        // A temporary file stands in for the device, since the advisory lock and the group checks
        // only need a path and a descriptor.
        QTemporaryFile device;
        QVERIFY(device.open());
        QTemporaryDir noLocks;
        const PortAccessPlaces places{{noLocks.path()}, QStringLiteral("/proc")};
        // Before any lock exists no holder is found, and holderPid stays 0.
        QCOMPARE(portAccessFacts(device.fileName(), EBUSY, places).holderPid, 0);
        // The exclusive, non-blocking lock is held by this process, so the holder found must be
        // this process's own number.
        QCOMPARE(::flock(device.handle(), LOCK_EX | LOCK_NB), 0);
        const PortAccessFacts held = portAccessFacts(device.fileName(), EBUSY, places);
        QCOMPARE(held.holderPid, qint64(::getpid()));
        // Only the start is compared, since the test binary's name shown in brackets varies.
        QVERIFY(openFailureHint(held).startsWith(QStringLiteral("Порт занят: его держит процесс %1 (").arg(::getpid())));
    }

    // The device's own group: the user is in it (or it is root's), so joining it is never advised.
    void ownDeviceGroup()
    {
        QTemporaryFile device;
        QVERIFY(device.open());
        QTemporaryDir noLocks;
        const PortAccessFacts f = portAccessFacts(device.fileName(), EACCES, {{noLocks.path()}, QStringLiteral("/proc")});
        QCOMPARE(f.group, deviceGroup(device.fileName()));
        QVERIFY(f.sessionHasGroup);
        QVERIFY(f.userInGroup);
        QVERIFY(!f.groupMayReadWrite); // a temporary file is the owner's alone
        // Even though the group lacks the rights, the hint must not tell the user to join a group
        // they are already in.
        QVERIFY(!openFailureHint(f).contains(QStringLiteral("usermod")));
    }
};

// The guiless main still creates a QCoreApplication, which applicationFilePath in lockFilesFound
// needs.
QTEST_GUILESS_MAIN(PortAccessTest)
#include "port_access_test.moc"
