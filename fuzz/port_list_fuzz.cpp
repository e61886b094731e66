// The port list: any names from the system, the further names of the environment and the
// pseudo-terminal links. Sorting keeps every name, orders them without regard to case and
// keeps names equal but for case in their order; combining lists each device once.

#include "FuzzTarget.h"

#include "core/serial/PortList.h"
#include "core/serial/QtComPort.h"

#include <QSet>

using namespace olmar;

namespace {
void checkSorted(const QStringList &names)
{
    for (qsizetype i = 1; i < names.size(); ++i)
        FUZZ_CHECK(QString::compare(names.at(i - 1), names.at(i), Qt::CaseInsensitive) <= 0);
}
} // namespace

OLMAR_FUZZ_TARGET(port_list)
{
    olmarfuzz::Input in(data, size);
    const QStringList system = QString::fromUtf8(in.piece()).split(QLatin1Char('\n'));
    const QString extra = QString::fromUtf8(in.piece());
    const QStringList links = QString::fromUtf8(in.rest()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    QStringList sorted = system;
    sortPortNames(sorted);
    checkSorted(sorted);
    QStringList a = sorted, b = system;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    FUZZ_CHECK(a == b); // the same names
    // Names equal but for case keep their order.
    for (const QString &name : sorted) {
        QStringList inSorted, inSystem;
        for (const QString &n : sorted) {
            if (QString::compare(n, name, Qt::CaseInsensitive) == 0)
                inSorted << n;
        }
        for (const QString &n : system) {
            if (QString::compare(n, name, Qt::CaseInsensitive) == 0)
                inSystem << n;
        }
        FUZZ_CHECK(inSorted == inSystem);
    }

    // The links are named with full paths, as the search finds them.
    QStringList linkPaths;
    for (const QString &l : links)
        linkPaths << QStringLiteral("/tmp/") + l;
    const QStringList combined = combinePortNames(system, extra, linkPaths);
    checkSorted(combined);
    QSet<QString> devices;
    for (const QString &name : combined) {
        const QString device = QtComPort::deviceLocation(name);
        FUZZ_CHECK(!devices.contains(device));
        devices.insert(device);
    }
    for (const QString &name : system)
        FUZZ_CHECK(devices.contains(QtComPort::deviceLocation(name)));
    return 0;
}
