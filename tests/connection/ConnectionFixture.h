#pragma once
// A connection with its controls as plain widgets, a scripted port on a virtual clock and
// scripted dialogs: enough to test the runner, the dialling and the connection control
// without the main window.

#include "ScriptedDialogs.h"
#include "ScriptedPort.h"
#include "VirtualClock.h"
#include "core/connection/Connection.h"
#include "core/connection/ConnectionControl.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

struct ConnectionFixture {
    ConnectionFixture()
        : log(clock, dir.path()),
          connection(clock, log, dialogs, [this] {
              auto p = std::make_unique<olmartest::ScriptedPort>(clock);
              p->failOpen = failOpen;
              for (const auto &a : scriptedAnswers)
                  p->answer(a.first, a.second, answerDelayMs);
              port = p.get();
              ++portsMade;
              return p;
          }),
          control(connection, hooks())
    {
        log.setPane(&pane);
        Timer1.setInterval(10000);
        Button14.setEnabled(false);
        olmar::ConnectionControls ui;
        ui.mainWindow = &window;
        ui.Button12 = &Button12;
        ui.Button14 = &Button14;
        ui.Edit2 = &Edit2;
        ui.RadioGroup1 = &RadioGroup1;
        ui.PageControl1 = &PageControl1;
        ui.Timer1 = &Timer1;
        ui.SetButtonEnable = [this](bool on) { operationButtonsOn = on; };
        ui.connectionType = [this] { return type; };
        ui.connectionTypeIndex = [this] { return type == QStringLiteral("gsm") ? 1 : 0; };
        connection.setControls(ui);
    }

    olmar::ConnectHooks hooks()
    {
        olmar::ConnectHooks h;
        h.SaveToIni = [this] { return saveOk; };
        h.selectedPort = [this]() -> std::optional<QString> {
            if (portName.isEmpty())
                return std::nullopt;
            return portName;
        };
        h.speedIndex = [] { return 3; };
        h.speedText = [] { return QStringLiteral("9600"); };
        h.iniPath = [this] { return dir.filePath(QStringLiteral("OLMARConfig.ini")); };
        h.phone = [this] { return Edit2.text(); };
        h.ReadAllParam = [this] {
            ++fullReads;
            return fullReadResult;
        };
        return h;
    }

    // Lines of the pane after the first, empty one.
    QStringList paneLines() const
    {
        QStringList lines;
        for (int i = 1; i < pane.lineCount(); ++i)
            lines << pane.lineText(i).mid(10);
        return lines;
    }
    QList<olmar::TColor> paneColours() const
    {
        QList<olmar::TColor> colours;
        for (int i = 1; i < pane.lineCount(); ++i)
            colours << pane.lineColor(i);
        return colours;
    }
    QByteArray logFile() const
    {
        QFile f(log.logFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    olmartest::VirtualClock clock;
    olmartest::ScriptedDialogs dialogs;
    olmar::LogPane pane;
    olmar::EventLog log;
    QWidget window;
    QPushButton Button12, Button14, Button9, Button1;
    QLineEdit Edit2;
    QWidget RadioGroup1;
    QTabWidget PageControl1;
    QTimer Timer1;
    bool operationButtonsOn = false;
    QString type = QStringLiteral("line");
    QString portName = QStringLiteral("ttyS0");
    bool saveOk = true;
    bool failOpen = false;
    bool fullReadResult = true;
    int fullReads = 0;
    int portsMade = 0;
    qint64 answerDelayMs = 50;
    std::vector<std::pair<QByteArray, QByteArray>> scriptedAnswers;
    olmartest::ScriptedPort *port = nullptr;
    olmar::Connection connection;
    olmar::ConnectionControl control;
};
