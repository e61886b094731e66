#pragma once
// The find bar under the log pane: typing marks the lines that hold the text (without
// regard to case) and goes to the next of them; Return and F3 go on, Shift+Return and
// Shift+F3 go back, Escape closes the bar. It says how many lines hold the text.

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace olmar {

class LogPane;

class LogFindBar : public QWidget {
    Q_OBJECT
public:
    // Registers itself with the pane, whose Ctrl+F and "Найти…" open it. Hidden at first.
    explicit LogFindBar(LogPane &pane, QWidget *parent = nullptr);

    void open();
    // Hides the bar, takes the marks away and gives the focus back to the pane.
    void close();

    QLineEdit *field() const { return field_; }
    QLabel *countLabel() const { return count_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCount();

    LogPane &pane_;
    QLineEdit *field_;
    QLabel *count_;
    QToolButton *previous_;
    QToolButton *next_;
    QToolButton *close_;
};

} // namespace olmar
