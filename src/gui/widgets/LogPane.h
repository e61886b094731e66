#pragma once
// The log pane: shows the log's lines, each in its colour, one line of text per row. It
// draws only the rows in view, so its cost does not grow with the length of the log, and
// it follows the newest line unless the user scrolled away from the end.

#include "core/connection/LogLines.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QTimer>

namespace olmar {

// The colour a TColor is shown in (clWindowText becomes the palette's window text).
QColor toQColor(TColor color);

class LogPane : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LogPane(LogLines &lines, QWidget *parent = nullptr);
    ~LogPane() override;

    // The lines shown, for the pane's users and tests.
    const LogLines &lines() const { return lines_; }
    int lineCount() const { return lines_.lineCount(); }
    QString lineText(int index) const { return lines_.lineText(index); }
    TColor lineColor(int index) const { return lines_.lineColor(index); }

    // Index of the first row in view.
    int firstVisibleLine() const;
    int visibleRows() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void linesChanged();
    void updateScrollBars();
    // updateScrollBars, keeping a view that showed the last line at the last line.
    void updateScrollBarsFollowing();
    int rowHeight() const;
    // Lines come faster than anyone can read them: the pane repaints at most once a frame,
    // however many lines arrived in between.
    void scheduleFrame();

    QTimer frameTimer_;
    LogLines &lines_;
    int widestSeen_ = 0; // widest line drawn so far, for the horizontal scroll bar
};

} // namespace olmar
