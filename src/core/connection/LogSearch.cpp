#include "core/connection/LogSearch.h"

#include <algorithm>

namespace olmar {

LogSearch::LogSearch(const LogLines &lines, QObject *parent) : QObject(parent), lines_(lines)
{
    connect(&lines_, &LogLines::linesChanged, this, &LogSearch::linesChanged);
    searched_ = lines_.lineCount();
}

void LogSearch::setNeedle(const QString &needle)
{
    if (needle == needle_)
        return;
    const bool narrower = !needle_.isEmpty() && needle.contains(needle_, Qt::CaseInsensitive);
    needle_ = needle;
    searched_ = lines_.lineCount();
    if (needle_.isEmpty()) {
        matches_.clear();
    } else if (narrower) {
        // Every line that holds the new text held the old one.
        std::erase_if(matches_, [this](int line) {
            return !lines_.lineView(line).contains(needle_, Qt::CaseInsensitive);
        });
    } else {
        matches_.clear();
        lines_.findLines(needle_, 0, searched_, matches_);
    }
    emit matchesChanged();
}

void LogSearch::linesChanged(int lineCount)
{
    // Lines only come and go at the end; the last line searched may have been replaced.
    const int from = qMax(0, qMin(lineCount, searched_) - 1);
    searched_ = lineCount;
    if (needle_.isEmpty())
        return;
    matches_.erase(std::lower_bound(matches_.begin(), matches_.end(), from), matches_.end());
    lines_.findLines(needle_, from, lineCount, matches_);
    emit matchesChanged();
}

int LogSearch::matchIndex(int line) const
{
    const auto it = std::lower_bound(matches_.begin(), matches_.end(), line);
    return it != matches_.end() && *it == line ? int(it - matches_.begin()) : -1;
}

int LogSearch::nextMatch(int line) const
{
    if (matches_.empty())
        return -1;
    const auto it = std::lower_bound(matches_.begin(), matches_.end(), line);
    return it != matches_.end() ? *it : matches_.front();
}

int LogSearch::previousMatch(int line) const
{
    if (matches_.empty())
        return -1;
    const auto it = std::upper_bound(matches_.begin(), matches_.end(), line);
    return it != matches_.begin() ? *(it - 1) : matches_.back();
}

} // namespace olmar
