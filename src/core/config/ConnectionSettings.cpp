/*
 * Converts between the stored GSMSET values and what the connection dialog shows. It parses and
 * prints the connection type, places the INI file, and reads the port, speed, type, phone and
 * line-control keys with their defaults. It maps a stored port and speed to list positions and
 * writes the dialog's choice back in a fixed key order.
 */
#include "core/config/ConnectionSettings.h"

#include "core/values/ValueChecks.h"

#include <QCoreApplication>

namespace olmar {

ConnectionType connectionTypeFromText(const QString &text)
{
    // Exact comparison, so "Line" or " line" gives None.
    if (text == gsmset::kTypeLine)
        return ConnectionType::Line;
    if (text == gsmset::kTypeGsm)
        return ConnectionType::Gsm;
    return ConnectionType::None;
}

QString connectionTypeText(ConnectionType type)
{
    switch (type) {
    case ConnectionType::Line: return QString(gsmset::kTypeLine);
    case ConnectionType::Gsm: return QString(gsmset::kTypeGsm);
    case ConnectionType::None: break;
    }
    return QString();
}

QString iniFilePath(const QString &directory)
{
    // A slash is added only when missing, so "/opt/x" and "/opt/x/" give the same path.
    QString dir = directory.isEmpty() ? QCoreApplication::applicationDirPath() : directory;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + kIniFileName;
}

GsmSettings readGsmSettings(const IniFile &ini)
{
    using namespace gsmset;
    GsmSettings s;
    s.numbCom = ini.readString(kSection, kNumbCom, kDefaultNumbCom);
    s.speed = ini.readInteger(kSection, kSpeed, kDefaultSpeed);
    s.typeConnect = ini.readString(kSection, kTypeConnect, QString());
    s.phone = ini.readString(kSection, kPhone, QString());
    return s;
}

int selectPortIndex(const QStringList &ports, const QString &numbCom)
{
    if (!numbCom.isEmpty()) {
        const QString wanted = numbCom.trimmed();
        for (int i = 0; i < ports.size(); ++i) {
            if (ports.at(i).trimmed() == wanted)
                return i;
        }
    }
    // A stored name absent from the list still selects the first port rather than none.
    return ports.isEmpty() ? -1 : 0;
}

int speedIndexFor(int speed)
{
    // 1200 << i gives 1200, 2400, 4800, 9600 and 19200 for i from 0 to 4; 9600 gives 3, while the
    // default 0 or 38400 gives -1.
    for (int i = 0; i <= 4; ++i) {
        if (speed == (1200 << i))
            return i;
    }
    return -1;
}

LineControl readLineControl(const IniFile &ini)
{
    using namespace gsmset;
    return {ini.readString(kSection, kDtr, kDefaultLineControl),
            ini.readString(kSection, kRts, kDefaultLineControl)};
}

bool saveConnectionSettings(const IniFile &ini, const ConnectionChoice &choice,
                            const std::function<void()> &onBadSpeed)
{
    using namespace gsmset;
    // The keys go to the file in this order, in one write when the speed is a number. A
    // speed that is no number is reported, after the port was written and before the other
    // keys are, and not written itself.
    QList<QPair<QString, QString>> keys;
    bool result = true;
    if (choice.port)
        keys.append({kNumbCom, choice.port->trimmed()});

    qint32 speed = 0;
    // On a rejected speed the port key is written alone first, so it is saved before onBadSpeed
    // runs; keys is then cleared so the port is not written twice.
    if (TryStrToIntStrict(choice.speedText, speed)) {
        keys.append({kSpeed, QString::number(speed)});
    } else {
        result = false;
        if (!keys.isEmpty())
            ini.writeStrings(kSection, keys);
        keys.clear();
        if (onBadSpeed)
            onBadSpeed();
    }

    // Any other item, including -1, writes no type, and the stored type stays as it was.
    if (choice.typeItem == 0)
        keys.append({kTypeConnect, kTypeLine});
    else if (choice.typeItem == 1)
        keys.append({kTypeConnect, kTypeGsm});

    keys.append({kPhone, choice.phone});
    // This write happens even after a bad speed, so the type and the phone are still saved.
    ini.writeStrings(kSection, keys);
    return result;
}

} // namespace olmar
