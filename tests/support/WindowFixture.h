#pragma once
// The main window on the virtual clock against the simulated unit: "OLMARConfig.ini" in a
// folder of its own, the window made as the program makes it (with the engineer's key), and
// what the unit received and the log pane showed since the last look. Only window tests
// include this header: the support library itself has no widgets.

#include "ScriptedDialogs.h"
#include "SimLink.h"
#include "SimPort.h"
#include "UnitInbox.h"
#include "VirtualClock.h"
#include "gui/MainForm.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

namespace olmartest {

// "OLMARConfig.ini" for a direct line on ttyS0 at 9600 baud.
inline const QByteArray LineIni = "[GSMSET]\r\nNumbCom=ttyS0\r\nSpeed=9600\r\nTypeConnect=line\r\n";

struct WindowFixture {
    explicit WindowFixture(olmar::sim::SimLink::Kind kind = olmar::sim::SimLink::Kind::Direct,
                           QStringList ports = {QStringLiteral("ttyS0")})
        : link(kind), hub(link, clock), ports(std::move(ports))
    {
    }

    QString iniPath() const { return QDir(path).filePath(QStringLiteral("OLMARConfig.ini")); }
    void writeIni(const QByteArray &text)
    {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The window as the program makes it; the port list offers `ports`.
    olmar::TForm1 &open(const QStringList &args = {QStringLiteral("-kulbit")})
    {
        form = std::make_unique<olmar::TForm1>(clock, dialogs, hub.factory(), args, path,
                                               [this] { return ports; });
        return *form;
    }

    // The bytes and the requests the unit received since the last look.
    QByteArray newBytes() { return inbox.newBytes(); }
    QStringList newRequests() { return inbox.newRequests(); }
    // Lines of the log pane (without their time) since the last look, with their colours.
    QList<std::pair<QString, olmar::TColor>> newLines()
    {
        QList<std::pair<QString, olmar::TColor>> lines;
        for (int i = linesSeen; i < form->LogRichEdit->lineCount(); ++i)
            lines.append({form->LogRichEdit->lineText(i).mid(10), form->LogRichEdit->lineColor(i)});
        linesSeen = form->LogRichEdit->lineCount();
        return lines;
    }
    // The same lines, their texts only.
    QStringList newTexts()
    {
        QStringList texts;
        for (const auto &line : newLines())
            texts << line.first;
        return texts;
    }

    QTemporaryDir dir;
    QString path = dir.path(); // the program's folder: its settings and its log
    VirtualClock clock;
    ScriptedDialogs dialogs;
    olmar::sim::SimLink link;
    SimPortHub hub;
    QStringList ports;
    std::unique_ptr<olmar::TForm1> form;
    UnitInbox inbox{link};
    int linesSeen = 1; // the pane's first line is left out
};

} // namespace olmartest
