#pragma once
// Where the program keeps "OLMARConfig.ini" and "Log.txt": beside the executable when that
// folder can be written (as it always has been, so existing files keep working), otherwise
// in the user's own folders, as an installed program must.

#include <QString>

#include <functional>

namespace olmar {

// The program's name for its folders in the user's configuration and state folders.
inline constexpr char ProgramFolderName[] = "olmar7config";

struct FileLocations {
    FileLocations() = default;
    // Both files in one folder, the program's.
    FileLocations(const QString &folder) : iniFolder(folder), logFolder(folder) {}
    FileLocations(const QString &ini, const QString &log, bool beside)
        : iniFolder(ini), logFolder(log), besideProgram(beside)
    {
    }

    QString iniFolder; // holds "OLMARConfig.ini"
    QString logFolder; // holds "Log.txt"
    bool besideProgram = true;
};

// The user's configuration folder ($XDG_CONFIG_HOME or ~/.config) and state folder
// ($XDG_STATE_HOME or ~/.local/state), each with the program's own folder in it.
QString userConfigFolder();
QString userStateFolder();

// Whether a file can be created in the folder: tried, not guessed from the permission bits.
bool folderIsWritable(const QString &folder);

// Beside the program when its folder is writable; else the user's folders, which are made
// when missing. `writable` decides for a folder (folderIsWritable by default).
FileLocations chooseFileLocations(const QString &programFolder, const QString &configFolder,
                                  const QString &stateFolder,
                                  const std::function<bool(const QString &)> &writable = folderIsWritable);

} // namespace olmar
