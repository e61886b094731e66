#pragma once
// A file system that fails where a test says: at one step of a write with a chosen errno,
// or as a disk with only so many bytes of room left. It can also pretend the program runs
// as another user, so that the test's own files count as someone else's.

#include "core/config/FileWrites.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <unistd.h>

namespace olmartest {

class FaultyFileSystem : public olmar::FileSystem {
public:
    enum class Step { None, Open, Write, Sync, Close, Rename };

    Step failAt = Step::None;
    int error = EIO;         // errno of the failing step
    long room = -1;          // bytes the disk still takes; -1 for no limit
    unsigned user = unsigned(::geteuid());
    int renames = 0;         // successful renames: whole-file replacements done

    int open(const QByteArray &path, int flags, unsigned mode) override
    {
        if (failAt == Step::Open)
            return fail();
        return FileSystem::open(path, flags, mode);
    }
    long write(int fd, const char *data, unsigned long size) override
    {
        if (failAt == Step::Write)
            return fail();
        if (room == 0) {
            errno = ENOSPC;
            return -1;
        }
        if (room > 0)
            size = std::min(size, static_cast<unsigned long>(room)); // a short write, as on a full disk
        const long n = FileSystem::write(fd, data, size);
        if (room > 0 && n > 0)
            room -= n;
        return n;
    }
    int sync(int fd) override { return failAt == Step::Sync ? fail() : FileSystem::sync(fd); }
    int close(int fd) override
    {
        const int r = FileSystem::close(fd); // closed either way, as the system does
        return failAt == Step::Close ? fail() : r;
    }
    int rename(const QByteArray &from, const QByteArray &to) override
    {
        if (failAt == Step::Rename)
            return fail();
        const int r = FileSystem::rename(from, to);
        if (r == 0)
            ++renames;
        return r;
    }
    unsigned currentUser() const override { return user; }

private:
    int fail()
    {
        errno = error;
        return -1;
    }
};

// Root never writes through a link. A test of a link that is followed therefore runs as an
// ordinary user: as root, `paths` (links themselves, not what they lead to) are given to
// that user and `fs` pretends to be it (a path not there is passed over); run by an
// ordinary user, nothing changes.
inline bool runAsPlainUser(FaultyFileSystem &fs, std::initializer_list<QString> paths)
{
    if (::geteuid() != 0)
        return true;
    constexpr unsigned nobody = 65534;
    for (const QString &path : paths)
        if (::lchown(QFile::encodeName(path).constData(), nobody, nobody) != 0 && errno != ENOENT)
            return false;
    fs.user = nobody;
    return true;
}

} // namespace olmartest
