#include "gui/widgets/MessageBoxDialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace olmar {

namespace {
// Box texts can carry what the unit sent (an error names the text it could not read), so
// they are shown as plain text: markup in an answer is shown, never rendered.
int showBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
            QMessageBox::StandardButtons buttons, QWidget *parent, bool onTop)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    if (onTop)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec();
}
} // namespace

void MessageBoxDialogs::information(const QString &text, const QString &caption)
{
    showBox(QMessageBox::Information, caption, text, QMessageBox::Ok, parent_, false);
}

bool MessageBoxDialogs::question(const QString &text, const QString &caption)
{
    return showBox(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent_, true)
        == QMessageBox::Yes;
}

void MessageBoxDialogs::error(const QString &text)
{
    showBox(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok, parent_, false);
}

} // namespace olmar
