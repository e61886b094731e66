/*
 * Splits an answer into LF-ended lines, finds every caption or key each line contains, and takes
 * the text after the line's TAB as the value. Phone entries also get a dash after a leading 8.
 * parseLines is the shared loop; the two public parsers differ only in their name table and in how
 * a phone line's value is cut.
 */
#include "core/device/AnswerParsing.h"

#include "core/device/SettingsKeys.h"

namespace olmar {

namespace {

constexpr int FirstPhoneIndex = 10;
constexpr int LastPhoneIndex = 12;

bool isPhoneIndex(int index)
{
    return index >= FirstPhoneIndex && index <= LastPhoneIndex;
}

// Tests every line against the names in order and collects one assignment per match.
template <typename ValueOf>
QList<Assignment> parseLines(const QString &answer, const QStringList &names, ValueOf valueOf)
{
    QList<Assignment> out;
    // Matching is by substring and does not stop at the first hit, so a line that contains two
    // names gives two assignments, in index order.
    for (const QString &line : splitAnswerLines(answer)) {
        for (int i = 0; i < names.size(); ++i) {
            if (line.contains(names.at(i), Qt::CaseInsensitive))
                out.append({i, valueOf(i, line)});
        }
    }
    return out;
}

} // namespace

QStringList splitAnswerLines(const QString &answer)
{
    QStringList lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = answer.indexOf(QLatin1Char('\n'), start);
        if (lf < 0)
            break;
        // The length includes the LF. For "a\r\nb" the loop yields only "a\r\n"; the trailing "b"
        // has no LF and is dropped.
        lines.append(answer.mid(start, lf - start + 1));
        start = lf + 1;
    }
    return lines;
}

QString lineValue(const QString &line)
{
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    const qsizetype from = tab < 0 ? 0 : tab + 1;
    qsizetype end = line.indexOf(QLatin1Char('\r'), from);
    if (end < 0) {
        end = line.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = line.size();
    }
    return line.mid(from, end - from);
}

bool isBlankText(const QString &text)
{
    for (const QChar ch : text) {
        // Every code unit up to and including the space counts as blank, so an empty text is blank
        // too.
        if (ch.unicode() > u' ')
            return false;
    }
    return true;
}

QString withPhoneDash(const QString &value)
{
    // isBlankText is tested first, which keeps at(0) from being reached on an empty value.
    if (isBlankText(value) || value.at(0) != QLatin1Char('8'))
        return value;
    return value.left(1) + QLatin1Char('-') + value.mid(1);
}

QList<Assignment> parseHeader(const QString &answer)
{
    return parseLines(answer, SettingCaptions, [](int c, const QString &line) {
        if (!isPhoneIndex(c))
            return lineValue(line);
        // For "A\tB\tC\r\n", dropping the first TAB leaves "AB\tC\r\n", whose value is "C".
        QString rest = line;
        const qsizetype tab = rest.indexOf(QLatin1Char('\t'));
        if (tab >= 0)
            rest.remove(tab, 1);
        return withPhoneDash(lineValue(rest));
    });
}

QList<Assignment> parseGroupInfo(const QString &answer)
{
    return parseLines(answer, DeviceKeys, [](int i, const QString &line) {
        const QString value = lineValue(line);
        return isPhoneIndex(i) ? withPhoneDash(value) : value;
    });
}

} // namespace olmar
