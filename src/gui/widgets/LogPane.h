#pragma once
// The log pane: shows the log's lines, each in its colour, one line of text per row. It
// draws only the rows in view, so its cost does not grow with the length of the log, and
// it follows the newest line unless the user scrolled away from the end.
//
// Lines are selected whole, as the pane shows them ("hh:mm:ss  text"): a click selects a
// line, a drag or Shift+click extends the selection, Ctrl+A takes all; Ctrl+C and the
// context menu copy them, and the menu saves the whole log to a file. The find bar
// (LogFindBar) finds text in the lines; the pane shows the matches and moves between them.

#include "core/connection/LogLines.h"
#include "core/connection/LogSearch.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QTimer>

#include <functional>

class QAction;
class QMenu;
class QPainter;
class QToolButton;

namespace olmar {

class Dialogs;
class LogFindBar;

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
    // The colour the line is drawn in when it is not selected.
    QColor shownColor(int index) const;

    // Index of the first row in view.
    int firstVisibleLine() const;
    int visibleRows() const;
    // The row of a line in the viewport's coordinates, and the line at a point of it (the
    // nearest line for a point above or below the lines).
    QRect lineRect(int index) const;
    int lineAt(const QPoint &viewportPoint) const;
    // Where characters of a line are drawn (viewport coordinates), and the character of a
    // line under an x coordinate (the line's length past its end).
    QRect textRect(int line, int column, int count) const;
    int columnAt(int line, int x) const;
    // Scrolls as little as needed to show the line.
    void scrollToLine(int index);
    void scrollToEnd();

    // The selection: whole lines from the anchor to the caret line; -1 when there is none.
    bool hasSelection() const { return anchor_ >= 0; }
    int selectionFirst() const { return hasSelection() ? qMin(anchor_, caret_) : -1; }
    int selectionLast() const { return hasSelection() ? qMax(anchor_, caret_) : -1; }
    int caretLine() const { return caret_; }
    void selectLines(int anchor, int caret);
    void clearSelection();
    void selectAll();
    // The selected lines as shown, joined by LF.
    QString selectedText() const;
    void copy() const;

    // Writes every line, as shown, to the file in UTF-8 (each line ends with LF); false
    // with the reason when it cannot.
    bool saveTo(const QString &path, QString *error) const;
    // "Сохранить журнал как…": asks for a file and saves; a failure is shown as an error.
    void saveAs();
    // Seams: the question for the file to save to (empty: cancelled) and the error box.
    void setSaveFileChooser(std::function<QString(QWidget *parent)> chooser) { chooseSaveFile_ = std::move(chooser); }
    void setDialogs(Dialogs *dialogs) { dialogs_ = dialogs; }

    // Finding text: the lines that hold the text are marked and the caret goes to the
    // first of them at or after the caret line (the first line in view when none).
    LogSearch &search() { return search_; }
    void setFindText(const QString &text);
    void findNext();
    void findPrevious();
    // Ctrl+F and "Найти…" open the find bar, which registers itself here.
    void setFindBar(LogFindBar *bar);
    void openFind();

    // The marker that says new lines arrived below the view.
    QToolButton *newLinesMarker() const { return newLinesMarker_; }

    QAction *copyAction() const { return copyAction_; }
    QAction *selectAllAction() const { return selectAllAction_; }
    QAction *findAction() const { return findAction_; }
    QAction *saveAction() const { return saveAction_; }

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void linesChanged(int lineCount);
    void lineRemoved(int index, const QString &text);
    void updateScrollBars();
    // updateScrollBars, keeping a view that showed the last line at the last line.
    void updateScrollBarsFollowing();
    bool atEnd() const;
    int rowHeight() const;
    // Lines come faster than anyone can read them: the pane repaints at most once a frame,
    // however many lines arrived in between.
    void scheduleFrame();
    void makeActions();
    QMenu *makeContextMenu();
    // Moves the caret; with extend the anchor stays, else the caret line alone is selected.
    void moveCaret(int line, bool extend);
    void goToMatch(int line);
    void selectionWasChanged();
    void placeNewLinesMarker();
    void drawMatches(QPainter &painter, int line, bool selected);
    // Tells assistive technologies what changed.
    void announceInserted(int firstLine, int endLine);

    QTimer frameTimer_;
    LogLines &lines_;
    LogSearch search_;
    int widestSeen_ = 0; // widest line drawn so far, for the horizontal scroll bar
    int anchor_ = -1;
    int caret_ = -1;
    bool dragging_ = false;
    int announcedLines_ = 0; // lines assistive technologies were told of
    QToolButton *newLinesMarker_ = nullptr;
    QPointer<LogFindBar> findBar_;
    QAction *copyAction_ = nullptr;
    QAction *selectAllAction_ = nullptr;
    QAction *findAction_ = nullptr;
    QAction *saveAction_ = nullptr;
    std::function<QString(QWidget *)> chooseSaveFile_;
    Dialogs *dialogs_ = nullptr;
};

} // namespace olmar
