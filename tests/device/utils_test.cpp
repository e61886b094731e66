// Value checks and text helpers: tables of texts with the value or the exact message.

#include "core/values/ValueChecks.h"

#include <QtTest>

using namespace olmar;

// Data-driven QtTest class: for each pair, the X_data slot fills a table and QtTest runs the
// matching slot once per row, with QFETCH reading that row's columns.
class UtilsTest : public QObject {
    Q_OBJECT

private slots:
    void dateAccepted_data();
    void dateAccepted();
    void dateRefused_data();
    void dateRefused();
    void timeAccepted_data();
    void timeAccepted();
    void timeRefused_data();
    void timeRefused();
    void fracAccepted_data();
    void fracAccepted();
    void fracRefused_data();
    void fracRefused();
    void tryFormsKeepOutValueOnFailure();
    void strictInteger_data();
    void strictInteger();
    void binStrRoundTrip();
    void binStr_data();
    void binStr();
    void binStrToInt_data();
    void binStrToInt();
    void lineIndexOf_data();
    void lineIndexOf();
};

// Accepted dates, day first. Empty text and the fully blank mask "  .  .  " both read as
// 30.12.1899, which the row names call the zero date. Short years go into the 2000s, so "99" gives
// 2099 and "5" gives 2005.
void UtilsTest::dateAccepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    // QString() is a null string, so this row also covers null input, not only empty input.
    QTest::newRow("empty is zero date") << QString() << QDate(1899, 12, 30);
    QTest::newRow("blank mask is zero date") << QStringLiteral("  .  .  ") << QDate(1899, 12, 30);
    QTest::newRow("leap day") << QStringLiteral("29.02.2020") << QDate(2020, 2, 29);
    QTest::newRow("day first") << QStringLiteral("01.12.2023") << QDate(2023, 12, 1);
    QTest::newRow("one-digit fields") << QStringLiteral("1.2.2024") << QDate(2024, 2, 1);
    QTest::newRow("two-digit year is 20yy") << QStringLiteral("31.12.99") << QDate(2099, 12, 31);
    QTest::newRow("one-digit year is 200y") << QStringLiteral("01.01.5") << QDate(2005, 1, 1);
    QTest::newRow("blanks around fields") << QStringLiteral(" 1. 2.2024 ") << QDate(2024, 2, 1);
}

// Each accepted row goes through both forms: the throwing StrToDateChecked and the bool-returning
// TryStrToDateChecked. The two must give the same date.
void UtilsTest::dateAccepted()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QCOMPARE(StrToDateChecked(text), expected);
    // out starts as a null QDate, which differs from every expected value. The compare below
    // therefore shows that the Try form really wrote it.
    QDate out;
    QVERIFY(TryStrToDateChecked(text, out));
    QCOMPARE(out, expected);
}

// Refused dates: impossible calendar days, year 0000, a year that is not one, two or four digits,
// a missing year, other separators or order, a partly blank mask, blanks inside a number, a sign,
// and a trailing time.
void UtilsTest::dateRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("31 February") << QStringLiteral("31.02.2020");
    QTest::newRow("29 February, no leap year") << QStringLiteral("29.02.2021");
    QTest::newRow("month 13") << QStringLiteral("01.13.2020");
    QTest::newRow("day 0") << QStringLiteral("00.01.2020");
    QTest::newRow("year 0000") << QStringLiteral("01.01.0000");
    QTest::newRow("three-digit year") << QStringLiteral("01.01.202");
    QTest::newRow("no year") << QStringLiteral("01.02");
    QTest::newRow("other separator") << QStringLiteral("01/02/2020");
    QTest::newRow("year first") << QStringLiteral("2020.02.01");
    // Only a fully blank mask is read as the zero date. As soon as one field holds digits, the
    // other blank fields make the text invalid.
    QTest::newRow("partly blank mask") << QStringLiteral("12.  .  ");
    QTest::newRow("blank inside a number") << QStringLiteral("1 2.02.2020");
    QTest::newRow("sign") << QStringLiteral("+1.02.2020");
    QTest::newRow("quote doubled in message") << QStringLiteral("1'2.02.2020");
    QTest::newRow("date with time") << QStringLiteral("01.02.2020 10:00");
}

void UtilsTest::dateRefused()
{
    QFETCH(QString, text);
    // The expected message is the fixed prefix followed by the untrimmed text in single quotes,
    // with each quote inside doubled. For example, "1'2.02.2020" is shown as '1''2.02.2020'.
    const QString expected = QStringLiteral("Неправильная дата: ") + QLatin1Char('\'')
        + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    try {
        StrToDateChecked(text);
        QFAIL("no error raised");
    } catch (const EConvertError &e) {
        QCOMPARE(e.message(), expected);
        // what() must carry the same text as message(), encoded as UTF-8. This row therefore
        // checks the standard exception interface as well as the class's own accessor.
        QCOMPARE(QString::fromUtf8(e.what()), expected);
    }
}

// Accepted times: empty text is midnight, seconds may be left out, fields may have one digit, and
// blanks around fields are dropped.
void UtilsTest::timeAccepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("expected");
    QTest::newRow("empty is midnight") << QString() << QTime(0, 0);
    QTest::newRow("last second of day") << QStringLiteral("23:59:59") << QTime(23, 59, 59);
    QTest::newRow("no seconds") << QStringLiteral("12:30") << QTime(12, 30);
    QTest::newRow("one-digit fields") << QStringLiteral("7:5:3") << QTime(7, 5, 3);
    QTest::newRow("blanks around fields") << QStringLiteral(" 7: 05:00 ") << QTime(7, 5);
}

void UtilsTest::timeAccepted()
{
    QFETCH(QString, text);
    QFETCH(QTime, expected);
    QCOMPARE(StrToTimeChecked(text), expected);
    QTime out;
    QVERIFY(TryStrToTimeChecked(text, out));
    QCOMPARE(out, expected);
}

// Unlike dates, the blank time mask is refused rather than read as midnight. Hour 24, minute 61
// and second 60 are out of range. The text must have two or three colon-separated fields, each of
// at most two digits, with no fraction and no suffix.
void UtilsTest::timeRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank mask") << QStringLiteral("  :  :  ") << QStringLiteral("Неправильное время: '  :  :  '");
    QTest::newRow("hour 24") << QStringLiteral("24:00:00") << QStringLiteral("Неправильное время: '24:00:00'");
    QTest::newRow("minute 61") << QStringLiteral("12:61") << QStringLiteral("Неправильное время: '12:61'");
    QTest::newRow("second 60") << QStringLiteral("12:00:60") << QStringLiteral("Неправильное время: '12:00:60'");
    QTest::newRow("hours only") << QStringLiteral("12") << QStringLiteral("Неправильное время: '12'");
    QTest::newRow("four fields") << QStringLiteral("1:2:3:4") << QStringLiteral("Неправильное время: '1:2:3:4'");
    QTest::newRow("fraction of second") << QStringLiteral("12:00:00.5") << QStringLiteral("Неправильное время: '12:00:00.5'");
    QTest::newRow("afternoon suffix") << QStringLiteral("1:00 PM") << QStringLiteral("Неправильное время: '1:00 PM'");
    QTest::newRow("three-digit minute") << QStringLiteral("1:005") << QStringLiteral("Неправильное время: '1:005'");
    QTest::newRow("quote doubled") << QStringLiteral("1'2:00") << QStringLiteral("Неправильное время: '1''2:00'");
}

void UtilsTest::timeRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Only message() is compared here. The what() text is covered by the date rows.
    try {
        StrToTimeChecked(text);
        QFAIL("no error raised");
    } catch (const EConvertError &e) {
        QCOMPARE(e.message(), message);
    }
}

// Fractions accept a comma or a point as the decimal separator and trim surrounding blanks. Empty
// text, blanks only and a lone separator all read as 0.
void UtilsTest::fracAccepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("comma with blanks") << QStringLiteral("  3,5 ") << 3.5;
    QTest::newRow("point") << QStringLiteral("3.5") << 3.5;
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("blanks only") << QStringLiteral("   ") << 0.0;
    QTest::newRow("comma alone") << QStringLiteral(",") << 0.0;
    QTest::newRow("point alone") << QStringLiteral(" . ") << 0.0;
    QTest::newRow("exponent") << QStringLiteral("1e3") << 1000.0;
    // "-2,5E-1" reads as -2.5 × 10^-1 = -0.25, so a comma is accepted together with a signed
    // exponent.
    QTest::newRow("negative exponent, comma") << QStringLiteral("-2,5E-1") << -0.25;
    QTest::newRow("no integer part") << QStringLiteral(",25") << 0.25;
    QTest::newRow("no fraction digits") << QStringLiteral("7.") << 7.0;
    QTest::newRow("plus sign") << QStringLiteral("+11,6") << 11.6;
    // Underflow is accepted and yields 0, while the overflow row in the refused table raises an
    // error.
    QTest::newRow("underflow reads as 0") << QStringLiteral("1e-400") << 0.0;
}

void UtilsTest::fracAccepted()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(StrToFracChecked(text), expected);
    // out starts at -1, which no row expects. This proves the Try form wrote the value, including
    // for the rows whose result is 0.
    double out = -1;
    QVERIFY(TryStrToFracChecked(text, out));
    QCOMPARE(out, expected);
}

// The message shows the text trimmed and with every comma turned into a point. For example, " 3,5V
// " becomes '3.5V' and "1,000.5" becomes '1.000.5'. Quotes are still doubled.
void UtilsTest::fracRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("unit suffix, comma shown as point")
        << QStringLiteral(" 3,5V ") << QStringLiteral("Неправильное дробное: '3.5V'");
    QTest::newRow("point unit suffix") << QStringLiteral("3.5V") << QStringLiteral("Неправильное дробное: '3.5V'");
    QTest::newRow("two separators") << QStringLiteral("1,000.5") << QStringLiteral("Неправильное дробное: '1.000.5'");
    QTest::newRow("sign only") << QStringLiteral("-") << QStringLiteral("Неправильное дробное: '-'");
    QTest::newRow("exponent without digits") << QStringLiteral("1e") << QStringLiteral("Неправильное дробное: '1e'");
    QTest::newRow("blank inside") << QStringLiteral("3 5") << QStringLiteral("Неправильное дробное: '3 5'");
    QTest::newRow("infinity word") << QStringLiteral("inf") << QStringLiteral("Неправильное дробное: 'inf'");
    QTest::newRow("not a number word") << QStringLiteral("nan") << QStringLiteral("Неправильное дробное: 'nan'");
    QTest::newRow("hexadecimal") << QStringLiteral("0x10") << QStringLiteral("Неправильное дробное: '0x10'");
    // 1e400 exceeds the double range, so it is refused. Compare this with 1e-400 in the accepted
    // table, which reads as 0.
    QTest::newRow("overflow") << QStringLiteral("1e400") << QStringLiteral("Неправильное дробное: '1e400'");
    QTest::newRow("quote doubled") << QStringLiteral("3'5") << QStringLiteral("Неправильное дробное: '3''5'");
}

void UtilsTest::fracRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        StrToFracChecked(text);
        QFAIL("no error raised");
    } catch (const EConvertError &e) {
        QCOMPARE(e.message(), message);
    }
}

// All four Try forms must leave the output argument untouched when they return false. Each
// variable starts at a value that no conversion here would produce, and is compared again
// afterwards.
void UtilsTest::tryFormsKeepOutValueOnFailure()
{
    QDate date(2001, 2, 3);
    QVERIFY(!TryStrToDateChecked(QStringLiteral("31.02.2020"), date));
    QCOMPARE(date, QDate(2001, 2, 3));

    QTime time(4, 5, 6);
    QVERIFY(!TryStrToTimeChecked(QStringLiteral("24:00:00"), time));
    QCOMPARE(time, QTime(4, 5, 6));

    double frac = 7.25;
    QVERIFY(!TryStrToFracChecked(QStringLiteral("3.5V"), frac));
    QCOMPARE(frac, 7.25);

    qint32 whole = 42;
    QVERIFY(!TryStrToIntStrict(QStringLiteral("abc"), whole));
    QCOMPARE(whole, 42);
}

// Strict integers accept only an optional sign followed by digits that fit qint32. Any blank,
// letter, separator or prefix is refused, and so is empty text.
void UtilsTest::strictInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("expected");
    QTest::newRow("digit") << QStringLiteral("5") << true << 5;
    QTest::newRow("negative") << QStringLiteral("-1") << true << -1;
    QTest::newRow("plus sign") << QStringLiteral("+63") << true << 63;
    QTest::newRow("leading zeros") << QStringLiteral("007") << true << 7;
    QTest::newRow("largest") << QStringLiteral("2147483647") << true << 2147483647;
    // The smallest value is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // int. Negating that literal would not give an int constant.
    QTest::newRow("smallest") << QStringLiteral("-2147483648") << true << int(-2147483647 - 1);
    QTest::newRow("one above largest") << QStringLiteral("2147483648") << false << 0;
    QTest::newRow("one below smallest") << QStringLiteral("-2147483649") << false << 0;
    QTest::newRow("far too long") << QStringLiteral("99999999999999999999") << false << 0;
    QTest::newRow("letters") << QStringLiteral("abc") << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("sign only") << QStringLiteral("-") << false << 0;
    QTest::newRow("leading blank") << QStringLiteral(" 5") << false << 0;
    QTest::newRow("trailing blank") << QStringLiteral("5 ") << false << 0;
    QTest::newRow("trailing letters") << QStringLiteral("12V") << false << 0;
    QTest::newRow("hexadecimal") << QStringLiteral("0x1F") << false << 0;
    QTest::newRow("fraction") << QStringLiteral("1.0") << false << 0;
    // The unit's "register" answer can hold a NUL: the message still shows the whole text.
    QTest::newRow("NUL inside") << QString::fromLatin1("1\0<b>2</b>", 10) << false << 0;
}

void UtilsTest::strictInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, expected);
    if (valid) {
        QCOMPARE(StrToIntChecked(text), expected);
        return;
    }
    try {
        StrToIntChecked(text);
        QFAIL("no error raised");
    } catch (const EConvertError &e) {
        // This message is the raw text in single quotes followed by a fixed English tail, with no
        // quote doubling. For the NUL row, the expected message holds all ten characters,
        // including those after the NUL.
        QCOMPARE(e.message(), QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"));
    }
}

// Every value from 0 to 63 is converted to six bits and back. Each string must be exactly six
// characters long and must decode to the same value.
void UtilsTest::binStrRoundTrip()
{
    for (int v = 0; v <= 63; ++v) {
        const QString bits = IntToBinStr(v, 6);
        QCOMPARE(bits.size(), 6);
        QCOMPARE(BinStrToInt(bits), v);
    }
}

// Bits are written most significant first, exactly width characters long.
void UtilsTest::binStr_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("bits");
    QTest::newRow("zero") << 0 << 6 << QStringLiteral("000000");
    QTest::newRow("five") << 5 << 6 << QStringLiteral("000101");
    QTest::newRow("bit 0 last") << 1 << 6 << QStringLiteral("000001");
    QTest::newRow("bit 5 first") << 32 << 6 << QStringLiteral("100000");
    // Bits above the width are dropped: 0x45 is 1000101 in binary, and its low six bits give
    // 000101.
    QTest::newRow("higher bits cut off") << 0x45 << 6 << QStringLiteral("000101");
    QTest::newRow("negative, full width") << -1 << 32 << QString(32, QLatin1Char('1'));
    // Positions above bit 31 come out as 0, not as copies of the sign. So -1 at width 34 gives two
    // zeros followed by 32 ones.
    QTest::newRow("wider than 32 bits") << -1 << 34 << QStringLiteral("00") + QString(32, QLatin1Char('1'));
    QTest::newRow("width 0") << 5 << 0 << QString();
}

void UtilsTest::binStr()
{
    QFETCH(int, value);
    QFETCH(int, width);
    QFETCH(QString, bits);
    QCOMPARE(IntToBinStr(value, width), bits);
}

// Reading goes left to right, most significant first. Each '1' is a one bit and any other
// character is a zero bit, so "1x1" reads as 101 = 5 and "1 " reads as 10 = 2.
void UtilsTest::binStrToInt_data()
{
    QTest::addColumn<QString>("bits");
    QTest::addColumn<int>("value");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("zeros only") << QStringLiteral("0000") << 0;
    QTest::newRow("leading zeros") << QStringLiteral("000101") << 5;
    QTest::newRow("other characters count as 0") << QStringLiteral("1x1") << 5;
    QTest::newRow("blank counts as 0") << QStringLiteral("1 ") << 2;
    QTest::newRow("32 ones") << QString(32, QLatin1Char('1')) << -1;
    // The result keeps only the low 32 bits. In "11" followed by 31 zeros, the leading 1 falls
    // off, leaving bit 31 set, which is 0x80000000 as an int.
    QTest::newRow("33 digits keep the low 32") << QStringLiteral("11") + QString(31, QLatin1Char('0')) << int(0x80000000u);
}

void UtilsTest::binStrToInt()
{
    QFETCH(QString, bits);
    QFETCH(int, value);
    QCOMPARE(BinStrToInt(bits), value);
}

// The list is text made of lines, each ended by CR LF. The result is the zero-based index of the
// first line that equals the given line exactly. If none does, the result is the number of
// complete lines, so a three-line list gives 3.
void UtilsTest::lineIndexOf_data()
{
    const QString three = QStringLiteral("Нет реакции\r\nПередать СМС\r\nПередать архив по GPRS\r\n");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << QStringLiteral("Нет реакции") << three << 0;
    QTest::newRow("last") << QStringLiteral("Передать архив по GPRS") << three << 2;
    // A line that is only a prefix of an entry does not match. The comparison is against whole
    // lines.
    QTest::newRow("absent") << QStringLiteral("Передать") << three << 3;
    QTest::newRow("empty line absent") << QString() << three << 3;
    // "9600" follows the last CR LF, so it is not a complete line. The list holds one entry, so
    // the absent line gives 1.
    QTest::newRow("text after last CR LF ignored")
        << QStringLiteral("9600") << QStringLiteral("19200\r\n9600") << 1;
    QTest::newRow("empty list") << QStringLiteral("x") << QString() << 0;
    QTest::newRow("empty line matches empty entry")
        << QString() << QStringLiteral("a\r\n\r\nb\r\n") << 1;
    // A lone LF stays part of the line, so "a\nb" is one entry. "a" is then first matched at index
    // 1.
    QTest::newRow("lone LF does not end a line")
        << QStringLiteral("a") << QStringLiteral("a\nb\r\na\r\n") << 1;
}

void UtilsTest::lineIndexOf()
{
    QFETCH(QString, line);
    QFETCH(QString, list);
    QFETCH(int, index);
    QCOMPARE(LineIndexOf(line, list), index);
}

// The tested functions need no application object, so the appless main is enough.
QTEST_APPLESS_MAIN(UtilsTest)
#include "utils_test.moc"
