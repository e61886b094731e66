// olmar7ctl: the configurator's command line. QtCore and QtSerialPort only, so it runs on a
// machine without a display.

#include "ctl/Commands.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("olmar7ctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OLMAR_VERSION));
    return olmar::ctl::runCtl(QCoreApplication::arguments().mid(1));
}
