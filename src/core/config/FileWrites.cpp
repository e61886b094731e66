#include "core/config/FileWrites.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace olmar {

int FileSystem::open(const QByteArray &path, int flags, unsigned mode)
{
    return ::open(path.constData(), flags, mode_t(mode));
}

long FileSystem::write(int fd, const char *data, unsigned long size) { return long(::write(fd, data, size)); }

int FileSystem::sync(int fd) { return ::fsync(fd); }

int FileSystem::close(int fd) { return ::close(fd); }

int FileSystem::rename(const QByteArray &from, const QByteArray &to) { return ::rename(from.constData(), to.constData()); }

unsigned FileSystem::currentUser() const { return unsigned(::geteuid()); }

FileSystem &FileSystem::system()
{
    static FileSystem fs;
    return fs;
}

FileRefused::FileRefused(const QString &reason) : std::runtime_error(reason.toStdString()) {}

QString FileRefused::reason() const { return QString::fromUtf8(what()); }

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString fileWriteErrorText(const QString &path, const QString &reason)
{
    QString text = QStringLiteral("Не удалось записать файл %1").arg(QDir::toNativeSeparators(path));
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text;
}

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void refuseWithErrno() { throw FileRefused(systemReason(errno)); }

// Whether a file found by following a link may be written: a regular file of the current user,
// and never for root. Every file of the system belongs to root, so for root "the user's own
// file" would take in /etc/passwd and the like: a link planted for root is never followed.
void checkLinkTarget(const QString &target, const struct stat &st, const FileSystem &fs)
{
    if (!S_ISREG(st.st_mode))
        throw FileRefused(QStringLiteral("это ссылка на %1, а не на обычный файл").arg(shown(target)));
    if (unsigned(st.st_uid) != fs.currentUser())
        throw FileRefused(QStringLiteral("это ссылка на файл %1 другого пользователя").arg(shown(target)));
    if (fs.currentUser() == 0)
        throw FileRefused(QStringLiteral("это ссылка на %1: от имени администратора (root) запись через ссылку не выполняется")
                              .arg(shown(target)));
}

void writeAll(FileSystem &fs, int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const long n = fs.write(fd, data.constData() + done, static_cast<unsigned long>(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            refuseWithErrno();
        if (n == 0)
            throw FileRefused(systemReason(ENOSPC)); // the system took nothing more: no room left
        done += n;
    }
}

// A new file beside `target`, open for writing, that no other program has opened.
int createBeside(FileSystem &fs, const QByteArray &target, unsigned mode, QByteArray &name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + ".new-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = fs.open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            refuseWithErrno();
    }
    throw FileRefused(systemReason(EEXIST));
}

// After a rename the folder's entry is on disk only once the folder is synced too. A folder
// that cannot be synced changes nothing for the file's contents, so this is done as far as
// the system allows.
void syncFolder(const QByteArray &file)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FileLock::FileLock(const QString &lockPath, int timeoutMs) : path_(QFile::encodeName(lockPath))
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const int fd = ::open(path_.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            throw FileRefused(QStringLiteral("не удалось создать файл блокировки %1: %2")
                                  .arg(shown(lockPath), systemReason(errno)));
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before removes the file as it lets go: a lock on a removed file
            // locks nothing, so lock the file that is there now instead.
            struct stat locked {}, present {};
            if (::fstat(fd, &locked) == 0 && ::stat(path_.constData(), &present) == 0
                && locked.st_dev == present.st_dev && locked.st_ino == present.st_ino) {
                fd_ = fd;
                return;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK && error != EINTR)
            throw FileRefused(QStringLiteral("не удалось заблокировать файл %1: %2").arg(shown(lockPath), systemReason(error)));
        if (deadline.hasExpired())
            throw FileRefused(QStringLiteral("файл занят другой программой (%1)").arg(shown(lockPath)));
        QThread::msleep(10);
    }
}

FileLock::~FileLock()
{
    ::unlink(path_.constData());
    ::close(fd_);
}

QString writeTarget(const QString &path, const FileSystem &fs)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ENOENT)
            return path;
        refuseWithErrno();
    }
    if (S_ISLNK(st.st_mode)) {
        const QString target = QFileInfo(path).canonicalFilePath();
        if (target.isEmpty())
            throw FileRefused(QStringLiteral("это ссылка на несуществующий файл %1")
                                  .arg(shown(QFileInfo(path).symLinkTarget())));
        struct stat ts {};
        if (::stat(QFile::encodeName(target).constData(), &ts) != 0)
            refuseWithErrno();
        checkLinkTarget(target, ts, fs);
        // Only the user's own link is followed, as the system's protection of links in shared
        // folders has it: a link someone else put there may lead anywhere.
        if (unsigned(st.st_uid) != fs.currentUser())
            throw FileRefused(QStringLiteral("это ссылка на %1, сделанная другим пользователем").arg(shown(target)));
        return target;
    }
    if (!S_ISREG(st.st_mode))
        throw FileRefused(QStringLiteral("это не обычный файл"));
    return path;
}

void replaceFileContents(const QString &target, const QByteArray &data, FileSystem &fs)
{
    const QByteArray finalName = QFile::encodeName(target);
    struct stat old {};
    const bool exists = ::stat(finalName.constData(), &old) == 0;
    // The old file is replaced, not written into: keep the refusal that writing into it
    // would get (a read-only file, a read-only file system).
    if (exists && ::access(finalName.constData(), W_OK) != 0)
        refuseWithErrno();

    QByteArray newName;
    int fd = createBeside(fs, finalName, exists ? 0600 : 0666, newName);
    try {
        if (exists) {
            (void)::fchown(fd, old.st_uid, old.st_gid); // only root can, and only root needs it
            if (::fchmod(fd, old.st_mode & 07777) != 0)
                refuseWithErrno();
        }
        writeAll(fs, fd, data);
        if (fs.sync(fd) != 0)
            refuseWithErrno();
        const int closing = fd;
        fd = -1;
        if (fs.close(closing) != 0)
            refuseWithErrno();
        if (fs.rename(newName, finalName) != 0)
            refuseWithErrno();
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(newName.constData());
        throw;
    }
    syncFolder(finalName);
}

void saveNamedFile(const QString &path, const QByteArray &data, FileSystem &fs)
{
    const QFileInfo info(path);
    const QString linked = info.isSymLink() ? info.canonicalFilePath() : QString();
    replaceFileContents(linked.isEmpty() ? path : linked, data, fs);
}

void appendToFile(const QString &path, const QByteArray &data, FileSystem &fs)
{
    constexpr int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    QString linkTarget;
    int fd = fs.open(QFile::encodeName(path), flags | O_CREAT, 0644);
    if (fd < 0 && errno == ELOOP) {
        // A link: only to an existing regular file of the user, never creating one elsewhere.
        linkTarget = writeTarget(path, fs);
        fd = fs.open(QFile::encodeName(linkTarget), flags, 0);
    }
    if (fd < 0)
        refuseWithErrno();
    try {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            refuseWithErrno();
        if (!linkTarget.isEmpty())
            checkLinkTarget(linkTarget, st, fs); // the file opened, not only the one looked at before
        else if (!S_ISREG(st.st_mode))
            throw FileRefused(QStringLiteral("это не обычный файл"));
        writeAll(fs, fd, data);
    } catch (...) {
        fs.close(fd);
        throw;
    }
    if (fs.close(fd) != 0)
        refuseWithErrno();
}

} // namespace olmar
