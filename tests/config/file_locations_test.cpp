// Where "OLMARConfig.ini" and "Log.txt" go: beside the program when its folder takes a new
// file, else in the user's configuration and state folders, which are made when missing.

#include "core/config/FileLocations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace olmar;

class FileLocationsTest : public QObject {
    Q_OBJECT
private slots:
    void writableProgramFolderKeepsBothFilesBesideIt()
    {
        QTemporaryDir program;
        QFile ini(program.filePath(QStringLiteral("OLMARConfig.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[GSMSET]\r\nPhone=1\r\n");
        ini.close();
        // The user folders point under /nonexistent, so any use of them would show. Both files
        // must stay in the program folder.
        const FileLocations f = chooseFileLocations(program.path(), QStringLiteral("/nonexistent/c"),
                                                    QStringLiteral("/nonexistent/s"));
        QVERIFY(f.besideProgram);
        QCOMPARE(f.iniFolder, program.path());
        QCOMPARE(f.logFolder, program.path());
    }

    void readOnlyProgramFolderUsesTheUserFolders()
    {
        QTemporaryDir home;
        const QString config = home.filePath(QStringLiteral("config/olmar7config"));
        const QString state = home.filePath(QStringLiteral("state/olmar7config"));
        // The fourth argument replaces the writability probe. Answering false forces the user
        // folders even for a real path.
        const FileLocations f = chooseFileLocations(QStringLiteral("/usr/bin"), config, state,
                                                    [](const QString &) { return false; });
        QVERIFY(!f.besideProgram);
        QCOMPARE(f.iniFolder, config);
        QCOMPARE(f.logFolder, state);
        // Both nested user folders, config/olmar7config and state/olmar7config, are created when
        // missing.
        QVERIFY(QDir(config).exists());
        QVERIFY(QDir(state).exists());
    }

    void writableIsTriedNotGuessed()
    {
        QTemporaryDir dir;
        QVERIFY(folderIsWritable(dir.path()));
        // folderIsWritable really creates a file to find out, and that file must be gone
        // afterwards, hidden files included.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()); // the probe is gone
        QVERIFY(!folderIsWritable(QStringLiteral("/nonexistent-folder")));
        if (::geteuid() == 0)
            return; // permission bits do not stop root
        // Owner read and execute only, so creating a file must fail. Write permission is restored
        // afterwards so QTemporaryDir can remove the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY(!folderIsWritable(dir.path()));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void userFoldersFollowTheXdgVariables()
    {
        qputenv("XDG_CONFIG_HOME", "/tmp/cfg-home");
        // An absolute XDG_CONFIG_HOME is used as given. A relative XDG_STATE_HOME is ignored and
        // the home folder's .local/state is used.
        qputenv("XDG_STATE_HOME", "relative/is/ignored");
        QCOMPARE(userConfigFolder(), QStringLiteral("/tmp/cfg-home/olmar7config"));
        QCOMPARE(userStateFolder(), QDir::home().filePath(QStringLiteral(".local/state/olmar7config")));
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_STATE_HOME");
        // With the variables unset, the configuration folder falls back to .config in the home
        // folder.
        QCOMPARE(userConfigFolder(), QDir::home().filePath(QStringLiteral(".config/olmar7config")));
    }
};

QTEST_GUILESS_MAIN(FileLocationsTest)
#include "file_locations_test.moc"
