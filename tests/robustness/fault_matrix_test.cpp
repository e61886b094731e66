// The fault matrix: every operation the window offers, with a fault at every request it
// sends, for every kind of fault the unit or the line can show. Whatever happens, the
// program ends the operation within the readers' time-outs, the window is in one row of
// its state table with the controls of that row, "OLMARConfig.ini" is only changed by the
// connect's own save, and "Log.txt" holds whole lines only.

#include "WindowFixture.h"
#include "core/connection/Connection.h"
#include "gui/MainForm.h"
#include "gui/widgets/FormUtils.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>

using namespace olmar;
using olmar::sim::Fault;
using olmar::sim::SimLink;

namespace {

// One operation as a user starts it: the connection type, what is edited first, the button.
struct Operation {
    // Printed in each data row's name.
    const char *name;
    // Chooses the simulated link kind and the ini the window starts from.
    bool modem;
    std::function<void(TForm1 &)> edit; // values the user changed before pressing
    std::function<QPushButton *(TForm1 &)> button; // none: the connect itself
};

// The position in this table is the operation index stored in each data row.
const Operation Operations[] = {
    {"connect line", false, {}, {}},
    {"connect modem", true, {}, {}},
    {"settings read", false, {}, [](TForm1 &f) { return f.Button1; }},
    {"settings write", false,
     [](TForm1 &f) {
         // The writes edit values in the tabs first, as a user would before pressing the button.
         // Row 9 of settings gets 45, as in the profile tests.
         f.Device.settings.setValue(0, QStringLiteral("apn.example"));
         f.Device.settings.setValue(9, QStringLiteral("45"));
         f.Device.settings.changed();
     },
     [](TForm1 &f) { return f.Button2; }},
    {"sensors read", false, {}, [](TForm1 &f) { return f.Button9; }},
    {"sensors write", false,
     [](TForm1 &f) {
         f.Device.sensors.setCell(2, 1, QStringLiteral("Размыкание"));
         f.Device.sensors.setCell(3, 2, QStringLiteral("Передать СМС"));
         f.Device.sensors.threshold = QStringLiteral("3,4");
         f.Device.sensors.period = QStringLiteral("20");
         f.Device.sensors.changed();
     },
     [](TForm1 &f) { return f.Button10; }},
    {"correctors read", false, {}, [](TForm1 &f) { return f.Button8; }},
    {"correctors write", false,
     [](TForm1 &f) {
         f.Device.correctors.setCell(2, 1, QStringLiteral("555"));
         f.Device.correctors.setCell(4, 2, QStringLiteral("9600"));
         f.Device.correctors.setCell(5, 3, QStringLiteral("05.03.2024, 07:08:09"));
         f.Device.correctors.changed();
     },
     [](TForm1 &f) { return f.Button11; }},
    {"auto-detection", true, {}, [](TForm1 &f) { return f.Button16; }},
    {"serial read", false, {}, [](TForm1 &f) { return f.Button3; }},
    {"serial write", false,
     [](TForm1 &f) {
         f.Device.service.serial = QStringLiteral("7654321");
         f.Device.service.changed();
     },
     [](TForm1 &f) { return f.Button4; }},
    {"name read", false, {}, [](TForm1 &f) { return f.Button5; }},
    {"name write", false,
     [](TForm1 &f) {
         f.Device.service.name = QStringLiteral("OLMAR7-B");
         f.Device.service.changed();
     },
     [](TForm1 &f) { return f.Button6; }},
    {"settings reset", false, {}, [](TForm1 &f) { return f.Button19; }},
    {"archive erase", false, {}, [](TForm1 &f) { return f.Button7; }},
    {"modem set-up", false, {}, [](TForm1 &f) { return f.Button15; }},
};

// arm() turns each kind into the fault the simulated unit produces.
enum class Kind { Silence, NoCarrier, Garbage, Split, Vanish, Refuse };
// The names appear in the data row labels.
const std::pair<Kind, const char *> Kinds[] = {
    {Kind::Silence, "silence"}, {Kind::NoCarrier, "no carrier"}, {Kind::Garbage, "garbage"},
    {Kind::Split, "split"},     {Kind::Vanish, "vanish"},        {Kind::Refuse, "refused"},
};

// Every byte value from 0 to 255 appears once, so the garbage answer holds each possible byte.
QByteArray allBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b += char(i);
    return b;
}

// Gives the part before the first '=', for example "GSMlen=60" gives "GSMlen". A request with no
// '=' is kept whole, since left(-1) returns the full string. The fault is armed by this key, so it
// matches whatever value the request carries.
QString keyOf(const QString &request)
{
    return request.left(request.indexOf(QLatin1Char('=')));
}

struct Window : olmartest::WindowFixture {
    explicit Window(bool modem) : WindowFixture(modem ? SimLink::Kind::Modem : SimLink::Kind::Direct)
    {
        // The modem ini names a GSM connection with a phone number; the line kind uses the
        // fixture's ini.
        writeIni(modem ? "[GSMSET]\r\nNumbCom=ttyS0\r\nSpeed=9600\r\nTypeConnect=gsm\r\nPhone=89001234567\r\n"
                       : olmartest::LineIni);
        open();
        for (int i = 0; i < 4; ++i)
            dialogs.answers.push_back(true); // every question of an operation is answered Yes
    }
    // A missing file reads as empty, and wholeLines accepts an empty log.
    QByteArray file(const char *name) const
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The requests the operation sends when nothing goes wrong.
QStringList requestsOf(const Operation &op)
{
    // Runs the operation without faults in a fresh window. For a button, the connect's requests
    // are cut off so only the button's own remain.
    Window w(op.modem);
    if (op.button) {
        w.form->Button12->click();
        if (op.edit)
            op.edit(*w.form);
        const int before = int(w.link.requests().size());
        op.button(*w.form)->click();
        return w.link.requests().mid(before);
    }
    w.form->Button12->click();
    return w.link.requests();
}

void arm(Window &w, Kind kind, const QString &key)
{
    sim::SimUnit &unit = w.link.unit();
    switch (kind) {
    case Kind::Silence: unit.failOn(key, Fault::Silence, 1); break;
    case Kind::NoCarrier: unit.failOn(key, Fault::HangUp, 1); break;
    case Kind::Garbage:
        unit.setGarbage(allBytes());
        unit.failOn(key, Fault::Garbage, 1);
        break;
    case Kind::Split:
        unit.setSplit(1, 15);
        unit.failOn(key, Fault::Split, 1);
        break;
    case Kind::Vanish: unit.failOn(key, Fault::Vanish, 1); break;
    case Kind::Refuse: unit.failOn(key, Fault::Refuse, 1); break;
    }
}

// The controls of the state table's row for the connection's state.
void checkStateRow(TForm1 &f)
{
    // No operation, locked tabs or busy cursor may be left behind. The link must be fully
    // connected or fully not connected, with the connect and disconnect controls enabled to match.
    // Timer1 runs only for a connected modem.
    const ConnectionState &s = f.connection().state();
    QVERIFY(!s.operation);
    QVERIFY(!s.tabsLocked);
    QVERIFY(!s.busyCursor);
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(f.PageControl1->isEnabled());
    QVERIFY(s.link == Link::NotConnected || s.connected());
    const bool connected = s.connected();
    QCOMPARE(f.Button12->isEnabled(), !connected);
    QCOMPARE(f.Button14->isEnabled(), connected);
    QCOMPARE(f.CmbComNum->isEnabled(), !connected);
    QCOMPARE(f.Button1->isEnabled(), connected);
    QCOMPARE(f.Button9->isEnabled(), connected);
    QCOMPARE(f.Timer1->isActive(), s.link == Link::Modem && f.connection().modemConnected);
}

bool wholeLines(const QByteArray &log)
{
    static const QRegularExpression line(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\t"));
    if (!log.isEmpty() && !log.endsWith("\r\n"))
        return false;
    for (const QByteArray &l : log.split('\n')) {
        if (l.isEmpty())
            continue;
        if (!l.endsWith('\r') || !line.match(QString::fromLatin1(l)).hasMatch())
            return false;
    }
    return true;
}

} // namespace

class FaultMatrixTest : public QObject {
    Q_OBJECT
    int cases_ = 0;

private slots:
    // Each operation is run once without faults to list its requests. A row is added for each
    // request and each kind, so five requests give 5 × 6 = 30 rows.
    void matrix_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("kind");
        for (int o = 0; o < int(std::size(Operations)); ++o) {
            const QStringList requests = requestsOf(Operations[o]);
            for (int k = 0; k < requests.size(); ++k)
                for (int i = 0; i < int(std::size(Kinds)); ++i)
                    QTest::addRow("%s, request %d (%s), %s", Operations[o].name, k, qPrintable(requests.at(k)),
                                  Kinds[i].second)
                        << o << k << i;
        }
    }

    void matrix()
    {
        QFETCH(int, operation);
        QFETCH(int, request);
        QFETCH(int, kind);
        const Operation &op = Operations[operation];
        // The fault-free run is repeated to find the key of request k, from the same kind of run
        // that matrix_data listed.
        const QString key = keyOf(requestsOf(op).at(request));

        Window w(op.modem);
        QByteArray iniAfterConnect;
        if (op.button) {
            // The connect comes first and the ini is read right after it, so any later change can
            // only come from the operation.
            w.form->Button12->click();
            QVERIFY(w.form->connection().state().connected());
            iniAfterConnect = w.file("OLMARConfig.ini");
            if (op.edit)
                op.edit(*w.form);
            // Armed after the connect, so the fault hits the operation's request and not a connect
            // request with the same key.
            arm(w, Kinds[kind].first, key);
            const qint64 start = w.clock.elapsedMs();
            op.button(*w.form)->click();
            // The longest reader waits 50 s (the unit's long procedures); a few more
            // seconds go to the exchanges around it.
            QVERIFY2(w.clock.elapsedMs() - start < 120000, qPrintable(QString::number(w.clock.elapsedMs() - start)));
            // The operation, however it ended, must not have touched the ini.
            QCOMPARE(w.file("OLMARConfig.ini"), iniAfterConnect);
        } else {
            // For a connect the fault is armed before pressing. The ini is not compared here,
            // since the connect's own save may change it.
            arm(w, Kinds[kind].first, key);
            w.form->Button12->click();
            QVERIFY(w.clock.elapsedMs() < 120000);
        }
        checkStateRow(*w.form);
        QVERIFY(wholeLines(w.file("Log.txt")));
        // Whatever happened, "Отключиться" (or a new connect) brings the window back.
        if (w.form->connection().state().connected()) {
            // The disconnect must bring the window back to the not-connected row.
            w.form->Button14->click();
            checkStateRow(*w.form);
            QCOMPARE(w.form->connection().state().link, Link::NotConnected);
        }
        ++cases_;
    }

    // Prints how many cases ran to their end.
    void cleanupTestCase() { qInfo("fault matrix: %d cases", cases_); }
};

// A full application is created, because the cursor check and the window's widgets need one.
QTEST_MAIN(FaultMatrixTest)
#include "fault_matrix_test.moc"
