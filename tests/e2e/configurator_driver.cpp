// configurator_driver FOLDER: the configurator as the program runs it (real window on the
// offscreen platform, real port, real message boxes, stop signals), with "OLMARConfig.ini"
// and "Log.txt" in FOLDER and a user who connects and then renames the unit on the tab
// "Сервис". It says on standard output how far it got ("connected", "writing"), so a test
// can send it signals during the write.

#include "core/config/FileLocations.h"
#include "gui/ConfiguratorProgram.h"
#include "gui/MainForm.h"
#include "gui/tabs/ServiceTab.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

void say(const char *what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

void connectAndRename(olmar::TForm1 &form)
{
    QTest::mouseClick(form.Button12, Qt::LeftButton);
    if (!form.Button14->isEnabled()) {
        say("not connected");
        return;
    }
    say("connected");
    form.PageControl1->setCurrentWidget(form.TabService);
    form.Edit4->selectAll();
    QTest::keyClicks(form.Edit4, QStringLiteral("PUMP-12"));
    say("writing");
    QTest::mouseClick(form.Button6, Qt::LeftButton);
    say("written");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: configurator_driver FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    return olmar::runConfigurator(app, {QStringLiteral("-kulbit")}, olmar::FileLocations(folder),
                                  [](olmar::TForm1 &form) {
                                      QTimer::singleShot(0, &form, [&form] { connectAndRename(form); });
                                  });
}
