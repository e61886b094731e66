#include "core/connection/Clock.h"
#include "core/serial/QtComPort.h"
#include "gui/widgets/MessageBoxDialogs.h"
#include "gui/MainForm.h"

#include <QApplication>

#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Конфигуратор ОЛМАР-7"));
    QApplication::setApplicationVersion(QStringLiteral("1.1"));

    olmar::SystemClock clock;
    olmar::MessageBoxDialogs dialogs;
    olmar::ComPortFactory factory = [] { return std::unique_ptr<olmar::ComPort>(new olmar::QtComPort); };

    olmar::TForm1 form(clock, dialogs, factory, QApplication::arguments().mid(1),
                       QApplication::applicationDirPath());
    dialogs.setParent(&form);
    form.show();
    return app.exec();
}
