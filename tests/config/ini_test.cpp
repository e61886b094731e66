// INI file: reading with its defaults, one-key writes that keep every other byte, refused
// and atomic writes, and values that must stay on one line.

#include "FaultyFileSystem.h"
#include "core/config/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace olmar;
using olmartest::FaultyFileSystem;

// The Step enum must be a registered metatype to serve as a QTest data column.
Q_DECLARE_METATYPE(FaultyFileSystem::Step)

namespace {

void putFile(const QString &path, const QByteArray &bytes)
{
    // QVERIFY and QCOMPARE in a void helper return only from the helper. The failure is recorded,
    // but the calling test goes on.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

bool runningAsRoot()
{
    // An effective user id of 0 ignores permission bits, so the tests that rely on them skip or
    // stop early for it.
    return ::geteuid() == 0;
}

} // namespace

class IniTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void readString_data();
    void readString();
    void missingFileReadsDefaults();
    void readInteger_data();
    void readInteger();

    void writeKeepsEveryOtherByte_data();
    void writeKeepsEveryOtherByte();
    void notCachedHandEditCountsAtNextCall();
    void severalKeysInOneWriteEqualOneByOne();
    void valueCannotStartANewLine_data();
    void valueCannotStartANewLine();
    void leadingBlanksNeverGrow();

    void refusedWriteRaisesWithPath_data();
    void refusedWriteRaisesWithPath();
    void readOnlyFileRefusedForUser();
    void unreadableFileIsNotClobbered();
    void writeIsAtomicAndKeepsPermissions();
    void failedWriteLeavesTheOldFile_data();
    void failedWriteLeavesTheOldFile();

    void encodingKeptThroughReadAndWrite_data();
    void encodingKeptThroughReadAndWrite();
    void textWithoutWindows1251CodeIsRefused();

    void linkFollowedOnlyToOwnRegularFile_data();
    void linkFollowedOnlyToOwnRegularFile();

    void parallelWritersLoseNoKey();
    void writeLockedElsewhereIsAnError();

private:
    QStringList folderEntries() const
    {
        // Hidden entries are listed too, so a temporary file left behind by an atomic write would
        // show.
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir m_dir;
    QString m_path;
};

void IniTest::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("OLMARConfig.ini"));
    // m_dir is shared by all test functions, so the ini file is removed before each one.
    QFile::remove(m_path);
}

void IniTest::readString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // The Phone value has blanks both inside it and around it: only the outer ones are dropped on
    // reading.
    const QByteArray gsm = "[GSMSET]\r\nNumbCom=COM3\r\nPhone=  +7 900 123  \r\n";
    QTest::newRow("plain") << gsm << "GSMSET" << "NumbCom" << "COM3";
    QTest::newRow("section and key in other case") << gsm << "gsmset" << "NUMBCOM" << "COM3";
    QTest::newRow("blanks around value dropped") << gsm << "GSMSET" << "Phone" << "+7 900 123";
    QTest::newRow("missing key") << gsm << "GSMSET" << "Speed" << "dflt";
    QTest::newRow("missing section") << gsm << "PARAMS" << "NumbCom" << "dflt";
    // Blanks and tabs inside the brackets, around the key and around "=" are all trimmed.
    QTest::newRow("blanks and tabs around key and header")
        << QByteArray("  [ GSMSET ]  \n \tSpeed\t =\t9600 \n") << "GSMSET" << "Speed" << "9600";
    QTest::newRow("LF line endings") << QByteArray("[A]\nk=v\n") << "A" << "k" << "v";
    QTest::newRow("no final line ending") << QByteArray("[A]\nk=v") << "A" << "k" << "v";
    // A leading UTF-8 byte order mark is skipped, so the first header is still found.
    QTest::newRow("byte order mark skipped") << QByteArray("\xEF\xBB\xBF[A]\r\nk=v\r\n") << "A" << "k" << "v";
    QTest::newRow("UTF-8 value") << QByteArray("[A]\nk=Датчик\n") << "A" << "k" << "Датчик";
    QTest::newRow("key of another section") << QByteArray("[A]\nk=1\n[B]\nj=2\n") << "B" << "k" << "dflt";
    // A key that comes before any section header belongs to no section.
    QTest::newRow("key before any section") << QByteArray("k=0\n[A]\nj=1\n") << "A" << "k" << "dflt";
    // Section and key names match regardless of case, and the first match wins for both repeated
    // keys and repeated sections.
    QTest::newRow("first of repeated keys") << QByteArray("[A]\nk=1\nK=2\n") << "A" << "k" << "1";
    QTest::newRow("first of repeated sections") << QByteArray("[A]\nk=1\n[a]\nk=2\n") << "A" << "k" << "1";
    QTest::newRow("equals sign inside value") << QByteArray("[A]\nk=a=b\n") << "A" << "k" << "a=b";
    // Quotes are part of the value: the blanks inside them are kept too.
    QTest::newRow("quotes kept") << QByteArray("[A]\nk=\" x \"\n") << "A" << "k" << "\" x \"";
    // A key present with an empty value returns "", not the default.
    QTest::newRow("empty value is not the default") << QByteArray("[A]\nk=\n") << "A" << "k" << "";
    QTest::newRow("comment line ignored") << QByteArray("[A]\n;k=1\nk=2\n") << "A" << "k" << "2";
    QTest::newRow("line without equals ignored") << QByteArray("[A]\nk\nk=2\n") << "A" << "k" << "2";
    // A value of 3000 characters reads as its first 2047.
    QTest::newRow("value cut to 2047 characters")
        << QByteArray("[A]\nk=") + QByteArray(3000, 'x') + "\n" << "A" << "k" << QString(2047, QLatin1Char('x'));
}

void IniTest::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    putFile(m_path, content);
    QCOMPARE(IniFile(m_path).readString(section, key, QStringLiteral("dflt")), expected);
}

void IniTest::missingFileReadsDefaults()
{
    const IniFile ini(m_path);
    QCOMPARE(ini.readString(QStringLiteral("GSMSET"), QStringLiteral("NumbCom"), QStringLiteral("COM0")),
             QStringLiteral("COM0"));
    QCOMPARE(ini.readInteger(QStringLiteral("GSMSET"), QStringLiteral("Speed"), 0), 0);
    // Reading a missing file gives the defaults and must not create it.
    QVERIFY(!QFile::exists(m_path)); // reading never creates the file

    // A directory in place of the file reads like a missing file.
    QVERIFY(QDir().mkpath(m_path));
    QCOMPARE(ini.readString(QStringLiteral("GSMSET"), QStringLiteral("DTR"), QStringLiteral("0")),
             QStringLiteral("0"));
    QVERIFY(QDir(m_path).removeRecursively());
}

void IniTest::readInteger_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    // -7 is the default, and it marks each value that is rejected. The whole trimmed value must be
    // one integer in decimal, 0x/0X hex or $ hex.
    QTest::newRow("decimal") << QByteArray("9600") << 9600;
    QTest::newRow("decimal with blanks") << QByteArray("  19200 ") << 19200;
    QTest::newRow("negative") << QByteArray("-5") << -5;
    QTest::newRow("hex 0x") << QByteArray("0x4B00") << 19200;
    QTest::newRow("hex 0X lower digits") << QByteArray("0X4b00") << 19200;
    QTest::newRow("hex dollar") << QByteArray("$4B00") << 19200;
    QTest::newRow("largest") << QByteArray("0x7FFFFFFF") << 2147483647;
    // 0x80000000 is 2147483648, one past the largest int, so it is rejected rather than wrapped.
    // 4294967296 is 2^32 and is rejected the same way.
    QTest::newRow("beyond int in hex") << QByteArray("0x80000000") << -7;
    QTest::newRow("beyond int in decimal") << QByteArray("4294967296") << -7;
    QTest::newRow("large but valid") << QByteArray("115200") << 115200;
    QTest::newRow("junk") << QByteArray("fast") << -7;
    QTest::newRow("number then junk") << QByteArray("9600 baud") << -7;
    QTest::newRow("prefix only") << QByteArray("0x") << -7;
    QTest::newRow("dollar only") << QByteArray("$") << -7;
    QTest::newRow("bad hex digit") << QByteArray("$4G00") << -7;
    QTest::newRow("fraction") << QByteArray("9600.0") << -7;
    QTest::newRow("empty") << QByteArray("") << -7;
}

void IniTest::readInteger()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    putFile(m_path, "[GSMSET]\r\nSpeed=" + value + "\r\n");
    // The section and key are asked in lower case against "GSMSET" and "Speed" in the file.
    QCOMPARE(IniFile(m_path).readInteger(QStringLiteral("gsmset"), QStringLiteral("speed"), -7), expected);
}

void IniTest::writeKeepsEveryOtherByte_data()
{
    QTest::addColumn<QByteArray>("before"); // "<none>" for a missing file
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Comments, a line with no "=", a blank line and a second section are all in this file, and
    // each must come back byte for byte.
    const QByteArray rich = "; configurator settings\r\n"
                            "[GSMSET]\r\n"
                            "NumbCom=COM1\r\n"
                            "; speed in baud\r\n"
                            "Speed = 9600   \r\n"
                            "odd line without key\r\n"
                            "Phone=\r\n"
                            "\r\n"
                            "[PARAMS]\r\n"
                            "APN_LOGIN=qzv\r\n";

    // The key keeps its spelling "Speed" and its blanks around "=". The old value's trailing
    // blanks go with it: "Speed = 9600   " becomes "Speed = 19200".
    QTest::newRow("replace value, keep key spelling and spacing")
        << rich << "gsmset" << "SPEED" << "19200"
        << QByteArray(rich).replace("Speed = 9600   \r\n", "Speed = 19200\r\n");
    // A new key goes after the section's last key line (Phone=), ahead of the blank line that
    // separates sections.
    QTest::newRow("new key after the section's last line, before the blank line")
        << rich << "GSMSET" << "TypeConnect" << "line"
        << QByteArray(rich).replace("Phone=\r\n", "Phone=\r\nTypeConnect=line\r\n");
    // A new section goes at the end of the file, after a blank line, with CRLF endings like the
    // rest of the file.
    QTest::newRow("new section appended after a blank line")
        << rich << "SENSORS" << "SensorAlarm1" << "Замыкание"
        << rich + "\r\n[SENSORS]\r\nSensorAlarm1=Замыкание\r\n";
    QTest::newRow("missing file created") << QByteArray("<none>") << "GSMSET" << "Phone" << "123"
                                          << QByteArray("[GSMSET]\r\nPhone=123\r\n");
    QTest::newRow("empty file") << QByteArray() << "GSMSET" << "Phone" << ""
                                << QByteArray("[GSMSET]\r\nPhone=\r\n");
    // The file's own line ending is used for added lines: LF here, CRLF above.
    QTest::newRow("LF-only file stays LF") << QByteArray("[A]\nk=1\n") << "A" << "j" << "2"
                                           << QByteArray("[A]\nk=1\nj=2\n");
    // An unterminated last line gets an ending before anything is added after it.
    QTest::newRow("unterminated last line gets an ending")
        << QByteArray("[A]\r\nk=1") << "A" << "j" << "2" << QByteArray("[A]\r\nk=1\r\nj=2\r\n");
    QTest::newRow("unterminated last line, new section")
        << QByteArray("[A]\r\nk=1") << "B" << "j" << "2" << QByteArray("[A]\r\nk=1\r\n\r\n[B]\r\nj=2\r\n");
    // Replacing the value on an unterminated last line adds no ending, because nothing follows it.
    QTest::newRow("replace in unterminated last line")
        << QByteArray("[A]\r\nk=1") << "A" << "k" << "22" << QByteArray("[A]\r\nk=22");
    QTest::newRow("only the first of repeated keys changes")
        << QByteArray("[A]\nk=1\nk=2\n") << "A" << "k" << "3" << QByteArray("[A]\nk=3\nk=2\n");
    QTest::newRow("same key in another section untouched")
        << QByteArray("[B]\nk=1\n[A]\nk=1\n") << "A" << "k" << "2" << QByteArray("[B]\nk=1\n[A]\nk=2\n");
    // In an empty section the key goes right under the header, and the blank line before the next
    // section stays.
    QTest::newRow("empty section gets the key under its header")
        << QByteArray("[A]\r\n\r\n[B]\r\nx=1\r\n") << "A" << "k" << "v"
        << QByteArray("[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\n");
    // Bytes on other lines are copied through unchanged, whatever their encoding, and so is the
    // byte order mark.
    QTest::newRow("byte order mark and foreign bytes kept")
        << QByteArray("\xEF\xBB\xBF[A]\r\nname=\xC4\xE0\xF2\xF7\xE8\xEA\r\nk=1\r\n") << "A" << "k" << "2"
        << QByteArray("\xEF\xBB\xBF[A]\r\nname=\xC4\xE0\xF2\xF7\xE8\xEA\r\nk=2\r\n");
    // A U+FEFF at the start of a value is written as its three UTF-8 bytes and kept; it is not
    // taken for a byte order mark.
    QTest::newRow("value starting with U+FEFF keeps it")
        << QByteArray("[A]\r\nk=1\r\n") << "A" << "k" << QString(QChar(0xFEFF)) + QStringLiteral("abc")
        << QByteArray("[A]\r\nk=\xEF\xBB\xBF" "abc\r\n");
}

void IniTest::writeKeepsEveryOtherByte()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    if (before != "<none>")
        putFile(m_path, before);
    const IniFile ini(m_path);
    ini.writeString(section, key, value);
    QCOMPARE(fileBytes(m_path), after);
    // Each write must also read back as the value written, through the same IniFile.
    QCOMPARE(ini.readString(section, key, QStringLiteral("dflt")), value);
}

void IniTest::severalKeysInOneWriteEqualOneByOne()
{
    // The file spells the section and key in lower case with blanks. The keys written include a
    // value holding a newline, so both write paths must clean values the same way.
    const QByteArray start = "; settings\r\n[gsmset]\r\nnumbcom = COM1\r\nDTR=1\r\n[PARAMS]\r\nAPN=x\r\n";
    QTemporaryDir own;
    const QString one = own.filePath(QStringLiteral("one.ini"));
    const QString all = own.filePath(QStringLiteral("all.ini"));
    putFile(one, start);
    putFile(all, start);
    const QList<QPair<QString, QString>> keys{{"NumbCom", "COM3"}, {"Speed", "9600"}, {"Phone", "8\n900"}};
    for (const auto &kv : keys)
        IniFile(one).writeString(QStringLiteral("GSMSET"), kv.first, kv.second);
    IniFile(all).writeStrings(QStringLiteral("GSMSET"), keys);
    // One writeStrings call with three keys must give the same bytes as three writeString calls.
    QCOMPARE(fileBytes(all), fileBytes(one));
    QCOMPARE(IniFile(all).readString("GSMSET", "NumbCom", ""), QStringLiteral("COM3"));
}

void IniTest::notCachedHandEditCountsAtNextCall()
{
    const IniFile ini(m_path);
    ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("1"));
    // Nothing is cached between calls: DTR is missing now and reads as "0".
    QCOMPARE(ini.readString(QStringLiteral("GSMSET"), QStringLiteral("DTR"), QStringLiteral("0")), QStringLiteral("0"));

    putFile(m_path, fileBytes(m_path) + "DTR=1\r\n"); // edited by hand while the program runs
    // A hand edit made between calls is seen at the next read.
    QCOMPARE(ini.readString(QStringLiteral("GSMSET"), QStringLiteral("DTR"), QStringLiteral("0")), QStringLiteral("1"));

    ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("2"));
    // The next write starts from the edited file, so DTR=1 survives.
    QCOMPARE(fileBytes(m_path), QByteArray("[GSMSET]\r\nPhone=2\r\nDTR=1\r\n")); // the hand edit survives
}

void IniTest::valueCannotStartANewLine_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("storedLine");
    // Each line-breaking character becomes one blank, so CR LF becomes two: "123\r\nDTR=1" is
    // stored as "123  DTR=1".
    QTest::newRow("CR LF") << QStringLiteral("123\r\nDTR=1") << QByteArray("Phone=123  DTR=1");
    QTest::newRow("LF") << QStringLiteral("123\nDTR=1") << QByteArray("Phone=123 DTR=1");
    QTest::newRow("CR") << QStringLiteral("123\rDTR=1") << QByteArray("Phone=123 DTR=1");
    QTest::newRow("section header") << QStringLiteral("1\n[GSMSET]\nDTR=1") << QByteArray("Phone=1 [GSMSET] DTR=1");
    // Tab, vertical tab and form feed each become one blank as well.
    QTest::newRow("other control characters") << QStringLiteral("1\t2\x0B" "3\x0C" "4")
                                              << QByteArray("Phone=1 2 3 4");
    // U+2028, U+2029 and U+0085 each become a blank. The last two leave two trailing blanks, and
    // these are kept in the stored line.
    QTest::newRow("Unicode line separators")
        << QStringLiteral("1") + QChar(0x2028) + QStringLiteral("DTR=1") + QChar(0x2029) + QChar(0x85)
        << QByteArray("Phone=1 DTR=1  ");
}

void IniTest::valueCannotStartANewLine()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, storedLine);
    const IniFile ini(m_path);
    ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("RTS"), QStringLiteral("0"));
    ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), value);

    // The whole file is compared, so there must be exactly one Phone line and RTS must be
    // untouched.
    QCOMPARE(fileBytes(m_path), "[GSMSET]\r\nRTS=0\r\n" + storedLine + "\r\n");
    // The "DTR=1" inside the value must not have turned into a key of its own.
    QCOMPARE(ini.readString(QStringLiteral("GSMSET"), QStringLiteral("DTR"), QStringLiteral("0")), QStringLiteral("0"));
    QCOMPARE(ini.readString(QStringLiteral("GSMSET"), QStringLiteral("RTS"), QStringLiteral("x")), QStringLiteral("0"));

    // Rewriting the same key with the same text replaces the line rather than adding one.
    ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), value);
    QCOMPARE(fileBytes(m_path), "[GSMSET]\r\nRTS=0\r\n" + storedLine + "\r\n");
}

// A phone typed with a leading blank is saved at every connect: the line must stay as it is.
void IniTest::leadingBlanksNeverGrow()
{
    putFile(m_path, "[GSMSET]\r\nPhone = 1\r\nNumbCom=COM1\r\n");
    const IniFile ini(m_path);
    for (int i = 0; i < 3; ++i)
        ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("  89001234567"));
    QCOMPARE(fileBytes(m_path), QByteArray("[GSMSET]\r\nPhone =  89001234567\r\nNumbCom=COM1\r\n"));
    // Reading trims the blanks, so the phone comes back without them.
    QCOMPARE(ini.readString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QString()), QStringLiteral("89001234567"));
    // A value without blanks keeps the line's blanks after "=", as for any key.
    ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("2"));
    // A value with no leading blanks keeps the two blanks the line now has after "=".
    QCOMPARE(fileBytes(m_path), QByteArray("[GSMSET]\r\nPhone =  2\r\nNumbCom=COM1\r\n"));
}

// Ways a write is refused that hold for root too, since permission bits do not stop root:
// the file's path is a directory, or lies in a folder that does not exist.
void IniTest::refusedWriteRaisesWithPath_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("makeDirectory");
    QTest::newRow("path is a directory") << QStringLiteral("OLMARConfig.ini") << true;
    QTest::newRow("folder does not exist") << QStringLiteral("gone/OLMARConfig.ini") << false;
}

void IniTest::refusedWriteRaisesWithPath()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, makeDirectory);
    const QString path = m_dir.filePath(relativePath);
    if (makeDirectory)
        QVERIFY(QDir().mkpath(path));
    // The folder is listed before the write to prove afterwards that nothing was added to it.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    try {
        IniFile(path).writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("1"));
        QFAIL("no error raised");
    } catch (const EIniWriteError &e) {
        // The path, then the reason.
        QVERIFY2(e.message().startsWith(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(path) + ": "),
                 qPrintable(e.message()));
    }
    // Nothing left behind: no temporary file, the directory untouched.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    if (makeDirectory) {
        // The directory standing at the file's path must still be a directory.
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QDir(path).removeRecursively());
    }
}

void IniTest::readOnlyFileRefusedForUser()
{
    if (runningAsRoot())
        QSKIP("root writes read-only files; refusals for root are covered by refusedWriteRaisesWithPath");
    putFile(m_path, "[GSMSET]\r\nPhone=1\r\n");
    // Only the file is read-only. The folder stays writable, so a write that replaced the file by
    // renaming would still get through.
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner));
    // The folder stays writable: the atomic replace must not bypass the file's protection.
    QVERIFY_THROWS_EXCEPTION(EIniWriteError,
                             IniFile(m_path).writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("2")));
    // The refused write left the content as it was.
    QCOMPARE(fileBytes(m_path), QByteArray("[GSMSET]\r\nPhone=1\r\n"));
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void IniTest::unreadableFileIsNotClobbered()
{
    if (runningAsRoot())
        QSKIP("root reads files without read permission");
    const QByteArray content = "[GSMSET]\r\nNumbCom=COM4\r\n[PARAMS]\r\nAPN_LOGIN=qzv\r\n";
    putFile(m_path, content);
    // Write-only: reading fails, so readString gives the default COM0 instead of the stored COM4.
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::WriteOwner));
    const IniFile ini(m_path);
    QCOMPARE(ini.readString(QStringLiteral("GSMSET"), QStringLiteral("NumbCom"), QStringLiteral("COM0")),
             QStringLiteral("COM0"));
    // Writing one key must not replace a file it could not read with that key alone.
    QVERIFY_THROWS_EXCEPTION(EIniWriteError,
                             ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("1")));
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Read permission is restored first so that the content can be checked: it must be unchanged.
    QCOMPARE(fileBytes(m_path), content);
}

void IniTest::writeIsAtomicAndKeepsPermissions()
{
    putFile(m_path, "[GSMSET]\r\nPhone=1\r\n");
    // Group read is included to check that permissions beyond the owner's survive the replacement.
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(m_path, perms));

    const IniFile ini(m_path);
    for (int i = 0; i < 5; ++i)
        ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QString::number(i));

    // After five writes only the ini file is in the folder: no temporary file is left behind.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("OLMARConfig.ini")});
    QCOMPARE(fileBytes(m_path), QByteArray("[GSMSET]\r\nPhone=4\r\n"));
    // The ReadUser and WriteUser flags that Qt adds for the running user are masked off, so only
    // owner and group bits are compared.
    QCOMPARE(QFile::permissions(m_path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), perms);
}

// A full disk, or a write, sync, close or rename the system fails: the file keeps every byte
// it held, the error names the path and the system's reason, and nothing is left beside it.
void IniTest::failedWriteLeavesTheOldFile_data()
{
    QTest::addColumn<FaultyFileSystem::Step>("step");
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("error");
    using Step = FaultyFileSystem::Step;
    // room is the number of bytes that can be written before ENOSPC. -1 sets no limit, as the
    // recovery step below uses it. failAt picks the call that fails with the given error.
    QTest::newRow("disk full to the last byte") << Step::None << 0 << ENOSPC;
    QTest::newRow("disk full after a few bytes") << Step::None << 20 << ENOSPC;
    QTest::newRow("new file cannot be made") << Step::Open << -1 << EDQUOT;
    QTest::newRow("write fails") << Step::Write << -1 << EIO;
    QTest::newRow("sync fails") << Step::Sync << -1 << EIO;
    QTest::newRow("close reports a lost write") << Step::Close << -1 << EIO;
    QTest::newRow("rename fails") << Step::Rename << -1 << ENOSPC;
}

void IniTest::failedWriteLeavesTheOldFile()
{
    QFETCH(FaultyFileSystem::Step, step);
    QFETCH(int, room);
    QFETCH(int, error);
    const QByteArray before = "[GSMSET]\r\nNumbCom=ttyUSB0\r\nSpeed=9600\r\nTypeConnect=line\r\nPhone=\r\n"
                              "[PARAMS]\r\nAPN_LOGIN=qzv\r\nGSM_LEN=0\r\n";
    putFile(m_path, before);
    FaultyFileSystem fs;
    fs.failAt = step;
    fs.room = room;
    fs.error = error;
    const IniFile ini(m_path, fs);

    try {
        // Three keys are written in one call, so a partial failure could leave some keys changed
        // and others not.
        ini.writeStrings(QStringLiteral("GSMSET"), {{"NumbCom", "ttyUSB1"}, {"Speed", "19200"}, {"Phone", "89001234567"}});
        QFAIL("no error raised");
    } catch (const EIniWriteError &e) {
        // The message names the path with native separators, followed by the system's text for the
        // error.
        QCOMPARE(e.message(), QStringLiteral("Не удалось записать файл %1: %2")
                                  .arg(QDir::toNativeSeparators(m_path), systemReason(error)));
    }
    QCOMPARE(fileBytes(m_path), before);
    // The failed write leaves no temporary file beside the original.
    QCOMPARE(folderEntries(), QStringList{QStringLiteral("OLMARConfig.ini")});

    // Once the disk has room again the same write goes through.
    fs.failAt = FaultyFileSystem::Step::None;
    fs.room = -1;
    ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Speed"), QStringLiteral("19200"));
    // Only Speed differs from the original: the keys of the failed write were never applied.
    QCOMPARE(fileBytes(m_path), QByteArray(before).replace("Speed=9600", "Speed=19200"));
}

// A file written on Windows holds Windows-1251; one written here holds UTF-8. Reading gives the
// text, and writing puts new text in the file's own encoding, never replacement characters.
void IniTest::encodingKeptThroughReadAndWrite_data()
{
    QTest::addColumn<QByteArray>("alarm1");   // the bytes of SensorAlarm1 in the file
    QTest::addColumn<QString>("alarm1Text");  // as read
    QTest::addColumn<QByteArray>("alarm2");   // the bytes "Размыкание" must be written as
    // start is either nothing or a UTF-8 byte order mark; it must stay at the head of the file.
    QTest::addColumn<QByteArray>("start");    // what the file starts with

    const QByteArray closing1251 = "\xC7\xE0\xEC\xFB\xEA\xE0\xED\xE8\xE5";
    const QByteArray opening1251 = "\xD0\xE0\xE7\xEC\xFB\xEA\xE0\xED\xE8\xE5";
    // In a Windows-1251 file, the new value must be written in Windows-1251 bytes, not in UTF-8.
    QTest::newRow("Windows-1251") << closing1251 << QStringLiteral("Замыкание") << opening1251 << QByteArray();
    QTest::newRow("UTF-8") << QByteArray("Замыкание") << QStringLiteral("Замыкание") << QByteArray("Размыкание")
                           << QByteArray();
    // As a Windows editor saves UTF-8.
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("Замыкание") << QStringLiteral("Замыкание")
                                                  << QByteArray("Размыкание") << QByteArray("\xEF\xBB\xBF");
    // A byte with no character in Windows-1251 reads as the code point of the same number, U+0098
    // here, and is written back as that byte.
    QTest::newRow("Windows-1251 byte without a character")
        << QByteArray("\x98\xC7") << QChar(0x98) + QStringLiteral("З") << opening1251 << QByteArray();
}

void IniTest::encodingKeptThroughReadAndWrite()
{
    QFETCH(QByteArray, alarm1);
    QFETCH(QString, alarm1Text);
    QFETCH(QByteArray, alarm2);
    QFETCH(QByteArray, start);
    putFile(m_path, start + "[SENSORS]\r\nSensorAlarm1=" + alarm1 + "\r\n");
    const IniFile ini(m_path);
    const QString read = ini.readString(QStringLiteral("SENSORS"), QStringLiteral("SensorAlarm1"), QString());
    QCOMPARE(read, alarm1Text);

    // A load and save of the presets writes back what was read.
    ini.writeStrings(QStringLiteral("SENSORS"), {{"SensorAlarm1", read}, {"SensorAlarm2", QStringLiteral("Размыкание")}});
    // The whole file is compared: SensorAlarm1 is rewritten with its original bytes and the byte
    // order mark stays.
    QCOMPARE(fileBytes(m_path), start + "[SENSORS]\r\nSensorAlarm1=" + alarm1 + "\r\nSensorAlarm2=" + alarm2 + "\r\n");
    QCOMPARE(ini.readString(QStringLiteral("SENSORS"), QStringLiteral("SensorAlarm2"), QString()),
             QStringLiteral("Размыкание"));
}

void IniTest::textWithoutWindows1251CodeIsRefused()
{
    const QByteArray before = "[SENSORS]\r\nSensorAlarm1=\xC7\xE0\xEC\xFB\xEA\xE0\xED\xE8\xE5\r\n";
    putFile(m_path, before);
    try {
        // The file is Windows-1251 and the value holds a character that encoding cannot store. The
        // write is refused rather than stored with replacement characters, and the error names the
        // encoding.
        IniFile(m_path).writeString(QStringLiteral("SENSORS"), QStringLiteral("SensorReaction1"), QStringLiteral("Сирена \u4e2d"));
        QFAIL("no error raised");
    } catch (const EIniWriteError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("Windows-1251")), qPrintable(e.message()));
    }
    // The refused write left the file unchanged.
    QCOMPARE(fileBytes(m_path), before);
}

// "OLMARConfig.ini" as a symbolic link: written through only to a regular file of the user
// running the program. Anything else is refused and left as it was; nothing is created.
void IniTest::linkFollowedOnlyToOwnRegularFile_data()
{
    QTest::addColumn<QString>("target");  // relative to the test folder, or absolute
    // The kinds "device" and "root" are also used, besides the ones listed here.
    QTest::addColumn<QString>("kind");    // "own", "injected other", "chowned other", "folder", "missing"
    QTest::addColumn<QString>("reason");  // empty when the write goes through
    QTest::newRow("own regular file") << "real/config.ini" << "own" << "";
    QTest::newRow("another user's file") << "real/config.ini" << "injected other" << "другого пользователя";
    QTest::newRow("another user's file, owner changed") << "real/config.ini" << "chowned other" << "другого пользователя";
    QTest::newRow("folder") << "real" << "folder" << "не на обычный файл";
    QTest::newRow("device") << "/dev/null" << "device" << "не на обычный файл";
    QTest::newRow("nothing") << "real/missing.ini" << "missing" << "несуществующий файл";
    QTest::newRow("another user's link") << "real/config.ini" << "other's link" << "сделанная другим пользователем";
    QTest::newRow("as root, a file of root") << "real/config.ini" << "root" << "от имени администратора (root)";
}

void IniTest::linkFollowedOnlyToOwnRegularFile()
{
    QFETCH(QString, target);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // These three setups need real root: giving a file to another user id, or making the link as
    // root.
    const bool rootOnly = kind == QLatin1String("chowned other") || kind == QLatin1String("other's link")
        || kind == QLatin1String("root");
    if (rootOnly && !runningAsRoot())
        QSKIP("only root can give a file to another user or run as root; the injected owner covers the rest");
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("real")));
    const QString targetPath = QDir(m_dir.path()).filePath(target);
    // This is the target's content. Any refused case must leave it exactly as it is.
    const QByteArray content = "root:x:0:0:root:/root:/bin/sh\n";
    // Folder, device and missing targets get no file written.
    if (kind != QLatin1String("folder") && kind != QLatin1String("device") && kind != QLatin1String("missing"))
        putFile(targetPath, content);
    if (kind == QLatin1String("chowned other"))
        QCOMPARE(::chown(QFile::encodeName(targetPath).constData(), 65534, 65534), 0);
    QVERIFY(QFile::link(targetPath, m_path));

    FaultyFileSystem fs;
    if (kind == QLatin1String("injected other"))
        fs.user = fs.user + 1;
    if (kind == QLatin1String("own"))
        QVERIFY(runAsPlainUser(fs, {targetPath, m_path}));
    if (kind == QLatin1String("other's link"))
        QVERIFY(runAsPlainUser(fs, {targetPath})); // the link stays root's
    // As root for real, the system's own file system: the link leads to a file of root.
    const IniFile ini(m_path, kind == QLatin1String("root") ? FileSystem::system() : fs);
    if (reason.isEmpty()) {
        ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("1"));
        QVERIFY(QFileInfo(m_path).isSymLink()); // the link stays and leads to the new file
        // The write goes through the link into the target, which keeps the link in place. The
        // target has LF endings, so the new section uses LF too.
        QCOMPARE(fileBytes(targetPath), content + "\n[GSMSET]\nPhone=1\n");
    } else {
        try {
            ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("1"));
            QFAIL("no error raised");
        } catch (const EIniWriteError &e) {
            // The error names the link's path as given, not the target's.
            QVERIFY2(e.message().startsWith(QStringLiteral("Не удалось записать файл ") + m_path + ": "), qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        // A missing target must not be created by a refused write. A regular target keeps its
        // bytes.
        if (kind == QLatin1String("missing"))
            QVERIFY(!QFileInfo::exists(targetPath));
        else if (QFileInfo(targetPath).isFile() && kind != QLatin1String("device"))
            QCOMPARE(fileBytes(targetPath), content);
    }
    // The link and the target folder are removed because the test folder is shared with the next
    // rows.
    QFile::remove(m_path);
    QVERIFY(QDir(m_dir.filePath(QStringLiteral("real"))).removeRecursively());
}

// Two users of the file write their own keys at the same time, many rounds each: every key of
// both ends up in the file.
void IniTest::parallelWritersLoseNoKey()
{
    putFile(m_path, "[GSMSET]\r\nNumbCom=ttyS0\r\n");
    constexpr int Rounds = 25;
    std::atomic<int> failures{0};
    const auto writer = [this, &failures](const QString &section) {
        // Each thread has its own IniFile on the same path. An exception that leaves a
        // std::thread's function ends the program, so failures are counted and checked after the
        // join.
        const IniFile ini(m_path);
        for (int i = 0; i < Rounds; ++i) {
            try {
                ini.writeString(section, QStringLiteral("Key%1").arg(i), QString::number(i));
            } catch (const EIniWriteError &) {
                ++failures;
            }
        }
    };
    std::thread first(writer, QStringLiteral("PARAMS"));
    std::thread second(writer, QStringLiteral("DEVICES"));
    first.join();
    second.join();

    QCOMPARE(failures.load(), 0);
    const IniFile ini(m_path);
    int kept = 0;
    for (const QString &section : {QStringLiteral("PARAMS"), QStringLiteral("DEVICES")})
        for (int i = 0; i < Rounds; ++i)
            kept += ini.readString(section, QStringLiteral("Key%1").arg(i), QString()) == QString::number(i);
    // All 2 × 25 = 50 keys must be present: no read-modify-write by one thread dropped a key that
    // the other had just added.
    QCOMPARE(kept, 2 * Rounds);
    // The key that was there from the start survives all fifty writes.
    QCOMPARE(ini.readString(QStringLiteral("GSMSET"), QStringLiteral("NumbCom"), QString()), QStringLiteral("ttyS0"));
    QCOMPARE(folderEntries(), QStringList{QStringLiteral("OLMARConfig.ini")});
}

void IniTest::writeLockedElsewhereIsAnError()
{
    putFile(m_path, "[GSMSET]\r\nPhone=1\r\n");
    // Another program holds the lock beside the file.
    const int other = ::open(QFile::encodeName(m_path + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT, 0600);
    QVERIFY(other >= 0);
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
    IniFile ini(m_path);
    // With a 50 ms lock timeout the write gives up quickly instead of waiting.
    ini.setLockTimeoutMs(50);
    try {
        ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("2"));
        QFAIL("no error raised");
    } catch (const EIniWriteError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("занят другой программой")), qPrintable(e.message()));
    }
    // The write refused for the lock left the file unchanged.
    QCOMPARE(fileBytes(m_path), QByteArray("[GSMSET]\r\nPhone=1\r\n"));
    ::close(other); // the other program ends
    // Closing the descriptor releases the flock, so the same IniFile now gets the lock and writes.
    ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("2"));
    QCOMPARE(fileBytes(m_path), QByteArray("[GSMSET]\r\nPhone=2\r\n"));
}

QTEST_GUILESS_MAIN(IniTest)
#include "ini_test.moc"
