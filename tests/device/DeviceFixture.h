#pragma once
// The device tabs' operations against the simulated unit on the virtual clock: the values of
// the three tabs, the connection with its port open, the log lines with their colours, the
// requests the unit took, and what the tabs and the timer looked like while the operation
// waited for the unit.

#include "ScriptedDialogs.h"
#include "SimLink.h"
#include "SimPort.h"
#include "UnitInbox.h"
#include "VirtualClock.h"
#include "core/connection/Connection.h"
#include "core/device/DeviceValues.h"
#include "core/device/FullRead.h"
#include "core/device/correctors/CorrectorsRead.h"
#include "core/device/sensors/SensorsRead.h"
#include "core/device/settings/SettingsRead.h"

#include <QList>
#include <QTemporaryDir>
#include <QTimer>

#include <utility>

using Lines = QList<std::pair<QString, olmar::TColor>>;
Q_DECLARE_METATYPE(Lines)

inline const QString LostCarrier = QStringLiteral("Соединение прервано! Модем положил трубку!");

struct DeviceFixture {
    DeviceFixture()
        : log(clock, dir.path()), hub(link, clock),
          connection(clock, log, dialogs, hub.factory())
    {
        device.setPanel4Caption = [this](const QString &caption) {
            panel4 = caption;
            ++panel4Sets;
        };
        connection.newPort().Open();
        // What the tabs and the timer look like while the operation waits for the unit.
        clock.onAdvance([this](qint64) {
            tabsDisabledDuring = tabsDisabledDuring || connection.state().tabsLocked;
            timerRanDuring = timerRanDuring || connection.Timer1.isActive();
        });
    }

    olmar::sim::SimUnit &unit() { return link.unit(); }

    void closePort() { connection.releasePort(); }

    void readSettings() { olmar::ReadParamConnect(connection, device); }
    void readSensors() { olmar::ReadSensors(connection, sensors); }
    void readCorrectors() { olmar::ReadKorrector(connection, correctors); }
    bool readAll() { return olmar::ReadAllParam(connection, device); }

    Lines logLines() const
    {
        Lines lines;
        for (int i = 1; i < log.lines().lineCount(); ++i)
            lines.append({log.lines().lineText(i).mid(10), log.lines().lineColor(i)});
        return lines;
    }
    QStringList requests() const { return link.requests(); }

    // What came since the last look: log lines, requests, and exactly the bytes the unit
    // received.
    Lines newLines()
    {
        Lines lines;
        for (int i = linesSeen; i < log.lines().lineCount(); ++i)
            lines.append({log.lines().lineText(i).mid(10), log.lines().lineColor(i)});
        linesSeen = log.lines().lineCount();
        return lines;
    }
    QStringList newRequests() { return inbox.newRequests(); }
    QByteArray newBytes() { return inbox.newBytes(); }
    // The message boxes shown, as "text | caption".
    QStringList shownTexts() const
    {
        QStringList out;
        for (const auto &shown : dialogs.shown)
            out << shown.text + QStringLiteral(" | ") + shown.caption;
        return out;
    }
    // The lost carrier took the connection down.
    bool tornDown() const { return connection.state().link == olmar::Link::NotConnected && !connection.port(); }

    QTemporaryDir dir;
    olmartest::VirtualClock clock;
    olmartest::ScriptedDialogs dialogs;
    olmar::EventLog log;
    olmar::sim::SimLink link;
    olmartest::SimPortHub hub;
    olmar::Connection connection;
    olmar::DeviceValues device;
    olmar::SettingsValues &settings = device.settings;
    olmar::SensorsValues &sensors = device.sensors;
    olmar::CorrectorsValues &correctors = device.correctors;
    olmar::DeviceIdentity &identity = device.identity;
    bool &FullReadOk = device.FullReadOk;
    QTimer &Timer1 = connection.Timer1;
    QString panel4 = QStringLiteral("(untouched)");
    int panel4Sets = 0;
    bool tabsDisabledDuring = false;
    bool timerRanDuring = false;
    olmartest::UnitInbox inbox{link};
    int linesSeen = 0;
};

