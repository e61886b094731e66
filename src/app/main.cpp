/*
 * Starts the OLMAR-7 configurator. It answers --help and --version straight from the command line,
 * with no window. Otherwise it sets up the Qt application's style, names, translations and icon,
 * and chooses the folders for the INI file and the log. It then hands the arguments after the
 * program name to runConfigurator, whose result becomes the exit status.
 */
#include "core/config/FileLocations.h"
#include "gui/ConfiguratorProgram.h"
#include "gui/widgets/FocusFrameStyle.h"
#include "gui/widgets/FormUtils.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

namespace {

void printUsage()
{
    // The two folders shown are the user folders that chooseFileLocations falls back to when the
    // program's own folder cannot be written.
    const QString text = QStringLiteral(
        "Использование: olmar7config [-kulbit | НОМЕР_ТЕЛЕФОНА]\n"
        "Конфигуратор ОЛМАР-7: чтение и запись настроек прибора по COM-порту.\n"
        "\n"
        "  -kulbit          полный режим: прямое соединение или GSM модем, вкладка \"Сервис\"\n"
        "  НОМЕР_ТЕЛЕФОНА   ограниченный режим (только GSM модем) с этим номером для набора\n"
        "  без аргументов   ограниченный режим, номер из OLMARConfig.ini\n"
        "  -h, --help       показать эту справку\n"
        "  --version        показать версию\n"
        "\n"
        "Файлы OLMARConfig.ini и Log.txt хранятся рядом с программой, если в её папку можно\n"
        "писать; иначе настройки - в %1, журнал - в %2.\n")
                             .arg(olmar::userConfigFolder(), olmar::userStateFolder());
    // The text is Cyrillic, so it is converted to the locale's encoding before it goes to stdout.
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Help and version are answered without opening any window; any other first argument
    // keeps its meaning (the mode switch or the phone number).
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        printUsage();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("olmar7config %s\n", OLMAR_VERSION);
        return 0;
    }

    // Created only once help and version have been ruled out, so those two answers never need a
    // display.
    QApplication app(argc, argv);
    // QApplication takes ownership of the style object, so it is not deleted here.
    QApplication::setStyle(new olmar::FocusFrameStyle);
    QApplication::setApplicationName(QStringLiteral("Конфигуратор ОЛМАР-7"));
    QApplication::setApplicationVersion(QStringLiteral(OLMAR_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("olmar7config"));
    olmar::installQtTranslations();
    // The theme's icon comes first; the bundled SVG resource is used when the theme has none.
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("olmar7config"),
                                                 QIcon(QStringLiteral(":/olmar7config.svg"))));

    const olmar::FileLocations files = olmar::chooseFileLocations(
        QApplication::applicationDirPath(), olmar::userConfigFolder(), olmar::userStateFolder());
    // mid(1) drops the program name, so the first element is the mode switch or the phone number.
    return olmar::runConfigurator(app, QApplication::arguments().mid(1), files);
}
