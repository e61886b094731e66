// What assistive technologies see: the log pane as a read-only, multi-line text with its
// lines, caret, selection and colours, new lines announced as inserted text; and a name on
// every control of the main window. Qt's accessibility is switched on for the offscreen
// platform, as a screen reader would switch it on, so its events reach the test.

#include "ScriptedDialogs.h"
#include "VirtualClock.h"

#include "core/connection/EventLog.h"
#include "gui/MainForm.h"
#include "gui/widgets/LogPane.h"

#include <QAccessible>
#include <QTemporaryDir>
#include <QTest>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <memory>

using namespace olmar;

namespace {

// One accessibility update as recorded. Position and text are filled only for inserted text,
// removed text and caret moves; other events keep position -1 and an empty text.
struct Seen {
    QAccessible::Event type;
    QObject *object;
    int position;
    QString text;
};
// Every update received since the last clear. init() empties it before each test function, and a
// test clears it again when it wants only the events of one step.
std::vector<Seen> g_events;

// Installed as Qt's update handler in initTestCase, so it receives the updates Qt sends; it keeps
// the needed fields by value in g_events.
void record(QAccessibleEvent *event)
{
    Seen seen{event->type(), event->object(), -1, {}};
    if (event->type() == QAccessible::TextInserted) {
        // The type checked just above tells which subclass the event is, which is what lets the
        // static cast read its position and text.
        const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        seen.position = inserted->changePosition();
        seen.text = inserted->textInserted();
    } else if (event->type() == QAccessible::TextRemoved) {
        const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        seen.position = removed->changePosition();
        seen.text = removed->textRemoved();
    } else if (event->type() == QAccessible::TextCaretMoved) {
        seen.position = static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
    }
    g_events.push_back(seen);
}

// The recorded events of one type for one object, in the order they arrived, so back() is the
// latest.
std::vector<Seen> eventsOf(QAccessible::Event type, QObject *object)
{
    std::vector<Seen> found;
    for (const Seen &e : g_events)
        if (e.type == type && e.object == object)
            found.push_back(e);
    return found;
}

// The colour as rgb(r,g,b) with no spaces, the form the fg-color attribute is matched against.
QString rgb(const QColor &c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

// A shown pane over an event log on the virtual clock: "14:05:07  text" lines.
struct ShownLog {
    // Members are built in declaration order: the folder and the clock come before the log that
    // uses them, and the log before the pane that shows its lines.
    QTemporaryDir dir;
    olmartest::VirtualClock clock;
    EventLog log{clock, dir.path()};
    LogPane pane{log.lines()};

    ShownLog()
    {
        // The pane is shown and exposed so that line rectangles, mouse clicks and point-to-offset
        // mapping have real geometry.
        pane.resize(400, 200);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
    }
    QAccessibleInterface *iface() { return QAccessible::queryAccessibleInterface(&pane); }
    QAccessibleTextInterface *text() { return iface()->textInterface(); }
    // The pane's lines joined by LF, which is the text the accessible interface is expected to
    // give; since the pane's first line is empty, the text starts with an LF.
    QString whole()
    {
        QStringList lines;
        for (int i = 0; i < pane.lineCount(); ++i)
            lines << pane.lineText(i);
        return lines.join(QLatin1Char('\n'));
    }
};

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        QVERIFY(QAccessible::isActive());
        QAccessible::installUpdateHandler(&record);
    }
    void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }
    void init() { g_events.clear(); }

    void logPaneIsAReadOnlyMultiLineTextWithItsLines()
    {
        ShownLog s;
        s.log.OutlogDisplay(QStringLiteral("Подключение..."), clGreen);
        s.log.OutlogDisplay(QStringLiteral("a\r\nb"), clBlue);
        QAccessibleInterface *iface = s.iface();
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Журнал"));
        QVERIFY(iface->state().readOnly);
        QVERIFY(!iface->state().editable);
        QVERIFY(iface->state().multiLine);
        QAccessibleTextInterface *text = s.text();
        QVERIFY(text);
        // Offsets: the empty first line ends with its LF at 0; the connect line takes 1..24 (ten
        // characters of time and spaces, then fourteen); LF at 25; "14:05:07  a" at 26..36; LF at
        // 37; "b" at 38, so 39 characters in all. The CR LF in the message split it into two
        // lines, only the first with a time.
        const QString whole = QStringLiteral("\n14:05:07  Подключение...\n14:05:07  a\nb");
        QCOMPARE(s.whole(), whole);
        QCOMPARE(text->characterCount(), int(whole.size()));
        QCOMPARE(text->text(0, text->characterCount()), whole);
        QCOMPARE(iface->text(QAccessible::Value), whole);
        // Offset 11 is 1 plus the ten characters of time, the start of the message, and six
        // characters follow.
        QCOMPARE(text->text(11, 17), QStringLiteral("Подклю"));
        // Offset 30 is four characters into the line at 26, and the end 99 lies past the 39
        // characters, so it is cut back to them.
        QCOMPARE(text->text(30, 99), QStringLiteral("5:07  a\nb")); // across a line's end, to the end
        // Lines as a screen reader reads them.
        int start = 0;
        int end = 0;
        QCOMPARE(text->textAtOffset(35, QAccessible::LineBoundary, &start, &end), QStringLiteral("14:05:07  a"));
        QCOMPARE(start, 26);
        QCOMPARE(end, 37);
        QCOMPARE(text->textAfterOffset(35, QAccessible::LineBoundary, &start, &end), QStringLiteral("b"));
        QCOMPARE(text->textBeforeOffset(35, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("14:05:07  Подключение..."));
        QCOMPARE(text->offsetAtPoint(s.pane.viewport()->mapToGlobal(s.pane.lineRect(2).topLeft() + QPoint(6, 2))), 26);
    }

    void eachLineColourIsTheFgColorOfItsRun()
    {
        ShownLog s;
        s.log.OutlogDisplay(QStringLiteral("Нет ответа"), clRed);
        s.log.OutlogDisplay(QStringLiteral("Считано"), clBlue);
        QAccessibleTextInterface *text = s.text();
        // Line starts are shared by the log lines and the accessible text: the red line starts at
        // 1, and the blue one at 22, after ten characters of time, ten of message and an LF.
        const int redStart = int(s.log.lines().textStart(1));
        const int blueStart = int(s.log.lines().textStart(2));
        int start = 0;
        int end = 0;
        // An offset inside the red line returns the run of that line with its LF, here 1 to 22,
        // carrying the colour the pane draws rather than the log's colour value.
        const QString red = text->attributes(redStart + 12, &start, &end);
        QVERIFY2(red.contains(QStringLiteral("fg-color:") + rgb(s.pane.shownColor(1)) + QLatin1Char(';')), qPrintable(red));
        QCOMPARE(start, redStart);
        QCOMPARE(end, blueStart); // the line and its LF
        const QString blue = text->attributes(blueStart, &start, &end);
        QVERIFY2(blue.contains(QStringLiteral("fg-color:") + rgb(s.pane.shownColor(2)) + QLatin1Char(';')), qPrintable(blue));
        QCOMPARE(start, blueStart);
        QCOMPARE(end, text->characterCount());
        // The colours are the ones drawn: a red and a blue, each readable on the pane.
        QCOMPARE(s.pane.shownColor(1).hslHue(), 0);
        QCOMPARE(s.pane.shownColor(2).hslHue(), 240);
        QVERIFY(red != blue);
        // At the offset just past the last character there is no run, which is reported as start
        // -1.
        text->attributes(text->characterCount(), &start, &end);
        QCOMPARE(start, -1);
    }

    void newLinesAreAnnouncedAsInsertedText()
    {
        ShownLog s;
        s.log.OutlogDisplay(QStringLiteral("первая"), clBlue);
        // The text length before the second message, where its insertion has to begin.
        const int before = s.text()->characterCount();
        g_events.clear();
        s.log.OutlogDisplay(QStringLiteral("вторая\r\nтретья"), clGreen);
        auto inserted = eventsOf(QAccessible::TextInserted, &s.pane);
        QCOMPARE(inserted.size(), size_t(1));
        QCOMPARE(inserted[0].position, before);
        // The inserted text starts with the LF that ends the previous last line, and the CR LF
        // inside the message has become a single LF.
        QCOMPARE(inserted[0].text, QStringLiteral("\n14:05:07  вторая\nтретья"));
        QCOMPARE(s.text()->text(before, s.text()->characterCount()), inserted[0].text);
        // The dialling countdown replaces its last line: removed, then inserted.
        g_events.clear();
        // The last line is removed together with the LF before it, so the removal starts at the
        // new length of the text.
        s.log.lines().deleteLastLine();
        const auto removed = eventsOf(QAccessible::TextRemoved, &s.pane);
        QCOMPARE(removed.size(), size_t(1));
        QCOMPARE(removed[0].text, QStringLiteral("\nтретья"));
        QCOMPARE(removed[0].position, s.text()->characterCount());
    }

    void caretAndSelectionAreThePanes()
    {
        ShownLog s;
        for (int i = 0; i < 5; ++i)
            s.log.OutlogDisplay(QStringLiteral("строка %1").arg(i), clBlue);
        const LogLines &lines = s.log.lines();
        QTest::mouseClick(s.pane.viewport(), Qt::LeftButton, {}, s.pane.lineRect(2).center());
        QTest::mouseClick(s.pane.viewport(), Qt::LeftButton, Qt::ShiftModifier, s.pane.lineRect(4).center());
        QAccessibleTextInterface *text = s.text();
        QCOMPARE(text->selectionCount(), 1);
        int start = 0;
        int end = 0;
        text->selection(0, &start, &end);
        QCOMPARE(start, int(lines.textStart(2)));
        QCOMPARE(end, int(lines.textStart(4) + lines.lineView(4).size()));
        QCOMPARE(text->cursorPosition(), int(lines.textStart(4)));
        const auto moved = eventsOf(QAccessible::TextCaretMoved, &s.pane);
        QVERIFY(!moved.empty());
        QCOMPARE(moved.back().position, int(lines.textStart(4)));
        QVERIFY(!eventsOf(QAccessible::TextSelectionChanged, &s.pane).empty());
        // An assistive technology selects too: every line the range touches.
        text->setSelection(0, int(lines.textStart(1)) + 3, int(lines.textStart(3)) + 1);
        QCOMPARE(s.pane.selectionFirst(), 1);
        QCOMPARE(s.pane.selectionLast(), 3);
        // Removing the only selection leaves the pane with none.
        text->removeSelection(0);
        QVERIFY(!s.pane.hasSelection());
    }

    // Every control a user can reach has a name to be read out, on every tab.
    void everyControlOfTheWindowHasAName()
    {
        QTemporaryDir dir;
        olmartest::VirtualClock clock;
        olmartest::ScriptedDialogs dialogs;
        // The window gets a port factory that makes no port and a single offered port name, so it
        // is built without any simulated unit.
        TForm1 form(clock, dialogs, [] { return std::unique_ptr<ComPort>(); }, {QStringLiteral("-kulbit")}, dir.path(),
                    [] { return QStringList{QStringLiteral("COM1")}; });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Roles counted as controls a user can reach; other roles, such as containers and labels,
        // are skipped.
        const QList<QAccessible::Role> controls{
            QAccessible::PushButton,   QAccessible::ButtonMenu, QAccessible::ButtonDropDown,
            QAccessible::CheckBox,     QAccessible::RadioButton, QAccessible::ComboBox,
            QAccessible::EditableText, QAccessible::SpinBox,    QAccessible::Table,
            QAccessible::List,         QAccessible::Tree,       QAccessible::PageTabList,
            QAccessible::Slider,       QAccessible::Dial};
        const auto isControl = [&](QWidget *w) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            return iface && controls.contains(iface->role());
        };
        // The parts Qt builds into a control (a table's corner button, a list's drop-down)
        // are read out as parts of it.
        const auto insideControl = [&](QWidget *w) {
            // The walk stops at the form, so only widgets inside the window count as enclosing
            // controls.
            for (QWidget *p = w->parentWidget(); p && p != &form; p = p->parentWidget())
                if (isControl(p))
                    return true;
            return false;
        };
        QStringList unnamed;
        int checked = 0;
        // findChildren returns every descendant of the window, on every tab, whether shown or not.
        for (QWidget *w : form.findChildren<QWidget *>()) {
            if (!isControl(w) || insideControl(w))
                continue;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            ++checked;
            // A name made only of spaces counts as none. Each unnamed control is listed by object
            // and class name so the failure message tells which one it is.
            if (iface->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << QStringLiteral("%1 (%2)").arg(w->objectName(), QLatin1String(w->metaObject()->className()));
        }
        // More than 30 checked controls shows the filter actually found the window's controls, so
        // an empty unnamed list proves something.
        QVERIFY(checked > 30);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }
};

// QTEST_MAIN supplies main(), which runs every private slot with init before each test. Because
// the Q_OBJECT class is declared in this .cpp, its moc output is included after it.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
