/*
 * Builds the port list from Qt's serial port enumeration, a ':'-separated list in the environment,
 * and symbolic links to pseudo-terminals in a few folders. combinePortNames merges them in that
 * order, dropping any name whose resolved device is already listed, then sorts the result.
 */
#include "core/serial/PortList.h"

#include "core/serial/QtComPort.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSet>

#include <algorithm>

namespace olmar {

QList<PtyLinkPlace> defaultPtyLinkPlaces()
{
    QList<PtyLinkPlace> places{{QStringLiteral("/dev"), QStringLiteral("tty*")},
                               {QStringLiteral("/tmp"), QStringLiteral("*tty*")}};
    // The runtime folder is searched only when the variable is set and non-empty.
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty())
        places.append({runtimeDir, QStringLiteral("*tty*")});
    return places;
}

QStringList pseudoTerminalLinks(const QList<PtyLinkPlace> &places)
{
    static const QRegularExpression ptyPath(QStringLiteral("^/dev/pts/[0-9]+$"));
    QStringList links;
    for (const PtyLinkPlace &place : places) {
        const QDir dir(place.dir);
        const QFileInfoList entries =
            dir.entryInfoList({place.pattern}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            // canonicalFilePath is empty for a link whose target is gone.
            if (entry.isSymLink() && ptyPath.match(entry.canonicalFilePath()).hasMatch())
                links.append(entry.absoluteFilePath());
        }
    }
    return links;
}

QStringList combinePortNames(const QStringList &systemPorts, const QString &extraPorts,
                             const QStringList &ptyLinks)
{
    QStringList names;
    QSet<QString> devices;
    auto add = [&](const QString &name) {
        // Duplicates are judged by deviceLocation, which resolves links, so a pts link and its
        // target count as one device and the first name seen stays.
        const QString device = QtComPort::deviceLocation(name);
        if (devices.contains(device))
            return;
        devices.insert(device);
        names.append(name);
    };
    for (const QString &name : systemPorts)
        add(name);
    for (const QString &name : extraPorts.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Extra names are kept only if their device path exists, while system ports and links are
        // added unchecked.
        if (QFileInfo::exists(QtComPort::deviceLocation(name)))
            add(name);
    }
    for (const QString &name : ptyLinks)
        add(name);
    sortPortNames(names);
    return names;
}

void sortPortNames(QStringList &names)
{
    // stable_sort keeps case-only duplicates in input order; COM10 sorts before COM2 because
    // comparison goes character by character.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

QStringList ListPortNames()
{
    QStringList systemPorts;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        systemPorts.append(port.portName());
    return combinePortNames(systemPorts, qEnvironmentVariable(ExtraPortsVariable),
                            pseudoTerminalLinks(defaultPtyLinkPlaces()));
}

} // namespace olmar
