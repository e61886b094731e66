#pragma once
// How the program writes its own files, "OLMARConfig.ini" and "Log.txt": a failed write never
// costs what the file held, and a symbolic link never leads a write into a file that is not
// the user's own.

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace olmar {

// The system calls the writes go through. The program uses the system's own; tests put in
// one that fails at a chosen step, as a full disk or a failing device would.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Each as the system call of that name: -1 (or a short count) with errno on failure.
    virtual int open(const QByteArray &path, int flags, unsigned mode);
    virtual long write(int fd, const char *data, unsigned long size);
    virtual int sync(int fd);
    virtual int close(int fd);
    virtual int rename(const QByteArray &from, const QByteArray &to);
    // The user the program runs as: a link is followed only when it and its file are this
    // user's, and never for root (0).
    virtual unsigned currentUser() const;

    static FileSystem &system();
};

// A write that the system or the program refused; reason() says why, in words for the user.
class FileRefused : public std::runtime_error {
public:
    explicit FileRefused(const QString &reason);
    QString reason() const;
};

// The system's words for an errno value.
QString systemReason(int error);

// What the user is told when one of the program's files cannot be written:
// "Не удалось записать файл <path>", and ": <reason>" when the reason is known.
QString fileWriteErrorText(const QString &path, const QString &reason);

// The file a write to `path` lands in: `path` itself when it is a regular file or does not
// exist yet, or the file a symbolic link at `path` leads to when the link and that regular
// file are both owned by the current user and that user is not root. Anything else (a
// folder, a device, another user's link, a link to another user's file or to nothing, any
// link for root) raises FileRefused.
QString writeTarget(const QString &path, const FileSystem &fs = FileSystem::system());

// An advisory lock (flock) on the file `lockPath`, held by a program while it reads, changes
// and replaces the file beside it. The lock file is made when missing and removed again
// when the lock is given up; the system gives the lock up by itself when a program ends.
// A program that finds the lock taken waits for it up to `timeoutMs`, then raises
// FileRefused, as for a lock file that cannot be made.
class FileLock {
public:
    FileLock(const QString &lockPath, int timeoutMs);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    QByteArray path_;
    int fd_ = -1;
};

// Replaces the regular file `target` (see writeTarget) whole with `data`: the bytes go to a
// new file in the same folder, which is synced and then renamed over the old one. Any failed
// step (open, write, sync, close, rename) raises FileRefused and leaves the old file byte for
// byte as it was and no new file behind. The new file keeps the old one's permissions and,
// where the system allows it, its owner. A file the user may not write is refused, as the
// system would refuse writing into it.
void replaceFileContents(const QString &target, const QByteArray &data, FileSystem &fs = FileSystem::system());

// Replaces a file the user named (an output of the command line, a saved log) whole with
// `data`, as replaceFileContents does: a failed step raises FileRefused and leaves the old
// file as it was. A symbolic link is followed as the user named it.
void saveNamedFile(const QString &path, const QByteArray &data, FileSystem &fs = FileSystem::system());

// Appends `data` to the file at `path` in one write (O_APPEND, so that several programs can
// append lines to one file), creating it when missing and following a link only as
// writeTarget allows. A failure, also a short write on a full disk, raises FileRefused.
void appendToFile(const QString &path, const QByteArray &data, FileSystem &fs = FileSystem::system());

} // namespace olmar
