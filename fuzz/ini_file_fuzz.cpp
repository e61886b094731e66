// The INI file: any file contents, read, then one key written. A written value reads back as
// written (without the blanks around it, which are never part of a value), every other line
// stays byte for byte, the value never makes a new line, and writing the same value again
// changes nothing.

#include "FuzzTarget.h"

#include "core/config/IniFile.h"
#include "core/values/ValueChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace olmar;

namespace {
const QStringList kSections = {QStringLiteral("GSMSET"), QStringLiteral("gsmset"), QStringLiteral("PARAMS"),
                               QStringLiteral("New")};
const QStringList kKeys = {QStringLiteral("Phone"), QStringLiteral("PHONE"), QStringLiteral("NumbCom"),
                           QStringLiteral("Speed"), QStringLiteral("k")};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

// The file's lines without their line ends (LF-ended; CRs before the LF belong to the end, so
// an unterminated last line ending in CR that gets its CR LF still counts as the same line).
// A byte order mark at the start belongs to the file, not to its first line.
QList<QByteArray> lines(const QByteArray &bytes)
{
    const QByteArray bom("\xEF\xBB\xBF");
    QList<QByteArray> out = (bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes).split('\n');
    for (QByteArray &l : out) {
        while (l.endsWith('\r'))
            l.chop(1);
    }
    return out;
}

// Characters that end a line for some reader of the file.
int lineBreaks(const QString &text)
{
    int n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\r' || u == '\n' || u == 0x85 || u == 0x2028 || u == 0x2029)
            ++n;
    }
    return n;
}
} // namespace

OLMAR_FUZZ_TARGET(ini_file)
{
    // In memory where there is room for it: every write replaces the file and syncs it.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/olmar7-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/olmar7-fuzz-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("OLMARConfig.ini"));

    olmarfuzz::Input in(data, size);
    const QString section = kSections.at(in.pick(int(kSections.size())));
    const QString key = kKeys.at(in.pick(int(kKeys.size())));
    const QString value = QString::fromUtf8(in.piece());
    const QByteArray before = in.rest();
    writeAll(path, before);

    const IniFile ini(path);
    const QString old = ini.readString(section, key, QString());
    FUZZ_CHECK(old.size() <= IniFile::MaxValueLength);
    FUZZ_CHECK(old == TrimBlanksAndControls(old));
    ini.readInteger(section, key, 0);

    ini.writeString(section, key, value);
    const QByteArray after = readAll(path);

    // The value reads back as written: blanks and control characters around it are not part
    // of a value, the ones inside it became blanks.
    QString expected = value;
    for (QChar &c : expected) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0x85 || c.unicode() == 0x2028
            || c.unicode() == 0x2029)
            c = QLatin1Char(' ');
    }
    expected = TrimBlanksAndControls(expected);
    const QString back = ini.readString(section, key, QStringLiteral("<missing>"));
    if (expected.size() <= IniFile::MaxValueLength)
        FUZZ_CHECK(back == expected);

    // Every old line stays, in order, but for the key's own line, which changes in place; or
    // the key comes on a line of its own (with its section, when that was missing). The lines
    // that changed or came hold no line break: the value never makes a new line.
    const QList<QByteArray> oldLines = lines(before);
    const QList<QByteArray> newLines = lines(after);
    if (newLines.size() == oldLines.size()) {
        int changed = 0;
        for (qsizetype i = 0; i < oldLines.size(); ++i) {
            if (oldLines.at(i) != newLines.at(i)) {
                ++changed;
                FUZZ_CHECK(lineBreaks(QString::fromUtf8(newLines.at(i)))
                           <= lineBreaks(QString::fromUtf8(oldLines.at(i))));
            }
        }
        FUZZ_CHECK(changed <= 1);
    } else {
        FUZZ_CHECK(newLines.size() > oldLines.size() && newLines.size() <= oldLines.size() + 4);
        qsizetype j = 0;
        for (const QByteArray &line : oldLines) {
            while (j < newLines.size() && newLines.at(j) != line) {
                FUZZ_CHECK(lineBreaks(QString::fromUtf8(newLines.at(j))) == 0);
                ++j;
            }
            FUZZ_CHECK(j < newLines.size());
            ++j;
        }
    }

    // Writing the same value again leaves the file as it is.
    ini.writeString(section, key, value);
    FUZZ_CHECK(readAll(path) == after);
    return 0;
}
