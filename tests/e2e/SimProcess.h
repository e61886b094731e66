#pragma once
// Starts the olmar7-sim program for an end-to-end test and gives the device it serves.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

class SimProcess {
public:
    // Empty when the program cannot be found or does not start.
    QString start(const QStringList &args = {})
    {
        const QString program = qEnvironmentVariable("OLMAR7_SIM");
        if (program.isEmpty())
            return {};
        process.start(program, args);
        if (!process.waitForStarted(5000))
            return {};
        for (int i = 0; i < 100 && !process.canReadLine(); ++i)
            process.waitForReadyRead(100);
        return QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    void kill()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    ~SimProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000))
                kill();
        }
    }
    QProcess process;
};
