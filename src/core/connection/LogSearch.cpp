/*
 * Keeps the list of log lines that hold a needle, compared without regard to case, building it in
 * slices run by a zero-interval single-shot timer. setNeedle resets the state, or for a narrower
 * needle keeps the old matches and unsearched candidates as the only lines to check, then runs the
 * first slice at once. searchSlice checks candidates one by one below candidatesEnd_ and hands
 * lines beyond it to LogLines::findLines, restarting the timer until complete(). linesChanged cuts
 * the results back to the last searched line. nextMatch and previousMatch go through firstIn and
 * lastIn, which use matches_ below scanned_ and search ahead of the slices directly above it.
 */
#include "core/connection/LogSearch.h"

#include <algorithm>

namespace olmar {

LogSearch::LogSearch(const LogLines &lines, QObject *parent) : QObject(parent), lines_(lines)
{
    slice_.setSingleShot(true);
    slice_.setInterval(0);
    connect(&slice_, &QTimer::timeout, this, &LogSearch::searchSlice);
    connect(&lines_, &LogLines::linesChanged, this, &LogSearch::linesChanged);
    // With no needle yet, every existing line counts as searched, so complete() holds from the
    // start.
    scanned_ = lines_.lineCount();
}

bool LogSearch::holds(int line) const { return lines_.lineView(line).contains(needle_, Qt::CaseInsensitive); }

void LogSearch::setNeedle(const QString &needle)
{
    if (needle == needle_)
        return;
    // For example, "err" then "Error" is narrower, since the check ignores case; "err" then "er"
    // is not, and starts over.
    const bool narrower = !needle_.isEmpty() && needle.contains(needle_, Qt::CaseInsensitive);
    needle_ = needle;
    if (narrower) {
        // Every line that holds the new text held the old one: the old matches, and the old
        // candidates not searched yet, are all there is to search below the old end.
        std::vector<int> candidates = std::move(matches_);
        // The old matches all lie below the old scanned_, and the unsearched candidates at or
        // above it, so the joined list stays sorted, as the lower_bound calls elsewhere need.
        candidates.insert(candidates.end(), candidates_.begin() + qsizetype(nextCandidate_), candidates_.end());
        // Lines below this were covered by the old matches or the old candidates; lines from here
        // on were never searched and go to findLines.
        candidatesEnd_ = qMax(scanned_, candidatesEnd_);
        candidates_ = std::move(candidates);
    } else {
        candidates_.clear();
        candidatesEnd_ = 0;
    }
    nextCandidate_ = 0;
    matches_.clear();
    scanned_ = 0;
    // An empty needle finds nothing: all lines count as searched and listeners see the count drop
    // to zero.
    if (needle_.isEmpty()) {
        scanned_ = lines_.lineCount();
        slice_.stop();
        emit matchesChanged();
        return;
    }
    // Run synchronously, so setting the text costs one slice; the timer takes the rest.
    searchSlice();
}

void LogSearch::searchSlice()
{
    // For example, scanned_ 40000, a slice of 20000 and 50000 lines give end 50000.
    const int end = qMin(lines_.lineCount(), scanned_ + sliceLines_);
    if (scanned_ < candidatesEnd_) {
        // The slice stops at candidatesEnd_, so lines past it are left to findLines in the next
        // slice.
        const int stop = qMin(end, candidatesEnd_);
        for (; nextCandidate_ < candidates_.size() && candidates_[nextCandidate_] < stop; ++nextCandidate_)
            if (holds(candidates_[nextCandidate_]))
                matches_.push_back(candidates_[nextCandidate_]);
        scanned_ = stop;
    } else {
        lines_.findLines(needle_, scanned_, end, matches_);
        scanned_ = end;
    }
    // Once every line is searched the candidates are dropped, so new lines go to findLines.
    if (complete()) {
        candidates_.clear();
        nextCandidate_ = 0;
        candidatesEnd_ = 0;
    } else {
        slice_.start();
    }
    emit matchesChanged();
}

void LogSearch::linesChanged(int lineCount)
{
    // Lines only come and go at the end; the last line searched may have been replaced.
    const int from = qMax(0, qMin(lineCount, scanned_) - 1);
    if (needle_.isEmpty()) {
        scanned_ = lineCount;
        return;
    }
    matches_.erase(std::lower_bound(matches_.begin(), matches_.end(), from), matches_.end());
    if (candidatesEnd_ > from) {
        candidatesEnd_ = from;
        candidates_.erase(std::lower_bound(candidates_.begin(), candidates_.end(), from), candidates_.end());
        nextCandidate_ = qMin(nextCandidate_, candidates_.size());
    }
    if (scanned_ > from)
        scanned_ = from;
    // A running timer will reach the new lines anyway.
    if (!slice_.isActive())
        searchSlice(); // a slice of new lines at once, more later
}

int LogSearch::firstIn(int from, int to) const
{
    if (from >= to)
        return -1;
    // Below scanned_, matches_ is already the full answer.
    if (from < scanned_) {
        const auto it = std::lower_bound(matches_.begin(), matches_.end(), from);
        if (it != matches_.end() && *it < to)
            return *it;
        from = scanned_;
    }
    // Ahead of the slices: the candidates first, then the lines beyond them.
    for (size_t i = nextCandidate_; i < candidates_.size() && candidates_[i] < to; ++i)
        if (candidates_[i] >= from && holds(candidates_[i]))
            return candidates_[i];
    std::vector<int> found;
    // Past candidatesEnd_, no earlier needle narrows the lines, so all of them are searched.
    lines_.findLines(needle_, qMax(from, candidatesEnd_), to, found, 1);
    return found.empty() ? -1 : found.front();
}

int LogSearch::lastIn(int from, int to) const
{
    if (from >= to)
        return -1;
    // Above scanned_ the highest part is searched first: lines from candidatesEnd_ on with
    // findLines, then the unsearched candidates from the back, then matches_.
    if (to > scanned_) {
        std::vector<int> found;
        lines_.findLines(needle_, std::max({from, scanned_, candidatesEnd_}), to, found);
        if (!found.empty())
            return found.back();
        for (size_t i = candidates_.size(); i > nextCandidate_; --i) {
            const int line = candidates_[i - 1];
            if (line < to && line >= from && line >= scanned_ && holds(line))
                return line;
        }
        to = scanned_;
    }
    const auto it = std::lower_bound(matches_.begin(), matches_.end(), to);
    // The match just before `to`, if it is not below `from`.
    return it != matches_.begin() && *(it - 1) >= from ? *(it - 1) : -1;
}

int LogSearch::matchIndex(int line) const
{
    const auto it = std::lower_bound(matches_.begin(), matches_.end(), line);
    // Only matches below scanned_ are found; a matching line ahead of the slices gives -1.
    return it != matches_.end() && *it == line ? int(it - matches_.begin()) : -1;
}

int LogSearch::nextMatch(int line) const
{
    if (needle_.isEmpty())
        return -1;
    const int count = lines_.lineCount();
    line = qBound(0, line, count);
    const int ahead = firstIn(line, count);
    return ahead >= 0 ? ahead : firstIn(0, line);
}

int LogSearch::previousMatch(int line) const
{
    if (needle_.isEmpty())
        return -1;
    const int count = lines_.lineCount();
    // Line -1 gives lastIn(0, 0), which is -1, so the last match in the whole log is taken.
    line = qBound(-1, line, count - 1);
    const int behind = lastIn(0, line + 1);
    return behind >= 0 ? behind : lastIn(line + 1, count);
}

} // namespace olmar
