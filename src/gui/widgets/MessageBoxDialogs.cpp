#include "gui/widgets/MessageBoxDialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace olmar {

namespace {
// A box over a disabled window would be disabled with it (the main window is, while the date
// and time dialog is open): such a box goes over the active window, or stands alone.
QWidget *boxParent(QWidget *parent)
{
    if (!parent || parent->isEnabled())
        return parent;
    QWidget *active = QApplication::activeWindow();
    return active && active->isEnabled() ? active : nullptr;
}
} // namespace

void MessageBoxDialogs::information(const QString &text, const QString &caption)
{
    QMessageBox::information(boxParent(parent_), caption, text, QMessageBox::Ok);
}

bool MessageBoxDialogs::question(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, boxParent(parent_));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxDialogs::error(const QString &text)
{
    QMessageBox::critical(boxParent(parent_), QApplication::applicationName(), text, QMessageBox::Ok);
}

} // namespace olmar
