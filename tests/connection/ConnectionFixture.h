#pragma once
// A connection with a scripted port on a virtual clock, scripted dialogs and a view that
// keeps the states the connection reports: enough to test the runner, the dialling and the
// connection control without the main window.

#include "ScriptedDialogs.h"
#include "ScriptedPort.h"
#include "VirtualClock.h"
#include "core/connection/Connection.h"
#include "core/connection/ConnectionControl.h"
#include "core/values/ValueChecks.h"

#include <QFile>
#include <QTemporaryDir>

// Keeps every state the connection shows.
struct RecordingView : olmar::ConnectionView {
    void showConnectionState(const olmar::ConnectionState &state) override { states.push_back(state); }
    std::vector<olmar::ConnectionState> states;
};

struct ConnectionFixture {
    ConnectionFixture()
        : log(clock, dir.path()),
          connection(clock, log, dialogs, [this] {
              auto p = std::make_unique<olmartest::ScriptedPort>(clock);
              p->failOpen = failOpen;
              p->openErrno = openErrno;
              for (const auto &a : scriptedAnswers)
                  p->answer(a.first, a.second, answerDelayMs);
              port = p.get();
              ++portsMade;
              return p;
          }),
          control(connection, hooks())
    {
        connection.TypeConnect = olmar::ConnectionType::Line;
        connection.setView(&view);
    }

    void setType(olmar::ConnectionType t) { connection.TypeConnect = t; }
    const olmar::ConnectionState &state() const { return connection.state(); }
    olmar::Link link() const { return connection.state().link; }
    // The link the connect makes for the chosen connection type.
    void connectedLink()
    {
        connection.setLink(connection.TypeConnect == olmar::ConnectionType::Gsm ? olmar::Link::Modem
                                                                                : olmar::Link::Line);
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
        h.phone = [this] { return phone; };
        h.ReadAllParam = [this] {
            ++fullReads;
            if (!fullReadError.isEmpty())
                throw olmar::EConvertError(fullReadError);
            return fullReadResult;
        };
        return h;
    }

    // Lines of the pane after the first, empty one.
    QStringList paneLines() const
    {
        QStringList lines;
        for (int i = 1; i < log.lines().lineCount(); ++i)
            lines << log.lines().lineText(i).mid(10);
        return lines;
    }
    QList<olmar::TColor> paneColours() const
    {
        QList<olmar::TColor> colours;
        for (int i = 1; i < log.lines().lineCount(); ++i)
            colours << log.lines().lineColor(i);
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
    olmar::EventLog log;
    RecordingView view;
    QString phone;
    QString portName = QStringLiteral("ttyS0");
    bool saveOk = true;
    bool failOpen = false;
    int openErrno = 2;
    bool fullReadResult = true;
    QString fullReadError; // when set, the full read raises a conversion error with this text
    int fullReads = 0;
    int portsMade = 0;
    qint64 answerDelayMs = 50;
    std::vector<std::pair<QByteArray, QByteArray>> scriptedAnswers;
    olmartest::ScriptedPort *port = nullptr;
    olmar::Connection connection;
    olmar::ConnectionControl control;
    QTimer &Timer1 = connection.Timer1;
};
