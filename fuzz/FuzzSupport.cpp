#include "FuzzTarget.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace olmarfuzz {

// The replay program names the input it runs; libFuzzer saves the input itself.
const char *currentInput = nullptr;

namespace {
// Qt's warnings about odd file names and the like are expected here and only slow the run.
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}
[[maybe_unused]] const QtMessageHandler previousHandler = qInstallMessageHandler(dropMessage);
} // namespace

void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "olmar7-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

void fail(const char *file, int line, const char *condition)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    if (currentInput)
        std::fprintf(stderr, "input: %s\n", currentInput);
    std::fflush(stderr);
    std::abort();
}

} // namespace olmarfuzz
