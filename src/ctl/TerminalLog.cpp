/*
 * Shows the program's output on standard error: it follows a LogLines through its linesChanged
 * signal and prints each line added after follow(), and it prints the program's own notes and
 * errors with "olmar7ctl: " and the unit's name in front. Colour is used only when standard error
 * is a terminal and NO_COLOR is unset.
 */
#include "ctl/TerminalLog.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace olmar::ctl {

namespace {
const char *colourCode(TColor color)
{
    switch (color) {
    case clRed:
        return "\033[31m";
    case clBlue:
        return "\033[34m";
    case clGreen:
        return "\033[32m";
    default:
        return nullptr;
    }
}
} // namespace

TerminalLog::TerminalLog(bool quiet, QString unit)
    : quiet_(quiet), colour_(::isatty(STDERR_FILENO) == 1 && !std::getenv("NO_COLOR")), unit_(std::move(unit))
{
}

void TerminalLog::follow(LogLines &lines)
{
    lines_ = &lines;
    // Lines already in the log when following begins are counted as printed, so only later lines
    // reach the terminal.
    printed_ = lines.lineCount();
    connect(&lines, &LogLines::linesChanged, this, &TerminalLog::linesChanged);
}

void TerminalLog::linesChanged(int count)
{
    for (; printed_ < count; ++printed_) {
        const TColor color = lines_->lineColor(printed_);
        if (!quiet_ || color == clRed)
            print(lines_->lineText(printed_), color);
    }
    printed_ = count;
}

void TerminalLog::note(const QString &text)
{
    if (!quiet_)
        print(QStringLiteral("olmar7ctl: ") + (unit_.isEmpty() ? QString() : unit_ + QStringLiteral(": ")) + text,
              clWindowText);
}

void TerminalLog::error(const QString &text)
{
    print(QStringLiteral("olmar7ctl: ") + (unit_.isEmpty() ? QString() : unit_ + QStringLiteral(": ")) + text,
          clRed);
}

void TerminalLog::print(const QString &text, TColor color)
{
    const QByteArray bytes = text.toUtf8();
    // Colours other than red, blue and green get no code and print plain, without the reset
    // sequence.
    const char *code = colour_ ? colourCode(color) : nullptr;
    if (code)
        std::fprintf(stderr, "%s%s\033[0m\n", code, bytes.constData());
    else
        std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

} // namespace olmar::ctl
