/*
 * Builds the find bar's row of a text field, previous and next buttons, a match count and a close
 * button, and wires it to a LogPane. Each change of the field's text becomes the pane's find text,
 * and the buttons call the pane's find steps. The count is rewritten whenever the pane's search
 * reports new matches or the pane's selection moves. The field's key presses pass through this
 * bar's event filter, so Return, F3 and Escape steer the search without reaching the field.
 */
#include "gui/widgets/LogFindBar.h"

#include "gui/widgets/LogPane.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace olmar {

namespace {
// A flat button whose tooltip is also its accessible name, since its text is one symbol. TabFocus
// keeps a click from taking the focus out of the field.
QToolButton *makeButton(const char *name, const QString &text, const QString &description, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(description);
    button->setAccessibleName(description);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}
} // namespace

LogFindBar::LogFindBar(LogPane &pane, QWidget *parent) : QWidget(parent), pane_(pane)
{
    setObjectName(QStringLiteral("LogFindBar"));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("LogFindField"));
    field_->setPlaceholderText(QStringLiteral("Найти в журнале"));
    field_->setAccessibleName(QStringLiteral("Найти в журнале"));
    field_->installEventFilter(this);
    previous_ = makeButton("LogFindPrevious", QStringLiteral("▲"), QStringLiteral("Предыдущее совпадение (Shift+F3)"), this);
    next_ = makeButton("LogFindNext", QStringLiteral("▼"), QStringLiteral("Следующее совпадение (F3)"), this);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("LogFindCount"));
    count_->setTextFormat(Qt::PlainText);
    close_ = makeButton("LogFindClose", QStringLiteral("✕"), QStringLiteral("Закрыть поиск (Escape)"), this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    layout->addWidget(field_, 1);
    layout->addWidget(previous_);
    layout->addWidget(next_);
    layout->addWidget(count_, 1);
    layout->addWidget(close_);

    // Typing searches at once; there is no separate step to start a search.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString &text) { pane_.setFindText(text); });
    connect(previous_, &QToolButton::clicked, &pane_, &LogPane::findPrevious);
    connect(next_, &QToolButton::clicked, &pane_, &LogPane::findNext);
    connect(close_, &QToolButton::clicked, this, &LogFindBar::close);
    connect(&pane_.search(), &LogSearch::matchesChanged, this, &LogFindBar::showCount);
    connect(&pane_, &LogPane::selectionChanged, this, &LogFindBar::showCount);
    // Hidden until open is called. Registering with the pane turns the pane's find action on.
    hide();
    pane_.setFindBar(this);
}

void LogFindBar::open()
{
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, new typing replaces it.
    field_->selectAll();
    pane_.setFindText(field_->text()); // marks again what a closed bar took away
    showCount();
}

void LogFindBar::close()
{
    hide();
    pane_.setFindText(QString());
    pane_.setFocus(Qt::OtherFocusReason);
}

void LogFindBar::showCount()
{
    const LogSearch &search = pane_.search();
    // An empty needle means nothing is searched, so the count is blanked.
    if (search.needle().isEmpty()) {
        count_->clear();
        return;
    }
    if (search.matchCount() == 0 && search.complete()) {
        count_->setText(QStringLiteral("Не найдено"));
        return;
    }
    // While a long log is still being searched the count grows: "…" says it is not final.
    QString text = QStringLiteral("Найдено строк: %1%2")
                       .arg(search.matchCount())
                       .arg(search.complete() ? QString() : QStringLiteral("…"));
    // matchIndex gives the caret line's place among the matching lines, and a negative value when
    // the caret is not on one. It is shown counted from 1: with 12 matches and the caret on the
    // third, the label reads "Найдено строк: 12, текущая: 3".
    const int current = search.matchIndex(pane_.caretLine());
    if (current >= 0)
        text += QStringLiteral(", текущая: %1").arg(current + 1);
    count_->setText(text);
}

bool LogFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != field_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Shift turns each step backward. Return, Enter, F3 and Escape are consumed here, so the field
    // never sees them, while every other key reaches the field as usual.
    const bool back = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        back ? pane_.findPrevious() : pane_.findNext();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace olmar
