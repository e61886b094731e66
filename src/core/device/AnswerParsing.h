#pragma once
// Taking apart the unit's long answers without touching any widget: the "header" answer of
// the settings read and the "group_info" answer of the full read. Each parser turns the answer
// into a list of assignments (which caption or key, and its value) in answer order, so that
// applying them to the window is a thin loop and the rules can be tested on plain text.

#include <QList>
#include <QString>
#include <QStringList>

namespace olmar {

// One matched caption or key of an answer line and the value it carries.
struct Assignment {
    int index = -1; // entry of SettingCaptions (header) or DeviceKeys (group_info)
    QString value;
    bool operator==(const Assignment &other) const = default;
};

// The answer's lines, each up to and including its LF; text after the last LF is dropped.
QStringList splitAnswerLines(const QString &answer);

// The value a line carries: the text after its first TAB up to, not including, the first CR
// after it. A line without a TAB gives its text from the start up to the CR. A line without
// any CR ends at its LF, so the line end never becomes part of a value.
QString lineValue(const QString &line);

// A text that is empty or holds only blanks and control characters.
bool isBlankText(const QString &text);

// Phone numbers of the unit start with "8": a dash goes after that first digit, so
// 89001234567 is shown as 8-9001234567. Blank values and other numbers ("+7...") are kept.
QString withPhoneDash(const QString &value);

// The "header" answer: every line is tested against the 18 captions in index order, without
// regard to letter case, and every caption it contains gives one assignment. The phone lines
// (captions 10 to 12) carry two TABs: their first TAB is dropped before the value is taken,
// and the value gets the dash after a leading "8".
QList<Assignment> parseHeader(const QString &answer);

// The "group_info" answer: every line is tested against the 45 device keys in index order,
// without regard to letter case, and every key it contains gives one assignment. The phone
// keys (10 to 12) get the dash after a leading "8".
QList<Assignment> parseGroupInfo(const QString &answer);

} // namespace olmar
