#pragma once
// The log pane as assistive technologies see it: a read-only, multi-line text named
// "Журнал", the log's lines joined by LF, with the pane's caret and selection, and each
// line's colour as the "fg-color" attribute of its run (the line with its LF).

#include <QAccessibleWidget>

namespace olmar {

class LogPane;

// Registers the interface with Qt's accessibility; the pane calls it, once is enough.
void installLogPaneAccessibility();

// An offset in the log as one text, as assistive technologies count it (an int).
int accessibleOffset(qsizetype offset);

class LogPaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit LogPaneAccessible(LogPane *pane);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    LogPane *pane() const;
    // The text of a line without its LF, where it starts and where it ends.
    QString lineRange(int line, int *startOffset, int *endOffset) const;
};

} // namespace olmar
