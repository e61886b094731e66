#include "core/config/IniFile.h"

#include "core/config/FileWrites.h"
#include "core/values/CodePage.h"
#include "core/values/ValueChecks.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <limits>
#include <optional>
#include <vector>

namespace olmar {

EIniWriteError::EIniWriteError(const QString &path, const QString &reason)
    : std::runtime_error(fileWriteErrorText(path, reason).toStdString())
{
}

QString EIniWriteError::message() const
{
    return QString::fromUtf8(what());
}

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// One line of the file as byte offsets: [begin, contentEnd) is the text, [contentEnd, end)
// its line ending ("\r\n", "\n" or nothing on an unterminated last line).
struct Line {
    qsizetype begin = 0;
    qsizetype contentEnd = 0;
    qsizetype end = 0;
};

enum class Kind { Blank, Comment, Section, Key, Other };

struct ParsedLine {
    Kind kind = Kind::Other;
    QString name;            // section name or key
    QString value;           // key lines: the value, blanks dropped
    qsizetype valueStart = 0; // key lines: byte offset (in the file) where the value begins
    qsizetype afterEquals = 0; // key lines: byte offset (in the file) just after the "="
};

std::vector<Line> splitLines(const QByteArray &data)
{
    std::vector<Line> lines;
    qsizetype pos = data.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    while (pos < data.size()) {
        Line line;
        line.begin = pos;
        const qsizetype lf = data.indexOf('\n', pos);
        if (lf < 0) {
            line.contentEnd = line.end = data.size();
        } else {
            line.end = lf + 1;
            line.contentEnd = (lf > pos && data.at(lf - 1) == '\r') ? lf - 1 : lf;
        }
        lines.push_back(line);
        pos = line.end;
    }
    return lines;
}

enum class Encoding { Utf8, Windows1251 };

// The text of a line or part of one. A U+FEFF at its start is a character of the text
// (a value may begin with one), not a byte order mark to drop.
QString decode(const QByteArray &bytes, Encoding encoding)
{
    if (encoding == Encoding::Windows1251)
        return fromWindows1251(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// UTF-8 when the bytes are valid UTF-8 (plain ASCII is), with or without a byte order mark,
// else Windows-1251: a file never has its text turned into replacement characters.
Encoding encodingOf(const QByteArray &data)
{
    // Valid UTF-8, and only that, comes back byte for byte from its text (the decoder keeps
    // a byte order mark as a character).
    return decode(data, Encoding::Utf8).toUtf8() == data ? Encoding::Utf8 : Encoding::Windows1251;
}

// The bytes of new text in the file's encoding; text that Windows-1251 cannot hold is refused.
QByteArray encode(const QString &text, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return text.toUtf8();
    if (const auto bytes = toWindows1251Exact(text))
        return *bytes;
    throw FileRefused(QStringLiteral("текст «%1» нельзя записать в кодировке Windows-1251, в которой записан файл")
                          .arg(text));
}

ParsedLine parseLine(const QByteArray &data, const Line &line, Encoding encoding)
{
    ParsedLine parsed;
    const QByteArray raw = data.mid(line.begin, line.contentEnd - line.begin);
    const QString text = TrimBlanksAndControls(decode(raw, encoding));
    if (text.isEmpty()) {
        parsed.kind = Kind::Blank;
    } else if (text.startsWith(QLatin1Char(';'))) {
        parsed.kind = Kind::Comment;
    } else if (text.startsWith(QLatin1Char('[')) && text.contains(QLatin1Char(']'))) {
        parsed.kind = Kind::Section;
        parsed.name = TrimBlanksAndControls(text.mid(1, text.indexOf(QLatin1Char(']')) - 1));
    } else if (const qsizetype eq = raw.indexOf('='); eq >= 0) {
        parsed.kind = Kind::Key;
        parsed.name = TrimBlanksAndControls(decode(raw.left(eq), encoding));
        parsed.value = TrimBlanksAndControls(decode(raw.mid(eq + 1), encoding));
        qsizetype v = eq + 1;
        while (v < raw.size() && (raw.at(v) == ' ' || raw.at(v) == '\t'))
            ++v;
        parsed.valueStart = line.begin + v;
        parsed.afterEquals = line.begin + eq + 1;
    }
    return parsed;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a section and a key sit in the file.
struct Location {
    std::optional<size_t> section;    // header line of the first section of that name
    std::optional<size_t> key;        // first line of that key inside the section
    size_t lastContent = 0;           // last non-blank line of the section (the header if none)
    ParsedLine keyLine;
};

Location locate(const QByteArray &data, const std::vector<Line> &lines, Encoding encoding,
                const QString &section, const QString &key)
{
    Location loc;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ParsedLine p = parseLine(data, lines[i], encoding);
        if (!loc.section) {
            if (p.kind == Kind::Section && sameName(p.name, section)) {
                loc.section = i;
                loc.lastContent = i;
            }
            continue;
        }
        if (p.kind == Kind::Section)
            break;
        if (p.kind != Kind::Blank)
            loc.lastContent = i;
        if (!loc.key && p.kind == Kind::Key && sameName(p.name, key)) {
            loc.key = i;
            loc.keyLine = p;
        }
    }
    return loc;
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult readWhole(const QString &path, QByteArray &data)
{
    data.clear();
    const QFileInfo info(path);
    if (!info.exists())
        return ReadResult::Missing;
    if (!info.isFile())
        return ReadResult::Failed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::Failed;
    data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadResult::Failed;
    return ReadResult::Ok;
}

// Every character that could end a line, for any reader of the file, becomes a blank.
QString oneLine(const QString &text)
{
    QString s = text;
    for (QChar &c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return s;
}

bool parseHex(QStringView digits, int &value)
{
    if (digits.isEmpty())
        return false;
    qint64 v = 0;
    for (const QChar c : digits) {
        int d;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d = c.unicode() - '0';
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            d = c.unicode() - 'a' + 10;
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            d = c.unicode() - 'A' + 10;
        else
            return false;
        v = v * 16 + d;
        if (v > std::numeric_limits<int>::max())
            return false;
    }
    value = int(v);
    return true;
}

} // namespace

IniFile::IniFile(QString path) : IniFile(std::move(path), FileSystem::system()) {}

IniFile::IniFile(QString path, FileSystem &fs) : m_path(std::move(path)), m_fs(&fs) {}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    QByteArray data;
    if (readWhole(m_path, data) != ReadResult::Ok)
        return defaultValue;
    const Location loc = locate(data, splitLines(data), encodingOf(data), section, key);
    if (!loc.key)
        return defaultValue;
    QString value = loc.keyLine.value;
    if (value.size() > MaxValueLength) {
        qsizetype cut = MaxValueLength;
        if (value.at(cut - 1).isHighSurrogate())
            --cut; // never leave half of a character behind
        value.truncate(cut);
    }
    return value;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = readString(section, key, QString());
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return parseHex(QStringView(text).mid(2), value) ? value : defaultValue;
    if (text.startsWith(QLatin1Char('$')))
        return parseHex(QStringView(text).mid(1), value) ? value : defaultValue;
    qint32 decimal = 0;
    return TryStrToIntStrict(text, decimal) ? int(decimal) : defaultValue;
}

namespace {
// The file's bytes with one key set: the key's line changed in place, or the key added at
// the end of its section, or the section added at the end of the file.
QByteArray withKey(const QByteArray &data, Encoding encoding, const IniEntry &entry)
{
    const std::vector<Line> lines = splitLines(data);
    const QByteArray eol = (data.contains('\n') && !data.contains("\r\n")) ? QByteArray("\n") : QByteArray("\r\n");
    const QByteArray safeValue = encode(oneLine(entry.value), encoding);
    const QByteArray keyLine = encode(oneLine(entry.key), encoding) + '=' + safeValue;
    const Location loc = locate(data, lines, encoding, entry.section, entry.key);

    QByteArray out;
    if (loc.key) {
        // Same line, same key spelling and spacing; only the value changes. A value that
        // brings blanks of its own replaces the line's blanks after "=" too, so writing it
        // again leaves the line as it is instead of adding its blanks each time.
        const Line &line = lines[*loc.key];
        const bool ownBlanks = safeValue.startsWith(' ');
        out = data.left(ownBlanks ? loc.keyLine.afterEquals : loc.keyLine.valueStart) + safeValue
            + data.mid(line.contentEnd);
    } else if (loc.section) {
        const Line &after = lines[loc.lastContent];
        out = data.left(after.end);
        if (after.end == after.contentEnd)
            out += eol; // the section's last line was the file's unterminated last line
        out += keyLine + eol;
        out += data.mid(after.end);
    } else {
        out = data;
        if (!lines.empty()) {
            const Line &last = lines.back();
            if (last.end == last.contentEnd)
                out += eol;
            if (parseLine(data, last, encoding).kind != Kind::Blank)
                out += eol; // a blank line between the sections
        }
        out += '[' + encode(oneLine(entry.section), encoding) + ']' + eol + keyLine + eol;
    }
    return out;
}
} // namespace

void IniFile::writeString(const QString &section, const QString &key, const QString &value) const
{
    writeEntries({{section, key, value}});
}

void IniFile::writeStrings(const QString &section, const QList<QPair<QString, QString>> &keyValues) const
{
    QList<IniEntry> entries;
    for (const auto &kv : keyValues)
        entries.append({section, kv.first, kv.second});
    writeEntries(entries);
}

void IniFile::writeEntries(const QList<IniEntry> &entries) const
{
    if (entries.isEmpty())
        return;
    try {
        const QString target = writeTarget(m_path, *m_fs);
        // Read, change and replace under the lock, so that a write of another program in
        // between cannot be overwritten with what was read before it.
        const FileLock lock(target + QStringLiteral(".lock"), m_lockTimeoutMs);
        QByteArray data;
        if (readWhole(target, data) == ReadResult::Failed)
            throw FileRefused(QStringLiteral("не удалось прочитать файл"));
        const Encoding encoding = encodingOf(data);
        for (const IniEntry &entry : entries)
            data = withKey(data, encoding, entry);
        replaceFileContents(target, data, *m_fs);
    } catch (const FileRefused &e) {
        throw EIniWriteError(m_path, e.reason());
    }
}

} // namespace olmar
