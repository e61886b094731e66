#pragma once
// Finding text in the log: the lines that hold a piece of text (compared without regard to
// case), kept up to date as lines arrive or the last one is taken away, and the way from one
// of them to the next. Typing a longer piece only re-checks the lines that held the shorter.

#include "core/connection/LogLines.h"

#include <QObject>
#include <QString>

#include <vector>

namespace olmar {

class LogSearch : public QObject {
    Q_OBJECT
public:
    explicit LogSearch(const LogLines &lines, QObject *parent = nullptr);

    // The text to find; an empty one finds nothing.
    void setNeedle(const QString &needle);
    const QString &needle() const { return needle_; }

    // The lines that hold the needle, in order.
    const std::vector<int> &matches() const { return matches_; }
    int matchCount() const { return int(matches_.size()); }
    // Where the line stands among the matches (0 for the first), or -1.
    int matchIndex(int line) const;

    // The first matching line at or after `line` (at or before, for previousMatch), going
    // round past the end (the start); -1 when nothing matches.
    int nextMatch(int line) const;
    int previousMatch(int line) const;

signals:
    void matchesChanged();

private:
    void linesChanged(int lineCount);

    const LogLines &lines_;
    QString needle_;
    std::vector<int> matches_;
    int searched_ = 0; // lines searched for the needle so far
};

} // namespace olmar
