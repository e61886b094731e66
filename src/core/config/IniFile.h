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
// - The file is UTF-8; a leading byte order mark is skipped. A U+FEFF at the start of a
//   value (or of any line after the first) is part of the text.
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
// - The file is replaced atomically: the new contents go to a temporary file in the same
//   folder that is then renamed over the old one, so an interrupted or failed write leaves
//   the old file whole and no temporary file behind.
// - A write the system refuses raises EIniWriteError. So does a file that exists but
//   cannot be read, which would otherwise be replaced by a file holding only the new key.

#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

namespace olmar {

// "Не удалось записать файл <path>". what() holds the message as UTF-8.
class EIniWriteError : public std::runtime_error {
public:
    explicit EIniWriteError(const QString &path);
    QString message() const;
};

class IniFile {
public:
    static constexpr int MaxValueLength = 2047;

    explicit IniFile(QString path);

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

private:
    QString m_path;
};

} // namespace olmar
