#include "core/serial/PortAccess.h"

#include <QFile>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>

namespace olmar {

QString deviceGroup(const QString &location)
{
    struct stat info {};
    if (::stat(QFile::encodeName(location).constData(), &info) != 0)
        return QString();
    const struct group *g = ::getgrgid(info.st_gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(info.st_gid);
}

QString permissionHint(const QString &location, int systemError)
{
    if (systemError != EACCES && systemError != EPERM)
        return QString();
    const QString group = deviceGroup(location);
    if (group.isEmpty())
        return QString();
    return QStringLiteral("Нет прав на открытие %1. Добавьте пользователя в группу \"%2\", владеющую "
                          "устройством (sudo usermod -aG %2 $USER), и войдите в систему заново.")
        .arg(location, group);
}

} // namespace olmar
