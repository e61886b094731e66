// olmar7-bench: measures the configurator against the simulated unit (olmar7-sim) on a
// pseudo-terminal, in real time, with the real main window and the real serial port:
//
//  1. the connect over a direct line up to the end of the full read, the three tab reads
//     ("Считать" on "Параметры устройства", "Датчики", "Корректоры"), the settings write of
//     all 15 rows and the two tab writes ("Записать" on "Датчики", "Корректоры", with values
//     edited before each run so that every run sends alike requests), each as a ratio of the
//     measured time to its floor (median over several runs);
//  2. the processor time the configurator uses during a dial that is never answered;
//  3. the time and memory of 100 000 log lines through the pane and "Log.txt", and how long
//     an append, a repaint, a page scroll, finding text and copying every line take once the
//     pane holds them;
//  4. the command line's write of one profile against the window's writes of the same values;
//  5. the resident memory after 1 GB sent without pause through an idle connection (a
//     faulty adapter or a network serial bridge), and the processor time it cost;
//  6. `olmar7ctl apply` to 1, 2, 4 and 8 simulated units as a ratio to one unit.
//
// The floor of an exchange is the time an ideal reader needs against the simulated line:
// the reader polls every 100 ms from the moment of the write and takes at most its per-pass
// count of bytes each time; the line carries 10 bits per byte at the baud rate in both
// directions, and the unit waits its reply delay before answering. The answer is complete
// at the first poll at which the reader's own completion test holds, so each exchange costs
// a whole number of 100 ms passes. The floor of an operation is the sum of its exchanges
// plus its fixed waits. The floors are computed with the simulator's own line model
// (olmar::sim::SimLink), so they follow whatever answers the simulated unit gives.
//
// Every figure is printed as one line "name key=value ...". The program exits 0 once it
// has measured (with --strict: only when every target is met), 2 when it cannot run.

#include "LineFlood.h"
#include "SimLink.h"
#include "core/connection/Clock.h"
#include "core/connection/Connection.h"
#include "core/connection/EventLog.h"
#include "core/connection/Readers.h"
#include "core/serial/QtComPort.h"
#include "core/connection/Dialogs.h"
#include "core/device/DeviceValues.h"
#include "gui/widgets/FormUtils.h"
#include "gui/MainForm.h"
#include "gui/widgets/LogFindBar.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <time.h>
#include <vector>

using namespace olmar;
using olmar::sim::SimLink;

namespace {

constexpr int kBaud = 9600;
constexpr qint64 kReplyDelayMs = 50; // olmar7-sim's default
constexpr qint64 kPassMs = 100;      // the readers' pass
const QString kPhone = QStringLiteral("89001234567");

struct Options {
    QString sim;
    int runs = 5;
    int logLines = 100000;
    int logBudgetS = 120; // the log figure stops here and reports how far it got
    bool dial = true;
    bool reads = true;
    bool log = true;
    bool fleet = true;
    QString ctlProgram; // olmar7ctl, for the fleet figure
    bool ctl = true;
    int floodMb = 1024; // pushed through the idle connection; 0: no flood figure
    bool strict = false;
};

bool g_allMet = true;

void figure(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void note(const QString &line) { figure(QStringLiteral("# ") + line); }

QString ms(double v, int decimals = 0) { return QString::number(v, 'f', decimals); }

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString joined(const std::vector<double> &v, int decimals = 0)
{
    QStringList parts;
    for (double x : v)
        parts << ms(x, decimals);
    return parts.join(QLatin1Char(','));
}

QString verdict(bool met)
{
    if (!met)
        g_allMet = false;
    return met ? QStringLiteral("met=yes") : QStringLiteral("met=no");
}

// ---- process figures -------------------------------------------------------------------

double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec)
        + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Processor time of the calling thread alone (user + system).
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

long maxRssKb()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

long currentRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void settle(int msWithEvents = 50)
{
    // Lets queued events (scrolling, repaints, port notifications) run before a measurement.
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    } while (t.elapsed() < msWithEvents);
}

// ---- the simulator ---------------------------------------------------------------------

class SimServer {
public:
    explicit SimServer(QString program) : program_(std::move(program)) {}
    ~SimServer() { stop(); }

    // The device the simulator serves; empty when it does not start.
    QString start(const QStringList &args)
    {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(program_, args);
        if (!process_.waitForStarted(5000))
            return {};
        for (int i = 0; i < 100 && !process_.canReadLine(); ++i)
            process_.waitForReadyRead(100);
        return QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

private:
    QString program_;
    QProcess process_;
};

// The simulator's options for a unit on a direct line at the benchmark's speed and delay.
QStringList unitLineArgs()
{
    return {QStringLiteral("--baud"), QString::number(kBaud), QStringLiteral("--reply-delay"),
            QString::number(kReplyDelayMs)};
}

// ---- dialogs that never block ----------------------------------------------------------

class RecordingDialogs final : public Dialogs {
public:
    void information(const QString &text, const QString &) override { shown << text; }
    bool question(const QString &text, const QString &) override
    {
        shown << text;
        return answerYes;
    }
    bool answerYes = false;
    void error(const QString &text) override { shown << text; }
    QStringList shown;
};

// ---- the floor model -------------------------------------------------------------------

// An ideal reader on the simulated line: polls every 100 ms from the write, takes at most
// `chunk` bytes a poll, stops at the first poll at which `complete` holds.
class FloorModel {
public:
    using Complete = std::function<bool(const QString &)>;

    explicit FloorModel(SimLink::Kind kind) : link_(kind, kBaud)
    {
        link_.unit().setReplyDelayMs(kReplyDelayMs);
        link_.unit().setClock(QDateTime::currentDateTime(), 0);
    }

    // Time of one request and its answer, in whole passes.
    qint64 exchange(const QString &request, int chunk, const Complete &complete, bool emptyAfter = false)
    {
        const qint64 start = t_;
        link_.receive(textToBytes(request), t_);
        QString got;
        for (int pass = 0; pass < 600; ++pass) {
            t_ += kPassMs;
            got += bytesToText(link_.takeArrived(t_, chunk));
            if (complete(got))
                break;
        }
        if (emptyAfter)
            link_.dropArrived(t_);
        return t_ - start;
    }
    void wait(qint64 ms) { t_ += ms; }
    qint64 now() const { return t_; }

    static Complete ok()
    {
        return [](const QString &s) {
            return Readers::containsMarker(s, QStringLiteral("OK\r\n"))
                || Readers::containsMarker(s, QStringLiteral("NO CARRIER\r\n"));
        };
    }
    static Complete longAnswer(const QString &marker, int size)
    {
        return [marker, size](const QString &s) {
            return Readers::containsMarker(s, marker) && s.endsWith(QStringLiteral("\r\n")) && s.size() > size;
        };
    }

private:
    SimLink link_;
    qint64 t_ = 0;
};

// The settings read starts with a flush that waits until the whole-second count since its
// start exceeds 1: with the start `phaseMs` into a second, that is the first 100 ms pass
// at or after the second boundary two seconds on.
qint64 flushFloorMs(qint64 phaseMs)
{
    const qint64 passes = (2000 - phaseMs + kPassMs - 1) / kPassMs;
    return passes * kPassMs;
}

qint64 connectFloorMs()
{
    // A direct connect opens the port (no fixed wait) and runs the full read.
    FloorModel m(SimLink::Kind::Direct);
    return m.exchange(QStringLiteral("group_info\r\n"), 1000,
                      FloorModel::longAnswer(QStringLiteral("[END GROUP_INFO]"), 500), true);
}

qint64 settingsFloorMs(qint64 phaseMs)
{
    FloorModel m(SimLink::Kind::Direct);
    m.wait(flushFloorMs(phaseMs));
    m.exchange(QStringLiteral("header\r\n"), 1000, FloorModel::longAnswer(QStringLiteral("Sensor06: "), 300), true);
    m.exchange(QStringLiteral("ReadArchive4\r\n"), 70, FloorModel::ok());
    return m.now();
}

// Ordinary requests one after the other, each read by Readotv (70 bytes a pass).
qint64 exchangesFloorMs(const QStringList &requests)
{
    FloorModel m(SimLink::Kind::Direct);
    for (const QString &r : requests)
        m.exchange(r + QStringLiteral("\r\n"), 70, FloorModel::ok());
    return m.now();
}

qint64 sensorsFloorMs()
{
    QStringList requests = {QStringLiteral("register"), QStringLiteral("ESTATSENS")};
    for (int n = 1; n <= 6; ++n)
        requests << QStringLiteral("Mask%1").arg(n);
    requests << QStringLiteral("BATTERY") << QStringLiteral("LowAlarmWarning") << QStringLiteral("LowAlarmEvent")
             << QStringLiteral("sample");
    return exchangesFloorMs(requests);
}

qint64 correctorsFloorMs()
{
    QStringList requests;
    for (const char *key : {"NAME_CORRECTOR", "SN_CORRECTOR", "VER_CORRECTOR", "BrInt", "ReadArchive"})
        for (int n = 1; n <= 3; ++n)
            requests << QString::fromLatin1(key) + QString::number(n);
    return exchangesFloorMs(requests);
}

// The writes: before each run the values are edited so that every run sends the same kind
// of requests; the floor is that of the requests the run sends.

// Sensor 1's alarm level and reaction differ from what was read, and so do the threshold,
// its reaction and the period (whose read copies a write leaves as they are): "ESTATSENS=",
// "Mask1=", "BATTERY", "LowAlarmWarning=", "LowAlarmEvent=", "sample=".
QStringList editSensors(SensorsValues &tab)
{
    const bool opening = tab.SensorAlarmRead[1] == AlarmLevelNames.at(1);
    tab.setCell(SensorsValues::AlarmColumn, 1, AlarmLevelNames.at(opening ? 0 : 1));
    const int code = int((ReactionNames.indexOf(tab.SensorReactionRead[1]) + 1) % ReactionNames.size());
    tab.setCell(SensorsValues::ReactionColumn, 1, ReactionNames.at(code));
    tab.threshold = tab.LowAlarmWarningRead == QLatin1String("3.4") ? QStringLiteral("3.5") : QStringLiteral("3.4");
    tab.thresholdReaction = ReactionNames.indexOf(tab.LowAlarmEventRead) == 2 ? 3 : 2;
    tab.period = QString::number(tab.SampleRead == 20 ? 25 : 20);
    tab.changed();
    qint32 levels = 0;
    for (int n = 1; n <= SensorsValues::SensorCount; ++n)
        levels |= tab.cell(SensorsValues::AlarmColumn, n) == AlarmLevelNames.at(1) ? 1 << (n - 1) : 0;
    return {QStringLiteral("ESTATSENS=%1").arg(levels), QStringLiteral("Mask1=%1").arg(code), QStringLiteral("BATTERY"),
            QStringLiteral("LowAlarmWarning=") + tab.threshold, QStringLiteral("LowAlarmEvent=%1").arg(tab.thresholdReaction),
            QStringLiteral("sample=") + tab.period};
}

// Connector X11's serial number, X10's speed and X15's start date differ from what was read:
// "SN_CORRECTOR3=", "BrInt1=", "ReadArchive2=".
QStringList editCorrectors(CorrectorsValues &tab, int run)
{
    const QString serial = QString::number(90000 + run);
    const QString speed = tab.CorrectorSpeedRead[1] == QLatin1String("9600") ? QStringLiteral("19200") : QStringLiteral("9600");
    const QString day = QStringLiteral("%1").arg(run % 28 + 1, 2, 10, QLatin1Char('0'));
    tab.setCell(CorrectorsValues::SerialColumn, 3, serial);
    tab.setCell(CorrectorsValues::SpeedColumn, 1, speed);
    tab.setCell(CorrectorsValues::DateColumn, 2, day + QStringLiteral(".03.2024, 07:08:09"));
    tab.changed();
    return {QStringLiteral("SN_CORRECTOR3=") + serial, QStringLiteral("BrInt1=") + speed,
            QStringLiteral("ReadArchive2=") + day + QStringLiteral(".03.2024 07:08:09")};
}

// The settings write with every row changed: key, the row, its value as the list shows it and
// as the unit receives it, in the order the write sends them. Sets 0 and 1 differ in every
// row and have the same lengths, so runs alternate between them and each sends all 15 rows.
struct SettingsWriteRow {
    QString key;
    int row;
    QString shown;
    QString sent;
};

std::vector<SettingsWriteRow> settingsWriteSet(int set)
{
    const QString n = QString::number(set % 2);
    const auto same = [](const char *key, int row, const QString &value) {
        return SettingsWriteRow{QString::fromLatin1(key), row, value, value};
    };
    const auto phone = [&n](const char *key, int row) {
        return SettingsWriteRow{QString::fromLatin1(key), row, QStringLiteral("8-916000000") + n,
                                QStringLiteral("8916000000") + n};
    };
    return {
        same("GPRSapn", 0, QStringLiteral("apn.") + n), same("GPRSlogin", 1, QStringLiteral("login") + n),
        same("GPRSpass", 2, QStringLiteral("pass") + n), same("ipaddress", 3, QStringLiteral("10.0.0.") + n + ":21"),
        same("FTPlogin", 4, QStringLiteral("ftp") + n), same("FTPpass", 5, QStringLiteral("ftppass") + n),
        same("GSMstart", 6, QStringLiteral("0%1:00:00").arg(1 + set % 2)), same("GSMlen", 7, QStringLiteral("3") + n),
        same("GPRSstart", 8, QStringLiteral("0%1:30:00").arg(3 + set % 2)), same("GPRSlen", 9, QStringLiteral("4") + n),
        phone("mobile1", 10), phone("mobile2", 11), phone("mobile3", 12),
        same("date", 13, QStringLiteral("0%1.01.2025 10:00:00").arg(1 + set % 2)),
        same("ReadArchive4", 14, QStringLiteral("0%1.01.2024 00:00:00").arg(1 + set % 2)),
    };
}

qint64 settingsWriteFloorMs(int set)
{
    FloorModel m(SimLink::Kind::Direct);
    for (const SettingsWriteRow &r : settingsWriteSet(set))
        m.exchange(r.key + QLatin1Char('=') + r.sent + QStringLiteral("\r\n"), 70, FloorModel::ok());
    return m.now();
}

// ---- the window --------------------------------------------------------------------------

// The real clock, which also notes when the first blocking sleep after mark() began: the
// first pass of the first reader, i.e. the moment the operation's first request had been
// written. What lies before it is the operation's set-up (for the connect: saving the
// settings and opening the port).
class MarkingClock final : public Clock {
public:
    QDateTime now() const override { return sys_.now(); }
    quint32 tickMs() const override { return sys_.tickMs(); }
    void sleepMs(int ms) override
    {
        if (firstSleepNs_ < 0)
            firstSleepNs_ = mark_.nsecsElapsed();
        sys_.sleepMs(ms);
    }
    void waitProcessingEvents(int ms) override { sys_.waitProcessingEvents(ms); }

    void mark()
    {
        mark_.start();
        firstSleepNs_ = -1;
    }
    // Milliseconds from mark() to the first sleep; -1 when none came.
    double untilFirstSleepMs() const { return firstSleepNs_ < 0 ? -1 : double(firstSleepNs_) / 1e6; }

private:
    SystemClock sys_;
    QElapsedTimer mark_;
    qint64 firstSleepNs_ = -1;
};

class Window {
public:
    Window(const QString &device, const QString &type)
    {
        QFile ini(dir_.filePath(QStringLiteral("OLMARConfig.ini")));
        if (ini.open(QIODevice::WriteOnly)) {
            ini.write(QStringLiteral("[GSMSET]\r\nNumbCom=%1\r\nSpeed=9600\r\nTypeConnect=%2\r\nPhone=%3\r\n")
                          .arg(device, type, kPhone)
                          .toUtf8());
            ini.close();
        }
        form = std::make_unique<TForm1>(
            clock_, dialogs, [] { return std::make_unique<QtComPort>(); }, QStringList{QStringLiteral("-kulbit")},
            dir_.path(), [device] { return device.isEmpty() ? QStringList{} : QStringList{device}; });
        form->resize(1000, 760);
        form->show();
        if (!device.isEmpty())
            form->CmbComNum->setCurrentText(device);
        form->RadioGroup1->setItemIndex(type == QStringLiteral("gsm") ? 1 : 0);
        form->RadioGroup1Click();
        form->Edit2->setText(kPhone);
        settle(200);
    }
    ~Window()
    {
        if (form && form->connection().portIsOpen())
            form->Button14Click();
        form.reset();
    }

    LogPane &pane() { return *form->LogRichEdit; }

    // The red lines the pane gained since line `from`.
    QStringList redLinesSince(int from)
    {
        QStringList red;
        for (int i = from; i < pane().lineCount(); ++i)
            if (pane().lineColor(i) == clRed)
                red << pane().lineText(i);
        return red;
    }
    bool connected() { return form->connection().portIsOpen() && form->Button14->isEnabled(); }

    MarkingClock &clock() { return clock_; }

    RecordingDialogs dialogs;
    std::unique_ptr<TForm1> form;

private:
    QTemporaryDir dir_;
    MarkingClock clock_;
};

// Waits until the wall clock is `phaseMs` into a second (at least 50 ms from now).
qint64 alignToPhase(qint64 phaseMs)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 wait = (phaseMs - now % 1000 + 1000) % 1000;
    if (wait < 50)
        wait += 1000;
    QThread::msleep(static_cast<unsigned long>(wait));
    return QDateTime::currentMSecsSinceEpoch() % 1000;
}

struct RatioResult {
    std::vector<double> measured;
    std::vector<double> floors;
    std::vector<double> ratios;
    std::vector<double> setups; // from the click to the first reader's first pass
    QStringList failures;
};

void reportRatio(const QString &name, const RatioResult &r, const QString &floorText)
{
    const double m = median(r.ratios);
    QString line =
        QStringLiteral("%1 median=%2 runs=%3 floor_ms=%4 measured_ms=%5 ratios=%6 setup_ms=%7 target<=1.05 %8")
            .arg(name, ms(m, 3))
            .arg(r.ratios.size())
            .arg(floorText, joined(r.measured), joined(r.ratios, 3), ms(median(r.setups), 1),
                 verdict(!r.ratios.empty() && r.failures.isEmpty() && m <= 1.05));
    if (!r.failures.isEmpty())
        line += QStringLiteral(" failures=\"%1\"").arg(r.failures.join(QStringLiteral(" | ")));
    figure(line);
}

// ---- 1. connect and tab reads --------------------------------------------------------------

bool benchReads(const Options &o)
{
    SimServer sim(o.sim);
    const QString device = sim.start(unitLineArgs());
    if (device.isEmpty()) {
        note(QStringLiteral("olmar7-sim did not start: ") + o.sim);
        return false;
    }
    Window w(device, QStringLiteral("line"));

    // Connect ("Подключиться", direct line) up to the end of the full read.
    RatioResult connect;
    const double connectFloor = double(connectFloorMs());
    for (int run = 0; run < o.runs; ++run) {
        settle();
        const int from = w.pane().lineCount();
        QElapsedTimer t;
        w.clock().mark();
        t.start();
        w.form->Button12Click();
        const double took = double(t.nsecsElapsed()) / 1e6;
        const double setup = w.clock().untilFirstSleepMs();

        const QStringList red = w.redLinesSince(from);
        if (!w.connected() || !red.isEmpty()) {
            connect.failures << QStringLiteral("run %1: %2").arg(run + 1).arg(red.join(QStringLiteral("; ")));
        } else {
            connect.measured.push_back(took);
            connect.floors.push_back(connectFloor);
            connect.ratios.push_back(took / connectFloor);
            connect.setups.push_back(setup);
        }
        settle();
        if (w.form->connection().portIsOpen())
            w.form->Button14Click();
    }
    reportRatio(QStringLiteral("connect_full_read_ratio"), connect, ms(connectFloor));

    // The tab reads run on one connection.
    settle();
    w.form->Button12Click();
    if (!w.connected()) {
        note(QStringLiteral("the connect for the tab reads failed"));
        return false;
    }

    struct TabRead {
        QString name;
        std::function<void()> click;
        std::function<qint64(qint64 phaseMs)> floor;
        QString lastLine; // the operation's closing line, proof that it ran to its end
        std::function<void(int run)> prepare = [](int) {};
    };
    // "Записать" is answered Yes; the reads ask nothing.
    w.dialogs.answerYes = true;
    int writeSet = 0;
    QStringList writeRequests; // what the prepared write sends
    DeviceValues &values = w.form->Device;
    const std::vector<TabRead> reads = {
        {QStringLiteral("settings_read_ratio"), [&w] { w.form->Button1->click(); }, settingsFloorMs,
         QStringLiteral("Считывание настроек завершено")},
        {QStringLiteral("sensors_read_ratio"), [&w] { w.form->Button9->click(); }, [](qint64) { return sensorsFloorMs(); },
         QStringLiteral("Считывание состояния датчиков завершено.")},
        {QStringLiteral("correctors_read_ratio"), [&w] { w.form->Button8->click(); },
         [](qint64) { return correctorsFloorMs(); },
         QStringLiteral("Считывание параметров соединения с корректорами завершено")},
        // The rows take their new values just before the click (well under a millisecond).
        {QStringLiteral("settings_write_ratio"),
         [&w, &writeSet] {
             for (const SettingsWriteRow &r : settingsWriteSet(++writeSet))
                 w.form->Device.settings.setValue(r.row, r.shown);
             w.form->Device.settings.changed();
             w.form->Button2->click();
         },
         [&writeSet](qint64) { return settingsWriteFloorMs(writeSet); }, QStringLiteral("Запись настроек завершена")},
        {QStringLiteral("sensors_write_ratio"), [&w] { w.form->Button10->click(); },
         [&](qint64) { return exchangesFloorMs(writeRequests); }, QStringLiteral("Перезапись параметров датчиков завершена."),
         [&](int) { writeRequests = editSensors(values.sensors); }},
        {QStringLiteral("correctors_write_ratio"), [&w] { w.form->Button11->click(); },
         [&](qint64) { return exchangesFloorMs(writeRequests); },
         QStringLiteral("Перезапись параметров опроса корректоров завершена."),
         [&](int run) { writeRequests = editCorrectors(values.correctors, run); }},
    };
    // The settings read's flush ends on a whole-second boundary, so every run starts at the
    // same point of a second: 350 ms in, mid-way between two pass boundaries of the flush.
    constexpr qint64 kPhaseMs = 350;
    for (const TabRead &read : reads) {
        RatioResult r;
        std::vector<double> floors;
        for (int run = 0; run < o.runs; ++run) {
            read.prepare(run);
            settle();
            const int from = w.pane().lineCount();
            const qint64 phase = alignToPhase(kPhaseMs);
            QElapsedTimer t;
            w.clock().mark();
            t.start();
            read.click();
            const double took = double(t.nsecsElapsed()) / 1e6;
            const double setup = w.clock().untilFirstSleepMs();
            const double floor = double(read.floor(phase));
            const QStringList red = w.redLinesSince(from);
            bool finished = false;
            for (int i = from; i < w.pane().lineCount(); ++i)
                finished = finished || w.pane().lineText(i).endsWith(read.lastLine);
            if (!red.isEmpty() || !finished || !w.connected()) {
                r.failures << QStringLiteral("run %1: %2").arg(run + 1).arg(
                    red.isEmpty() ? QStringLiteral("did not finish") : red.join(QStringLiteral("; ")));
                continue;
            }
            r.measured.push_back(took);
            r.floors.push_back(floor);
            r.ratios.push_back(took / floor);
            r.setups.push_back(setup);
        }
        reportRatio(read.name, r, r.floors.empty() ? QStringLiteral("-") : ms(median(r.floors)));
    }
    settle();
    w.form->Button14Click();
    return true;
}

// ---- 2. processor time of an unanswered dial -------------------------------------------------

bool benchDial(const Options &o)
{
    SimServer sim(o.sim);
    const QString device = sim.start({QStringLiteral("--baud"), QString::number(kBaud), QStringLiteral("--modem"),
                                      QStringLiteral("--dial"), QStringLiteral("NONE")});
    if (device.isEmpty()) {
        note(QStringLiteral("olmar7-sim --modem did not start: ") + o.sim);
        return false;
    }
    Window w(device, QStringLiteral("gsm"));
    settle();
    const int from = w.pane().lineCount();
    const double cpu0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    w.form->Button12Click();
    const double wall = double(t.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    bool timedOut = false;
    for (const QString &line : w.redLinesSince(from))
        timedOut = timedOut || line.contains(QStringLiteral("Не удалось дозвониться по номеру"));
    const double percent = wall > 0 ? 100.0 * cpu / wall : 0;
    figure(QStringLiteral("dial_unanswered_cpu_percent value=%1 cpu_s=%2 wall_s=%3 dial_timed_out=%4 target<5 %5")
               .arg(ms(percent, 2), ms(cpu, 3), ms(wall, 1), timedOut ? QStringLiteral("yes") : QStringLiteral("no"),
                    verdict(timedOut && percent < 5.0)));
    return true;
}

// ---- 3. the log --------------------------------------------------------------------------

// Where one log line's time goes: the pane (with and without the pending events each line
// runs), the file alone, and both (_Outlog), each
// measured on a fresh window over the same number of lines, in wall and processor time.
void benchLogLineCost()
{
    constexpr int kLines = 2000;
    const QString text = QStringLiteral("Реакция на срабатывание датчика %1 считана.");
    struct Way {
        const char *name;
        std::function<void(EventLog &, const QString &)> log;
    };
    const Way ways[] = {
        {"pane", [](EventLog &l, const QString &m) { l.OutlogDisplay(m, clBlue); }},
        // The pane's document alone: the line appended, no pending events run.
        {"append", [](EventLog &l, const QString &m) { l.lines().appendLine(m, clBlue); }},
        {"file", [](EventLog &l, const QString &m) { l.WriteToLog(m); }},
        {"both", [](EventLog &l, const QString &m) { l._Outlog(m, clBlue); }},
    };
    QStringList parts;
    for (const Way &way : ways) {
        Window w(QString(), QStringLiteral("line"));
        EventLog &log = w.form->eventLog();
        const double cpu0 = cpuSeconds();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kLines; ++i)
            way.log(log, text.arg(i % 6 + 1));
        const double wallUs = double(t.nsecsElapsed()) / 1e3 / kLines;
        const double cpuUs = (cpuSeconds() - cpu0) * 1e6 / kLines;
        parts << QStringLiteral("%1_wall=%2 %1_cpu=%3").arg(QString::fromLatin1(way.name), ms(wallUs), ms(cpuUs));
    }
    figure(QStringLiteral("log_line_cost_us lines=%1 %2").arg(kLines).arg(parts.join(QLatin1Char(' '))));
}

// Finding in the full pane through its find bar, each step with the repaint it causes: a
// text typed at once (all lines searched), one that no line holds, every keystroke of a
// text typed letter by letter, and F3 to the next match; then copying every line.
void benchFindAndCopy(Window &w)
{
    LogPane &pane = w.pane();
    LogFindBar &bar = *w.form->LogFind;
    bar.open();
    const auto timed = [&](const std::function<void()> &step) {
        QElapsedTimer t;
        t.start();
        step();
        pane.viewport()->repaint();
        return double(t.nsecsElapsed()) / 1e6;
    };
    const auto type = [&](const QString &text) { return timed([&] { bar.field()->setText(text); }); };
    type(QString());
    const double firstMatch = type(QStringLiteral("серийный"));
    // The rest of the lines are searched slice by slice from the event loop.
    QElapsedTimer counting;
    counting.start();
    while (!pane.search().complete())
        QCoreApplication::processEvents();
    const double countMs = firstMatch + double(counting.nsecsElapsed()) / 1e6;
    const int matching = pane.search().matchCount();
    type(QString());
    const double noMatch = type(QStringLiteral("нет такой строки"));
    type(QString());
    std::vector<double> keystrokes;
    const QString typed = QStringLiteral("датчика 4");
    for (int i = 1; i <= typed.size(); ++i)
        keystrokes.push_back(type(typed.left(i)));
    std::vector<double> nexts;
    for (int i = 0; i < 100; ++i)
        nexts.push_back(timed([&] {
            QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
            QApplication::sendEvent(bar.field(), &f3);
        }));
    const double keyMax = *std::max_element(keystrokes.begin(), keystrokes.end());
    const double nextMax = *std::max_element(nexts.begin(), nexts.end());
    QStringList eachKey;
    for (double k : keystrokes)
        eachKey << ms(k, 1);
    figure(QStringLiteral("log_find_ms lines=%1 first_match=%2 matching_lines=%3 counted_after=%4 no_match=%5 "
                          "keystroke_max=%6 keystrokes=%7 next_median=%8 next_max=%9 target<16 %10")
               .arg(pane.lineCount())
               .arg(ms(firstMatch, 2))
               .arg(matching)
               .arg(ms(countMs, 1), ms(noMatch, 2), ms(keyMax, 2), eachKey.join(QLatin1Char('/')),
                    ms(median(nexts), 3), ms(nextMax, 3),
                    verdict(firstMatch < 16.0 && noMatch < 16.0 && keyMax < 16.0 && median(nexts) < 16.0)));
    bar.close();

    pane.selectAll();
    QString copied;
    const double copyMs = timed([&] {
        pane.copy();
        copied = QApplication::clipboard()->text();
    });
    figure(QStringLiteral("log_copy_all_ms lines=%1 value=%2 chars=%3 target<100 %4")
               .arg(pane.selectionLast() - pane.selectionFirst() + 1)
               .arg(ms(copyMs, 1))
               .arg(copied.size())
               .arg(verdict(copyMs < 100.0)));
}

void benchLog(const Options &o)
{
    Window w(QString(), QStringLiteral("line"));
    EventLog &log = w.form->eventLog();
    LogPane &pane = w.pane();
    settle(200);

    const long rss0 = currentRssKb();
    const long maxRss0 = maxRssKb();
    const QStringList texts = {QStringLiteral("Реакция на срабатывание датчика %1 считана."),
                               QStringLiteral("Не удалось считать серийный номер корректора [разъем X1%1]!"),
                               QStringLiteral("Считывание состояния датчиков...%1")};
    const TColor colors[] = {clBlue, clRed, clGreen};

    QElapsedTimer total;
    total.start();
    int done = 0;
    double firstThousandMs = 0, lastThousandMs = 0;
    QElapsedTimer block;
    block.start();
    for (; done < o.logLines; ++done) {
        if (done % 1000 == 0) {
            const double b = double(block.nsecsElapsed()) / 1e6;
            if (done == 1000)
                firstThousandMs = b;
            lastThousandMs = b;
            block.restart();
            if (total.elapsed() > qint64(o.logBudgetS) * 1000)
                break;
        }
        log._Outlog(texts[done % 3].arg(done % 6 + 1), colors[done % 3]);
    }
    if (done == o.logLines)
        lastThousandMs = double(block.nsecsElapsed()) / 1e6;
    const double seconds = double(total.nsecsElapsed()) / 1e9;
    settle(200);
    const long rss1 = currentRssKb();
    const long maxRss1 = maxRssKb();
    const qint64 fileBytes = QFileInfo(log.logFilePath()).size();
    figure(QStringLiteral("log_lines_time_s value=%1 lines=%2 of=%3 first_1000_ms=%4 last_1000_ms=%5 target<2 %6")
               .arg(ms(seconds, 2))
               .arg(done)
               .arg(o.logLines)
               .arg(ms(firstThousandMs, 1), ms(lastThousandMs, 1), verdict(done == o.logLines && seconds < 2.0)));
    figure(QStringLiteral("log_lines_memory_mb rss_delta=%1 maxrss_delta=%2 rss_after=%3 log_file_mb=%4 pane_lines=%5 "
                          "target<20 %6")
               .arg(ms(double(rss1 - rss0) / 1024, 1), ms(double(maxRss1 - maxRss0) / 1024, 1),
                    ms(double(rss1) / 1024, 1), ms(double(fileBytes) / 1048576, 1))
               .arg(pane.lineCount())
               .arg(verdict(double(rss1 - rss0) / 1024 < 20.0)));

    // The pane once it holds them: one more line each (with the scroll to the bottom the
    // append schedules), a full repaint of the visible part, and page-wise scrolling.
    std::vector<double> appends;
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer t;
        t.start();
        log._Outlog(texts[0].arg(i % 6 + 1), clBlue);
        QCoreApplication::processEvents(); // the scroll to the newest line
        appends.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    QScrollBar *bar = pane.verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    std::vector<double> repaints;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        pane.viewport()->repaint();
        repaints.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::vector<double> pages;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->value() - bar->pageStep());
        pane.viewport()->repaint();
        pages.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double appendMax = *std::max_element(appends.begin(), appends.end());
    figure(QStringLiteral("log_append_at_end_ms median=%1 max=%2 appends=100 follows_newest=%3 target<16 %4")
               .arg(ms(median(appends), 2), ms(appendMax, 2), atBottom ? QStringLiteral("yes") : QStringLiteral("no"),
                    verdict(atBottom && median(appends) < 16.0)));
    figure(QStringLiteral("log_repaint_ms median=%1 max=%2 repaints=20 target<16 %3")
               .arg(ms(median(repaints), 2), ms(*std::max_element(repaints.begin(), repaints.end()), 2),
                    verdict(median(repaints) < 16.0)));
    figure(QStringLiteral("log_page_scroll_ms median=%1 max=%2 pages=20 target<16 %3")
               .arg(ms(median(pages), 2), ms(*std::max_element(pages.begin(), pages.end()), 2),
                    verdict(median(pages) < 16.0)));
    benchFindAndCopy(w);
}

// ---- 4. the command line's write against the window's --------------------------------------

// The same three changes (a settings row, a sensor reaction, a corrector speed), made in
// turn through the window (connect, the three tabs' writes, disconnect) and through
// `olmar7ctl write --yes` (a new process: connect, write, read back, disconnect). Each run
// changes the values back, so both always write three.
bool benchCtlWrite(const Options &o)
{
    const QString ctl = QFileInfo(o.sim).dir().filePath(QStringLiteral("olmar7ctl"));
    if (!QFileInfo(ctl).isExecutable()) {
        note(QStringLiteral("no olmar7ctl beside the simulator: ctl_write_ratio left out"));
        return true;
    }
    SimServer sim(o.sim);
    const QString device = sim.start(unitLineArgs());
    if (device.isEmpty()) {
        note(QStringLiteral("olmar7-sim did not start: ") + o.sim);
        return false;
    }
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("unit.json"));
    struct Values {
        QString length, reaction, speed;
    };
    const Values sets[] = {{QStringLiteral("45"), QStringLiteral("Передать СМС"), QStringLiteral("19200")},
                           {QStringLiteral("30"), QStringLiteral("Нет реакции"), QStringLiteral("9600")}};
    std::vector<double> window, command, ratios;
    QStringList failures;
    Window w(device, QStringLiteral("line"));
    w.dialogs.answerYes = true;
    for (int run = 0; run < o.runs; ++run) {
        settle();
        const Values &a = sets[0];
        QElapsedTimer t;
        t.start();
        w.form->Button12Click();
        DeviceValues &d = w.form->Device;
        d.settings.setValue(9, a.length);
        d.sensors.setCell(SensorsValues::ReactionColumn, 2, a.reaction);
        d.correctors.setCell(CorrectorsValues::SpeedColumn, 1, a.speed);
        d.settings.changed();
        d.sensors.changed();
        d.correctors.changed();
        w.form->Button2->click();
        w.form->Button10->click();
        w.form->Button11->click();
        w.form->Button14Click();
        const double windowMs = double(t.nsecsElapsed()) / 1e6;

        const Values &b = sets[1];
        QFile file(profile);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("{\"settings\": {\"GPRSlen\": \"%1\"}, \"sensors\": {\"Mask2\": \"%2\"}, "
                                  "\"correctors\": {\"BrInt1\": \"%3\"}}")
                       .arg(b.length, b.reaction, b.speed)
                       .toUtf8());
        file.close();
        settle();
        QProcess p;
        t.restart();
        p.start(ctl, {QStringLiteral("write"), QStringLiteral("--yes"), QStringLiteral("-q"), QStringLiteral("--port"),
                      device, QStringLiteral("--log"), dir.filePath(QStringLiteral("Log.txt")), profile});
        const bool done = p.waitForFinished(120000);
        const double commandMs = double(t.nsecsElapsed()) / 1e6;
        if (!done || p.exitCode() != 0) {
            failures << QStringLiteral("run %1: %2").arg(run + 1).arg(QString::fromUtf8(p.readAllStandardError()).trimmed());
            continue;
        }
        window.push_back(windowMs);
        command.push_back(commandMs);
        ratios.push_back(commandMs / windowMs);
    }
    QString line = QStringLiteral("ctl_write_ratio median=%1 runs=%2 window_ms=%3 ctl_ms=%4 ratios=%5 "
                                  "(the command also starts a process and reads the unit back)")
                       .arg(ms(median(ratios), 3))
                       .arg(ratios.size())
                       .arg(joined(window), joined(command), joined(ratios, 3));
    if (!failures.isEmpty())
        line += QStringLiteral(" failures=\"%1\"").arg(failures.join(QStringLiteral(" | ")));
    figure(line);
    return true;
}

// ---- 5. a flooding line --------------------------------------------------------------------

// The window's connection holds an open port on a line that sends without pause while no
// exchange runs; the event loop runs as it does between two operations. The figures: the
// resident memory before and after, and the processor time of the program's thread (the
// sending thread is the line's, not the program's).
void benchFlood(const Options &o)
{
    sim::LineFlood line;
    if (!line.ok()) {
        note(QStringLiteral("line_flood: no pseudo-terminal"));
        return;
    }
    Window w(QString(), QStringLiteral("line"));
    ComPort &port = w.form->connection().newPort();
    port.settings().port = line.devicePath();
    try {
        port.Open();
    } catch (const std::exception &e) {
        note(QStringLiteral("line_flood: the port did not open: ") + QString::fromLocal8Bit(e.what()));
        return;
    }
    settle();
    const long rss0 = currentRssKb();
    const double cpu0 = threadCpuSeconds();
    QElapsedTimer t;
    t.start();
    const qint64 total = qint64(o.floodMb) * 1024 * 1024;
    line.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (line.bytesSent() >= total)
            loop.quit();
    });
    check.start(50);
    loop.exec();
    line.stop();
    settle();
    const double cpu = threadCpuSeconds() - cpu0;
    const double wall = double(t.elapsed()) / 1000;
    const long rss1 = currentRssKb();
    const double pushedMb = double(line.bytesSent()) / 1048576;
    const double deltaMb = double(rss1 - rss0) / 1024;
    figure(QStringLiteral("line_flood_memory_mb pushed_mb=%1 rss_delta=%2 rss_after=%3 buffered_bytes=%4 target<10 %5")
               .arg(ms(pushedMb), ms(deltaMb, 1), ms(double(rss1) / 1024, 1))
               .arg(static_cast<QtComPort &>(port).bufferedBytes())
               .arg(verdict(deltaMb < 10.0)));
    figure(QStringLiteral("line_flood_cpu_s value=%1 per_gb=%2 wall_s=%3 mb_per_s=%4")
               .arg(ms(cpu, 2), ms(pushedMb > 0 ? cpu * 1024 / pushedMb : 0, 2), ms(wall, 1),
                    ms(wall > 0 ? pushedMb / wall : 0)));
    // No disconnect: there is no unit on this line to take its "exit".
    w.form->connection().releasePort();
}

// ---- 6. the fleet --------------------------------------------------------------------------

// Runs olmar7ctl with the arguments; the wall time in ms, or -1 when it fails.
double runCtl(const QString &ctl, const QStringList &args, QString *failure)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(ctl, args);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *failure = QStringLiteral("olmar7ctl %1: status %2: %3")
                       .arg(args.value(0))
                       .arg(p.exitCode())
                       .arg(QString::fromUtf8(p.readAll().right(300)).simplified());
        return -1;
    }
    return double(t.nsecsElapsed()) / 1e6;
}

// `olmar7ctl apply` to 1, 2, 4 and 8 simulated units on ports of their own, each run giving
// every unit a new name: the wall time against one unit's. The units wait on their lines, so
// eight should take hardly longer than one.
bool benchFleet(const Options &o)
{
    if (!QFileInfo(o.ctlProgram).isExecutable()) {
        note(QStringLiteral("fleet figure skipped: no olmar7ctl at ") + o.ctlProgram);
        return true;
    }
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("unit.json"));
    const QString log = dir.filePath(QStringLiteral("Log.txt"));
    const QStringList simArgs = unitLineArgs();
    QString failure;
    {
        SimServer sim(o.sim);
        const QString device = sim.start(simArgs);
        if (device.isEmpty() || runCtl(o.ctlProgram, {QStringLiteral("read"), QStringLiteral("--port"), device,
                                               QStringLiteral("-o"), profile, QStringLiteral("--quiet"),
                                               QStringLiteral("--log"), log}, &failure) < 0) {
            note(QStringLiteral("fleet figure: the profile could not be read: ") + failure);
            return false;
        }
    }
    double single = 0;
    for (int units : {1, 2, 4, 8}) {
        std::vector<std::unique_ptr<SimServer>> sims;
        QStringList devices;
        for (int i = 0; i < units; ++i) {
            sims.push_back(std::make_unique<SimServer>(o.sim));
            devices << sims.back()->start(simArgs);
        }
        std::vector<double> times;
        failure.clear();
        for (int run = 0; run < o.runs && failure.isEmpty() && !devices.contains(QString()); ++run) {
            const QString fleet = dir.filePath(QStringLiteral("fleet-%1-%2.csv").arg(units).arg(run));
            QFile csv(fleet);
            if (!csv.open(QIODevice::WriteOnly))
                return false;
            csv.write("unit,port,identity.DEVNAME\n");
            for (int i = 0; i < units; ++i)
                csv.write(QStringLiteral("U%1,%2,Bench %3-%1\n").arg(i + 1).arg(devices[i]).arg(run).toUtf8());
            csv.close();
            const double t = runCtl(o.ctlProgram, {QStringLiteral("apply"), profile, QStringLiteral("--units"), fleet,
                                            QStringLiteral("--quiet"), QStringLiteral("--log"), log}, &failure);
            if (t >= 0)
                times.push_back(t);
        }
        const double m = median(times);
        if (units == 1)
            single = m;
        const double ratio = single > 0 ? m / single : 0;
        QString line = QStringLiteral("fleet_apply_ratio units=%1 ratio=%2 median_ms=%3 runs_ms=%4")
                           .arg(units)
                           .arg(ms(ratio, 3), ms(m), joined(times));
        if (units == 8)
            line += QStringLiteral(" target<=1.2 ") + verdict(failure.isEmpty() && ratio <= 1.2);
        if (!failure.isEmpty() || devices.contains(QString()))
            line += QStringLiteral(" failures=\"%1\"").arg(devices.contains(QString()) ? QStringLiteral("a simulator did not start") : failure);
        figure(line);
    }
    return true;
}

void printFloors()
{
    note(QStringLiteral("floor of an exchange: polls every %1 ms from the write, at most 70 bytes a poll (1000 for "
                        "the long answers); complete at the first poll at which the answer is whole, where the "
                        "last byte arrives after (request bytes + answer bytes) x 10 bits / %2 baud + %3 ms reply "
                        "delay")
             .arg(kPassMs)
             .arg(kBaud)
             .arg(kReplyDelayMs));
    note(QStringLiteral("floor connect (direct line) = group_info exchange = %1 ms").arg(connectFloorMs()));
    note(QStringLiteral("floor settings read = flush (until the whole-second count exceeds 1: %1 ms when started "
                        "350 ms into a second) + header exchange + ReadArchive4 exchange = %2 ms")
             .arg(flushFloorMs(350))
             .arg(settingsFloorMs(350)));
    note(QStringLiteral("floor sensors read = 12 exchanges (register, ESTATSENS, Mask1-6, BATTERY, LowAlarmWarning, "
                        "LowAlarmEvent, sample) = %1 ms")
             .arg(sensorsFloorMs()));
    note(QStringLiteral("floor sensors write = 6 exchanges (ESTATSENS=, Mask1=, BATTERY, LowAlarmWarning=, "
                        "LowAlarmEvent=, sample=, the values edited before each run) = %1 ms")
             .arg(exchangesFloorMs({"ESTATSENS=1", "Mask1=2", "BATTERY", "LowAlarmWarning=3.4", "LowAlarmEvent=2",
                                    "sample=20"})));
    note(QStringLiteral("floor correctors write = 3 exchanges (SN_CORRECTOR3=, BrInt1=, ReadArchive2=) = %1 ms")
             .arg(exchangesFloorMs({"SN_CORRECTOR3=90000", "BrInt1=19200", "ReadArchive2=01.03.2024 07:08:09"})));
    note(QStringLiteral("floor correctors read = 15 exchanges (NAME_, SN_, VER_CORRECTOR, BrInt, ReadArchive x 3) = "
                        "%1 ms")
             .arg(correctorsFloorMs()));
    note(QStringLiteral("floor settings write = 15 exchanges (\"key=value\" of rows 0 to 14, all changed) = %1 ms")
             .arg(settingsWriteFloorMs(1)));
}

Options parse(const QStringList &args)
{
    Options o;
    o.sim = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("olmar7-sim"));
    o.ctlProgram = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("olmar7ctl"));
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const auto value = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QStringLiteral("--sim"))
            o.sim = value();
        else if (a == QStringLiteral("--runs"))
            o.runs = std::max(1, value().toInt());
        else if (a == QStringLiteral("--log-lines"))
            o.logLines = std::max(1, value().toInt());
        else if (a == QStringLiteral("--log-budget"))
            o.logBudgetS = std::max(1, value().toInt());
        else if (a == QStringLiteral("--no-dial"))
            o.dial = false;
        else if (a == QStringLiteral("--no-reads"))
            o.reads = false;
        else if (a == QStringLiteral("--no-log"))
            o.log = false;
        else if (a == QStringLiteral("--ctl"))
            o.ctlProgram = value();
        else if (a == QStringLiteral("--no-fleet"))
            o.fleet = false;
        else if (a == QStringLiteral("--no-ctl"))
            o.ctl = false;
        else if (a == QStringLiteral("--flood-mb"))
            o.floodMb = std::max(0, value().toInt());
        else if (a == QStringLiteral("--no-flood"))
            o.floodMb = 0;
        else if (a == QStringLiteral("--strict"))
            o.strict = true;
        else {
            std::fprintf(stderr,
                         "usage: olmar7-bench [--sim PATH] [--runs N] [--log-lines N] [--log-budget S] "
                         "[--no-reads] [--no-dial] [--no-log] [--no-ctl] [--ctl PATH] [--no-fleet] [--flood-mb N] "
                         "[--no-flood] [--strict]\n");
            std::exit(2);
        }
    }
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options o = parse(app.arguments());
    if (!QFileInfo(o.sim).isExecutable()) {
        std::fprintf(stderr, "olmar7-bench: no simulator at %s\n", qPrintable(o.sim));
        return 2;
    }
    printFloors();
    bool ran = true;
    if (o.reads)
        ran = benchReads(o) && ran;
    if (o.dial)
        ran = benchDial(o) && ran;
    if (o.ctl)
        ran = benchCtlWrite(o) && ran;
    if (o.log) {
        benchLogLineCost();
        benchLog(o);
    }
    if (o.floodMb > 0)
        benchFlood(o);
    if (o.fleet)
        ran = benchFleet(o) && ran;
    if (!ran)
        return 2;
    return o.strict && !g_allMet ? 1 : 0;
}
