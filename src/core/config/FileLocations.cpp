/*
 * Chooses the folders for the INI file and the log: the program's own folder when a file can be
 * created there, otherwise the XDG configuration and state folders with the program's subfolder,
 * which are created when missing.
 */
#include "core/config/FileLocations.h"

#include <QDir>
#include <QTemporaryFile>

namespace olmar {

namespace {

QString xdgFolder(const char *variable, const QString &fallbackUnderHome)
{
    QString base = qEnvironmentVariable(variable);
    // A relative value counts as unset, so the fallback under the home folder is used.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::home().filePath(fallbackUnderHome);
    return QDir(base).filePath(QString::fromLatin1(ProgramFolderName));
}

} // namespace

QString userConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")); }

QString userStateFolder() { return xdgFolder("XDG_STATE_HOME", QStringLiteral(".local/state")); }

bool folderIsWritable(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".olmar7-write-test-XXXXXX")));
    // The probe file is deleted when probe goes out of scope, so the test leaves nothing behind.
    return probe.open();
}

FileLocations chooseFileLocations(const QString &programFolder, const QString &configFolder,
                                  const QString &stateFolder,
                                  const std::function<bool(const QString &)> &writable)
{
    if (writable(programFolder))
        return {programFolder, programFolder, true};
    QDir().mkpath(configFolder);
    QDir().mkpath(stateFolder);
    return {configFolder, stateFolder, false};
}

} // namespace olmar
