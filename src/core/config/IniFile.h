#pragma once
// The program's INI file: sections headed by "[name]", lines of key=value.
//
// Nothing is cached. Every call opens the file, reads or rewrites it and closes it again,
// so an edit made by hand while the program runs counts from the next call on.
//
// Reading:
// - A missing file (or a path that is not a regular file, or one that cannot be read)
//   reads as empty; a missing section or key gives the caller's default.
// - Section and key names are found regardless of letter case; the first section and the
//   first key of that name count.
// - A key line is the first "=" with the key before it and the value after it; blanks
//   around the key and the value are dropped. Quotes are part of the value. A value is cut
//   to at most 2047 characters.
// - Lines starting with ";" are comments; lines that are neither a section header nor
//   key=value are ignored.
// - A file whose bytes are valid UTF-8 is read as UTF-8; a leading byte order mark is
//   skipped, and a U+FEFF at the start of a value (or of any line after the first) is part
//   of the text. Any other file was written in Windows-1251 (as on Windows) and is read so.
//
// Writing one key:
// - Every other line of the file stays byte for byte as it was (comments, blank lines, key
//   order, other sections, lines in other encodings, line endings). A key already present
//   keeps its line, everything up to and including "=" and the blanks after it; only the
//   value is replaced. A value that starts with blanks of its own goes right after the "=",
//   so rewriting it never adds blanks (the reader drops them all the same). A key not present is added after the last non-blank line of its
//   section; a section not present is appended at the end of the file, a blank line before
//   it. A missing file is created. New lines end with CR LF, or with LF in a file that uses
//   LF only.
// - The value is written on one line: every control character (CR, LF, tab and the rest
//   below 0x20, DEL) and every Unicode line or paragraph separator becomes a blank, so a
//   value can never start a new line or add a key.
// - New text goes to the file in the encoding it was read in: UTF-8 for a new or a UTF-8
//   file, Windows-1251 for a Windows-1251 file. A value that Windows-1251 cannot hold is
//   refused rather than written as something else.
// - The file is replaced whole: the new contents go to a new file in the same folder that
//   is synced and then renamed over the old one, so any failed step (a full disk, a failed
//   sync or rename) leaves the old file byte for byte and no new file behind.
// - Each write rereads the file while it holds a lock beside it ("<file>.lock"), so that
//   two programs writing at once both keep their keys. A lock that stays taken for
//   lockTimeoutMs is an error.
// - A symbolic link is followed only when the link and the regular file it leads to are
//   both the user's own, and never when the program runs as root; any other link, and a
//   path that is no regular file, is refused.
// - A refused write raises EIniWriteError with the reason. So does a file that exists but
//   cannot be read, which would otherwise be replaced by a file holding only the new key.

#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

namespace olmar {

class FileSystem;

// "Не удалось записать файл <path>", and ": <reason>" when the reason is known. what()
// holds the message as UTF-8.
class EIniWriteError : public std::runtime_error {
public:
    explicit EIniWriteError(const QString &path, const QString &reason = QString());
    QString message() const;
};

// One key of one section to write.
struct IniEntry {
    QString section;
    QString key;
    QString value;
};

class IniFile {
public:
    static constexpr int MaxValueLength = 2047;

    static constexpr int DefaultLockTimeoutMs = 5000;

    // `fs` carries out the writes (the system's; tests give one that fails on purpose).
    explicit IniFile(QString path);
    IniFile(QString path, FileSystem &fs);

    const QString &path() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;

    // Decimal with an optional sign, or hexadecimal after "0x", "0X" or "$" (0x4B00 and
    // $4B00 are 19200). Any other text, and any number outside the int range, gives the
    // default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;

    void writeString(const QString &section, const QString &key, const QString &value) const;
    // Several keys of one section in one write of the file, in the order given; the same
    // as writing them one after the other.
    void writeStrings(const QString &section, const QList<QPair<QString, QString>> &keyValues) const;
    // Keys of any sections in one write of the file, in the order given: either all of them
    // reach the file or, when the write fails, none. Nothing is written for no keys.
    void writeEntries(const QList<IniEntry> &entries) const;

    // How long a write waits for another program's write to the file to end.
    void setLockTimeoutMs(int ms) { m_lockTimeoutMs = ms; }

private:
    QString m_path;
    FileSystem *m_fs;
    int m_lockTimeoutMs = DefaultLockTimeoutMs;
};

} // namespace olmar
