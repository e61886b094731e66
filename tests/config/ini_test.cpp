// INI file: reading with its defaults, one-key writes that keep every other byte, refused
// and atomic writes, and values that must stay on one line.

#include "core/config/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace olmar;

namespace {

void putFile(const QString &path, const QByteArray &bytes)
{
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

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void IniTest::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("OLMARConfig.ini"));
    QFile::remove(m_path);
}

void IniTest::readString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray gsm = "[GSMSET]\r\nNumbCom=COM3\r\nPhone=  +7 900 123  \r\n";
    QTest::newRow("plain") << gsm << "GSMSET" << "NumbCom" << "COM3";
    QTest::newRow("section and key in other case") << gsm << "gsmset" << "NUMBCOM" << "COM3";
    QTest::newRow("blanks around value dropped") << gsm << "GSMSET" << "Phone" << "+7 900 123";
    QTest::newRow("missing key") << gsm << "GSMSET" << "Speed" << "dflt";
    QTest::newRow("missing section") << gsm << "PARAMS" << "NumbCom" << "dflt";
    QTest::newRow("blanks and tabs around key and header")
        << QByteArray("  [ GSMSET ]  \n \tSpeed\t =\t9600 \n") << "GSMSET" << "Speed" << "9600";
    QTest::newRow("LF line endings") << QByteArray("[A]\nk=v\n") << "A" << "k" << "v";
    QTest::newRow("no final line ending") << QByteArray("[A]\nk=v") << "A" << "k" << "v";
    QTest::newRow("byte order mark skipped") << QByteArray("\xEF\xBB\xBF[A]\r\nk=v\r\n") << "A" << "k" << "v";
    QTest::newRow("UTF-8 value") << QByteArray("[A]\nk=Датчик\n") << "A" << "k" << "Датчик";
    QTest::newRow("key of another section") << QByteArray("[A]\nk=1\n[B]\nj=2\n") << "B" << "k" << "dflt";
    QTest::newRow("key before any section") << QByteArray("k=0\n[A]\nj=1\n") << "A" << "k" << "dflt";
    QTest::newRow("first of repeated keys") << QByteArray("[A]\nk=1\nK=2\n") << "A" << "k" << "1";
    QTest::newRow("first of repeated sections") << QByteArray("[A]\nk=1\n[a]\nk=2\n") << "A" << "k" << "1";
    QTest::newRow("equals sign inside value") << QByteArray("[A]\nk=a=b\n") << "A" << "k" << "a=b";
    QTest::newRow("quotes kept") << QByteArray("[A]\nk=\" x \"\n") << "A" << "k" << "\" x \"";
    QTest::newRow("empty value is not the default") << QByteArray("[A]\nk=\n") << "A" << "k" << "";
    QTest::newRow("comment line ignored") << QByteArray("[A]\n;k=1\nk=2\n") << "A" << "k" << "2";
    QTest::newRow("line without equals ignored") << QByteArray("[A]\nk\nk=2\n") << "A" << "k" << "2";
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
    QTest::newRow("decimal") << QByteArray("9600") << 9600;
    QTest::newRow("decimal with blanks") << QByteArray("  19200 ") << 19200;
    QTest::newRow("negative") << QByteArray("-5") << -5;
    QTest::newRow("hex 0x") << QByteArray("0x4B00") << 19200;
    QTest::newRow("hex 0X lower digits") << QByteArray("0X4b00") << 19200;
    QTest::newRow("hex dollar") << QByteArray("$4B00") << 19200;
    QTest::newRow("largest") << QByteArray("0x7FFFFFFF") << 2147483647;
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
    QCOMPARE(IniFile(m_path).readInteger(QStringLiteral("gsmset"), QStringLiteral("speed"), -7), expected);
}

void IniTest::writeKeepsEveryOtherByte_data()
{
    QTest::addColumn<QByteArray>("before"); // "<none>" for a missing file
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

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

    QTest::newRow("replace value, keep key spelling and spacing")
        << rich << "gsmset" << "SPEED" << "19200"
        << QByteArray(rich).replace("Speed = 9600   \r\n", "Speed = 19200\r\n");
    QTest::newRow("new key after the section's last line, before the blank line")
        << rich << "GSMSET" << "TypeConnect" << "line"
        << QByteArray(rich).replace("Phone=\r\n", "Phone=\r\nTypeConnect=line\r\n");
    QTest::newRow("new section appended after a blank line")
        << rich << "SENSORS" << "SensorAlarm1" << "Замыкание"
        << rich + "\r\n[SENSORS]\r\nSensorAlarm1=Замыкание\r\n";
    QTest::newRow("missing file created") << QByteArray("<none>") << "GSMSET" << "Phone" << "123"
                                          << QByteArray("[GSMSET]\r\nPhone=123\r\n");
    QTest::newRow("empty file") << QByteArray() << "GSMSET" << "Phone" << ""
                                << QByteArray("[GSMSET]\r\nPhone=\r\n");
    QTest::newRow("LF-only file stays LF") << QByteArray("[A]\nk=1\n") << "A" << "j" << "2"
                                           << QByteArray("[A]\nk=1\nj=2\n");
    QTest::newRow("unterminated last line gets an ending")
        << QByteArray("[A]\r\nk=1") << "A" << "j" << "2" << QByteArray("[A]\r\nk=1\r\nj=2\r\n");
    QTest::newRow("unterminated last line, new section")
        << QByteArray("[A]\r\nk=1") << "B" << "j" << "2" << QByteArray("[A]\r\nk=1\r\n\r\n[B]\r\nj=2\r\n");
    QTest::newRow("replace in unterminated last line")
        << QByteArray("[A]\r\nk=1") << "A" << "k" << "22" << QByteArray("[A]\r\nk=22");
    QTest::newRow("only the first of repeated keys changes")
        << QByteArray("[A]\nk=1\nk=2\n") << "A" << "k" << "3" << QByteArray("[A]\nk=3\nk=2\n");
    QTest::newRow("same key in another section untouched")
        << QByteArray("[B]\nk=1\n[A]\nk=1\n") << "A" << "k" << "2" << QByteArray("[B]\nk=1\n[A]\nk=2\n");
    QTest::newRow("empty section gets the key under its header")
        << QByteArray("[A]\r\n\r\n[B]\r\nx=1\r\n") << "A" << "k" << "v"
        << QByteArray("[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\n");
    QTest::newRow("byte order mark and foreign bytes kept")
        << QByteArray("\xEF\xBB\xBF[A]\r\nname=\xC4\xE0\xF2\xF7\xE8\xEA\r\nk=1\r\n") << "A" << "k" << "2"
        << QByteArray("\xEF\xBB\xBF[A]\r\nname=\xC4\xE0\xF2\xF7\xE8\xEA\r\nk=2\r\n");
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
    QCOMPARE(ini.readString(section, key, QStringLiteral("dflt")), value);
}

void IniTest::severalKeysInOneWriteEqualOneByOne()
{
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
    QCOMPARE(fileBytes(all), fileBytes(one));
    QCOMPARE(IniFile(all).readString("GSMSET", "NumbCom", ""), QStringLiteral("COM3"));
}

void IniTest::notCachedHandEditCountsAtNextCall()
{
    const IniFile ini(m_path);
    ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("1"));
    QCOMPARE(ini.readString(QStringLiteral("GSMSET"), QStringLiteral("DTR"), QStringLiteral("0")), QStringLiteral("0"));

    putFile(m_path, fileBytes(m_path) + "DTR=1\r\n"); // edited by hand while the program runs
    QCOMPARE(ini.readString(QStringLiteral("GSMSET"), QStringLiteral("DTR"), QStringLiteral("0")), QStringLiteral("1"));

    ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("2"));
    QCOMPARE(fileBytes(m_path), QByteArray("[GSMSET]\r\nPhone=2\r\nDTR=1\r\n")); // the hand edit survives
}

void IniTest::valueCannotStartANewLine_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("storedLine");
    QTest::newRow("CR LF") << QStringLiteral("123\r\nDTR=1") << QByteArray("Phone=123  DTR=1");
    QTest::newRow("LF") << QStringLiteral("123\nDTR=1") << QByteArray("Phone=123 DTR=1");
    QTest::newRow("CR") << QStringLiteral("123\rDTR=1") << QByteArray("Phone=123 DTR=1");
    QTest::newRow("section header") << QStringLiteral("1\n[GSMSET]\nDTR=1") << QByteArray("Phone=1 [GSMSET] DTR=1");
    QTest::newRow("other control characters") << QStringLiteral("1\t2\x0B" "3\x0C" "4")
                                              << QByteArray("Phone=1 2 3 4");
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

    QCOMPARE(fileBytes(m_path), "[GSMSET]\r\nRTS=0\r\n" + storedLine + "\r\n");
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
    QCOMPARE(ini.readString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QString()), QStringLiteral("89001234567"));
    // A value without blanks keeps the line's blanks after "=", as for any key.
    ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("2"));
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
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    try {
        IniFile(path).writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("1"));
        QFAIL("no error raised");
    } catch (const EIniWriteError &e) {
        QCOMPARE(e.message(), QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(path));
    }
    // Nothing left behind: no temporary file, the directory untouched.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    if (makeDirectory) {
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QDir(path).removeRecursively());
    }
}

void IniTest::readOnlyFileRefusedForUser()
{
    if (runningAsRoot())
        QSKIP("root writes read-only files; refusals for root are covered by refusedWriteRaisesWithPath");
    putFile(m_path, "[GSMSET]\r\nPhone=1\r\n");
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner));
    // The folder stays writable: the atomic replace must not bypass the file's protection.
    QVERIFY_THROWS_EXCEPTION(EIniWriteError,
                             IniFile(m_path).writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("2")));
    QCOMPARE(fileBytes(m_path), QByteArray("[GSMSET]\r\nPhone=1\r\n"));
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void IniTest::unreadableFileIsNotClobbered()
{
    if (runningAsRoot())
        QSKIP("root reads files without read permission");
    const QByteArray content = "[GSMSET]\r\nNumbCom=COM4\r\n[PARAMS]\r\nAPN_LOGIN=qzv\r\n";
    putFile(m_path, content);
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::WriteOwner));
    const IniFile ini(m_path);
    QCOMPARE(ini.readString(QStringLiteral("GSMSET"), QStringLiteral("NumbCom"), QStringLiteral("COM0")),
             QStringLiteral("COM0"));
    // Writing one key must not replace a file it could not read with that key alone.
    QVERIFY_THROWS_EXCEPTION(EIniWriteError,
                             ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QStringLiteral("1")));
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(fileBytes(m_path), content);
}

void IniTest::writeIsAtomicAndKeepsPermissions()
{
    putFile(m_path, "[GSMSET]\r\nPhone=1\r\n");
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(m_path, perms));

    const IniFile ini(m_path);
    for (int i = 0; i < 5; ++i)
        ini.writeString(QStringLiteral("GSMSET"), QStringLiteral("Phone"), QString::number(i));

    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("OLMARConfig.ini")});
    QCOMPARE(fileBytes(m_path), QByteArray("[GSMSET]\r\nPhone=4\r\n"));
    QCOMPARE(QFile::permissions(m_path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), perms);
}

QTEST_GUILESS_MAIN(IniTest)
#include "ini_test.moc"
