#pragma once
// Finding text in the log: the lines that hold a piece of text (compared without regard to
// case), kept up to date as lines arrive or the last one is taken away, and the way from one
// of them to the next.
//
// However long the log, setting the text costs no more than one slice of lines: the rest is
// searched slice by slice from the event loop, so typing stays quick, and the count grows
// until complete() says it is final. The next or previous match is found at once even where
// the slices have not reached yet. Typing a longer text only re-checks the lines that held
// the shorter one.

#include "core/connection/LogLines.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

namespace olmar {

class LogSearch : public QObject {
    Q_OBJECT
public:
    explicit LogSearch(const LogLines &lines, QObject *parent = nullptr);

    // The text to find; an empty one finds nothing.
    void setNeedle(const QString &needle);
    const QString &needle() const { return needle_; }

    // The lines found to hold the needle so far, in order, and whether every line has been
    // searched.
    const std::vector<int> &matches() const { return matches_; }
    int matchCount() const { return int(matches_.size()); }
    bool complete() const { return scanned_ >= lines_.lineCount(); }
    // Where the line stands among the matches found (0 for the first), or -1.
    int matchIndex(int line) const;

    // The first matching line at or after `line` (at or before, for previousMatch), going
    // round past the end (the start); -1 when nothing matches.
    int nextMatch(int line) const;
    int previousMatch(int line) const;

    // Lines searched in one slice.
    void setSliceLines(int lines) { sliceLines_ = qMax(1, lines); }

signals:
    void matchesChanged();

private:
    void linesChanged(int lineCount);
    void searchSlice();
    // The first (last) matching line in [from, to), searching ahead of the slices if need be.
    int firstIn(int from, int to) const;
    int lastIn(int from, int to) const;
    bool holds(int line) const;

    const LogLines &lines_;
    QString needle_;
    std::vector<int> matches_; // lines below scanned_ that hold the needle
    int scanned_ = 0;          // lines searched so far
    // After a narrower needle: the lines below candidatesEnd_ that held the wider one; only
    // they can hold the new one. Those from nextCandidate_ on are not searched yet.
    std::vector<int> candidates_;
    size_t nextCandidate_ = 0;
    int candidatesEnd_ = 0;
    int sliceLines_ = 20000;
    QTimer slice_;
};

} // namespace olmar
