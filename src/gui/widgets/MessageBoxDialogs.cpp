#include "gui/widgets/MessageBoxDialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace olmar {

void MessageBoxDialogs::information(const QString &text, const QString &caption)
{
    QMessageBox::information(parent_, caption, text, QMessageBox::Ok);
}

bool MessageBoxDialogs::question(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent_);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxDialogs::error(const QString &text)
{
    QMessageBox::critical(parent_, QApplication::applicationName(), text, QMessageBox::Ok);
}

} // namespace olmar
