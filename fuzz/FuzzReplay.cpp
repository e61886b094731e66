// Replays every kept input of every fuzz target through the target's entry point: the seed
// corpus in corpus/<target>/ and the past findings in findings/<target>/. No fuzzing, so it
// is fast enough for every test run; a broken invariant or a memory error fails it.

#include "FuzzTarget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <map>
#include <string>

namespace olmarfuzz {

extern const char *currentInput;

namespace {
std::map<std::string, Entry> &targets()
{
    static std::map<std::string, Entry> all;
    return all;
}
} // namespace

bool registerTarget(const char *name, Entry entry)
{
    targets()[name] = entry;
    return true;
}

} // namespace olmarfuzz

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FUZZ_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    int failures = 0;
    for (const auto &[name, entry] : olmarfuzz::targets()) {
        int corpusFiles = 0;
        int findingFiles = 0;
        for (const char *kind : {"corpus", "findings"}) {
            const QDir dir(root.filePath(QStringLiteral("%1/%2").arg(QLatin1String(kind), QString::fromStdString(name))));
            const auto files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
            for (const QFileInfo &info : files) {
                QFile file(info.filePath());
                if (!file.open(QIODevice::ReadOnly)) {
                    std::fprintf(stderr, "cannot read %s\n", qPrintable(info.filePath()));
                    ++failures;
                    continue;
                }
                const QByteArray bytes = file.readAll();
                const QByteArray path = info.filePath().toLocal8Bit();
                olmarfuzz::currentInput = path.constData();
                entry(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
                olmarfuzz::currentInput = nullptr;
                ++(kind[0] == 'c' ? corpusFiles : findingFiles);
            }
        }
        std::printf("%-20s %4d corpus, %3d findings\n", name.c_str(), corpusFiles, findingFiles);
        if (corpusFiles == 0) {
            std::fprintf(stderr, "%s: no seed corpus in %s\n", name.c_str(), qPrintable(root.filePath(QStringLiteral("corpus"))));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
