// Taking apart the unit's long answers: lines, values, the phone dash, and which captions
// and keys a line sets, in answer order. No widgets.

#include "core/device/AnswerParsing.h"

#include <QRandomGenerator>
#include <QTest>

using namespace olmar;

using Assignments = QList<Assignment>;
// Lets a list of Assignment be a QFETCH column. The rows build each Assignment from an index and a
// value in braces.
Q_DECLARE_METATYPE(Assignments)

namespace {
// Each byte becomes the character with the same code, so all 256 byte values can appear in a test
// answer as single characters.
QString latin1(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}
} // namespace

class ParsingTest : public QObject {
    Q_OBJECT
private slots:
    void splitsIntoLfEndedLines_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("lines");
        // Lines end at LF and keep their line ending. Any text after the last LF is dropped, so an
        // answer with no LF gives no lines.
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("no LF") << QStringLiteral("APN\tx\r") << QStringList{};
        QTest::newRow("tail after last LF dropped")
            << QStringLiteral("a\r\nb\r\nAPN\tx") << QStringList{QStringLiteral("a\r\n"), QStringLiteral("b\r\n")};
        QTest::newRow("bare LFs") << QStringLiteral("\n\nx\n")
                                  << QStringList{QStringLiteral("\n"), QStringLiteral("\n"), QStringLiteral("x\n")};
    }
    void splitsIntoLfEndedLines()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, lines);
        QCOMPARE(splitAnswerLines(answer), lines);
    }

    void valueOfALine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("value");
        // The value is the text after the first TAB, up to the first CR or the end of the line; LF
        // is never part of it. With no TAB the value starts at the beginning of the line, and
        // blanks are kept.
        QTest::newRow("after TAB up to CR") << QStringLiteral("APN\tinternet.mts.ru\r\n") << QStringLiteral("internet.mts.ru");
        QTest::newRow("only the first TAB counts") << QStringLiteral("a\t\tb\tc\r\n") << QStringLiteral("\tb\tc");
        QTest::newRow("no TAB: from the start") << QStringLiteral("OLMAR7\r\n") << QStringLiteral("OLMAR7");
        QTest::newRow("empty value") << QStringLiteral("GSMlen\t\r\n") << QString();
        QTest::newRow("stops at the first CR") << QStringLiteral("a\tb\rc\r\n") << QStringLiteral("b");
        QTest::newRow("LF without CR is no part of it") << QStringLiteral("a\tb\n") << QStringLiteral("b");
        QTest::newRow("blanks kept") << QStringLiteral("a\t 1 2 \r\n") << QStringLiteral(" 1 2 ");
    }
    void valueOfALine()
    {
        QFETCH(QString, line);
        QFETCH(QString, value);
        QCOMPARE(lineValue(line), value);
    }

    void phoneDash_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // A value starting with 8 gets a dash after that 8, even when the 8 is all there is, e.g.
        // "89031112233" becomes "8-9031112233". Values starting with + or 7, empty values and
        // blanks are left unchanged.
        QTest::newRow("eleven digits from 8") << QStringLiteral("89031112233") << QStringLiteral("8-9031112233");
        QTest::newRow("plus kept") << QStringLiteral("+79031112233") << QStringLiteral("+79031112233");
        QTest::newRow("seven kept") << QStringLiteral("79031112233") << QStringLiteral("79031112233");
        QTest::newRow("8 alone") << QStringLiteral("8") << QStringLiteral("8-");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("   ");
    }
    void phoneDash()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(withPhoneDash(value), shown);
    }

    void header_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<Assignments>("expected");
        // parseHeader finds known captions regardless of letter case and returns (index, value)
        // pairs.
        QTest::newRow("plain line") << QStringLiteral("GSM window start\t08:00:00\r\n") << Assignments{{6, "08:00:00"}};
        QTest::newRow("caption in other letter case") << QStringLiteral("gsm WINDOW start\t08:00:00\r\n")
                                                       << Assignments{{6, "08:00:00"}};
        // Phone lines carry two TABs. One is removed first, the value is then read after the
        // remaining TAB, and the dash rule is applied, so Mobile 1 to 3 give indices 10 to 12.
        QTest::newRow("phone line with two TABs") << QStringLiteral("Mobile 2\t\t89031112233\r\n")
                                                  << Assignments{{11, "8-9031112233"}};
        QTest::newRow("phone with plus") << QStringLiteral("Mobile 1\t\t+79161234567\r\n")
                                         << Assignments{{10, "+79161234567"}};
        QTest::newRow("empty phone") << QStringLiteral("Mobile 3\t\t\r\n") << Assignments{{12, ""}};
        // With its only TAB taken away the line has none left: the value runs from the start.
        QTest::newRow("phone line with one TAB") << QStringLiteral("Mobile 3\t89265554433\r\n")
                                                 << Assignments{{12, "Mobile 389265554433"}};
        // A caption found inside the value counts too: "apn" in the value adds a second pair with
        // index 14 after the line's own.
        QTest::newRow("value holding another caption")
            << QStringLiteral("Device name\tmy apn box\r\n") << Assignments{{0, "my apn box"}, {14, "my apn box"}};
        QTest::newRow("identity and counter")
            << QStringLiteral("Device number\t1234567\r\nSW version\t2.15\r\nMobile numbers counter\t0\r\n")
            << Assignments{{15, "1234567"}, {16, "2.15"}, {17, "0"}};
        // Pairs come out in the order the lines arrive, not sorted by index.
        QTest::newRow("answer order kept")
            << QStringLiteral("Mobile numbers counter\t0\r\nMobile 1\t\t89161234567\r\n")
            << Assignments{{17, "0"}, {10, "8-9161234567"}};
        QTest::newRow("unknown lines ignored")
            << QStringLiteral("Sensor06: state normal\r\nOK\r\n") << Assignments{};
        QTest::newRow("unended line ignored") << QStringLiteral("APN\tinternet") << Assignments{};
    }
    void header()
    {
        QFETCH(QString, answer);
        QFETCH(Assignments, expected);
        QCOMPARE(parseHeader(answer), expected);
    }

    void groupInfo_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<Assignments>("expected");
        // Mobile keys get the dash rule, but there is no two-TAB handling here, so a second TAB
        // stays in the value.
        QTest::newRow("phone gets the dash") << QStringLiteral("mobile1\t89161234567\r\n")
                                             << Assignments{{10, "8-9161234567"}};
        QTest::newRow("phone TAB not special") << QStringLiteral("mobile2\t\t89161234567\r\n")
                                               << Assignments{{11, "\t89161234567"}};
        // As in the header, a key found inside the value adds its own pair, here with index 14.
        QTest::newRow("value holding another key")
            << QStringLiteral("DEVNAME\tUpdate box\r\n") << Assignments{{13, "Update box"}, {14, "Update box"}};
        // Keys that differ only in their number go to unrelated indices, so each must be matched
        // in full.
        QTest::newRow("archive keys kept apart")
            << QStringLiteral("ReadArchive4\t01.02.2020 10:00:00\r\nReadArchive2\t03.04.2021 05:06:07\r\n")
            << Assignments{{17, "01.02.2020 10:00:00"}, {33, "03.04.2021 05:06:07"}};
        // No number check is made; "abc" is passed on as it stands.
        QTest::newRow("numbers left as text") << QStringLiteral("register\tabc\r\n") << Assignments{{18, "abc"}};
        // An empty value still yields a pair.
        QTest::newRow("corrector keys")
            << QStringLiteral("NAME_CORRECTOR3\t\r\nSN_CORRECTOR1\t42\r\nVER_CORRECTOR2\t1.05\r\n")
            << Assignments{{38, ""}, {39, "42"}, {43, "1.05"}};
        // The end marker matches no key, and the tail without an LF is dropped.
        QTest::newRow("end marker and tail") << QStringLiteral("[END GROUP_INFO]\r\nsample\t10") << Assignments{};
    }
    void groupInfo()
    {
        QFETCH(QString, answer);
        QFETCH(Assignments, expected);
        QCOMPARE(parseGroupInfo(answer), expected);
    }

    // Whatever arrives on the line, the parsers stay within their tables and no value takes
    // a line end with it.
    void anyBytesAreSafe()
    {
        // Fixed extremes: an empty answer, 200000 TABs with no LF, an APN line with 100000
        // characters on each side of the caption, stray CRs and LFs, and NUL bytes inside a phone
        // line.
        QList<QString> answers{
            QString(),
            QString(200000, QLatin1Char('\t')),
            latin1(QByteArray(100000, 'A')) + QStringLiteral("PN\t") + latin1(QByteArray(100000, 'x')) + "\r\n",
            QStringLiteral("\r\r\r\n\t\t\t\n\n\tAPN\n\r"),
            latin1(QByteArray("Mobile 1\0\t\0\t8\0\r\n", 17)),
        };
        // A fixed seed makes the 50 random answers the same on every run, so any failure can be
        // repeated.
        QRandomGenerator random(20261208);
        for (int round = 0; round < 50; ++round) {
            QByteArray bytes(int(random.bounded(2000)), Qt::Uninitialized);
            for (char &b : bytes) {
                // Mostly line structure and caption letters, so that lines do match.
                const quint32 pick = random.bounded(8);
                // TAB, CR, LF and an arbitrary byte each have a one-in-eight chance; otherwise the
                // byte is one of the 22 letters of the caption string, and bounded(22) never
                // reaches its closing NUL.
                b = pick == 0 ? '\t' : pick == 1 ? '\r' : pick == 2 ? '\n' : pick == 3 ? char(random.bounded(256))
                                                                                      : "APNMobile 1DEVNAMEdate"[random.bounded(22)];
            }
            answers << latin1(bytes);
        }
        for (const QString &answer : answers) {
            for (const Assignments &list : {parseHeader(answer), parseGroupInfo(answer)}) {
                for (const Assignment &a : list) {
                    // Every index must fall in 0 to 44, and no value may carry a CR or LF.
                    QVERIFY(a.index >= 0 && a.index < 45);
                    QVERIFY(!a.value.contains(QLatin1Char('\r')));
                    QVERIFY(!a.value.contains(QLatin1Char('\n')));
                }
            }
        }
        // Even with 100000 characters ahead of its caption, that line still yields exactly one
        // pair.
        QCOMPARE(parseHeader(answers.at(2)).size(), 1); // the huge APN line still counts
    }
};

QTEST_GUILESS_MAIN(ParsingTest)
#include "parsing_test.moc"
