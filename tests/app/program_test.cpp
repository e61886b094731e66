// The two programs' command lines: help and version are printed and the program ends with
// 0 without opening any window (there is no display to open one on); other arguments keep
// their meaning.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

class ProgramTest : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode = -1;
        QString out;
    };
    static Run run(const char *variable, const QStringList &args)
    {
        const QString program = qEnvironmentVariable(variable);
        if (program.isEmpty())
            return {};
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); // a window would fail here
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(20000))
            return {};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput())};
    }

private slots:
    void helpAndVersion_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("starts");
        QTest::newRow("config --help") << QByteArray("OLMAR7_CONFIG") << QStringList{"--help"} << "Использование: olmar7config";
        QTest::newRow("config -h") << QByteArray("OLMAR7_CONFIG") << QStringList{"-h"} << "Использование: olmar7config";
        QTest::newRow("config --version") << QByteArray("OLMAR7_CONFIG") << QStringList{"--version"} << "olmar7config 1.";
        QTest::newRow("sim --help") << QByteArray("OLMAR7_SIM") << QStringList{"--help"} << "";
        QTest::newRow("sim --version") << QByteArray("OLMAR7_SIM") << QStringList{"--version"} << "olmar7-sim 1.";
    }
    void helpAndVersion()
    {
        QFETCH(QByteArray, program);
        QFETCH(QStringList, args);
        QFETCH(QString, starts);
        if (qEnvironmentVariable(program.constData()).isEmpty())
            QSKIP("program path not set");
        const Run r = run(program.constData(), args);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(starts), qPrintable(r.out));
        QVERIFY(!r.out.isEmpty());
    }

    void helpNamesTheModesAndTheFiles()
    {
        if (qEnvironmentVariable("OLMAR7_CONFIG").isEmpty())
            QSKIP("program path not set");
        const Run r = run("OLMAR7_CONFIG", {QStringLiteral("--help")});
        for (const char *part : {"-kulbit", "НОМЕР_ТЕЛЕФОНА", "OLMARConfig.ini", "Log.txt", "olmar7config"})
            QVERIFY2(r.out.contains(QString::fromUtf8(part)), part);
    }

    void anyOtherArgumentStillOpensTheWindow()
    {
        if (qEnvironmentVariable("OLMAR7_CONFIG").isEmpty())
            QSKIP("program path not set");
        // A phone number as the first argument is no option: the program goes on to open its
        // window, which fails here for want of a display.
        const Run r = run("OLMAR7_CONFIG", {QStringLiteral("89001234567")});
        QVERIFY(r.exitCode != 0);
    }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
