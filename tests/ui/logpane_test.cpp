// The log pane over the log's lines: it shows each line in its colour, follows the newest
// line unless the user scrolled back, and keeps up when the last line is replaced. The user
// selects, copies, saves and finds lines with the mouse and the keyboard.

#include "ScriptedDialogs.h"
#include "VirtualClock.h"

#include "core/connection/EventLog.h"
#include "core/connection/LogLines.h"
#include "core/connection/LogSearch.h"
#include "gui/widgets/LogFindBar.h"
#include "gui/widgets/LogPane.h"
#include "gui/widgets/ReadableColours.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace olmar;

namespace {

// A shown pane with its find bar over an event log on the virtual clock, so each line reads
// as the user sees it: "14:05:07  text".
struct ShownLog {
    QTemporaryDir dir;
    olmartest::VirtualClock clock;
    olmartest::ScriptedDialogs dialogs;
    EventLog log{clock, dir.path()};
    QWidget window;
    LogPane *pane = new LogPane(log.lines());
    LogFindBar *bar = new LogFindBar(*pane);

    explicit ShownLog(int lines = 0)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(pane);
        layout->addWidget(bar);
        pane->setDialogs(&dialogs);
        window.resize(400, 200);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        add(lines);
    }
    void add(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int n = pane->lineCount();
            log.OutlogDisplay(QStringLiteral("строка %1").arg(n), n % 2 ? clBlue : clRed);
            clock.advance(1000);
        }
    }
    // The middle of a line's row, for the mouse.
    QPoint at(int line) const { return pane->lineRect(line).center(); }
    void click(int line, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(pane->viewport(), button, mods, at(line));
    }
    void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(pane, Qt::Key(k), mods); }
    QString shown(int first, int last) const
    {
        QStringList text;
        for (int i = first; i <= last; ++i)
            text << pane->lineText(i);
        return text.join(QLatin1Char('\n'));
    }
    // Opens the context menu on a line with the right mouse button and clicks the item. The
    // test's mouse goes to the widget directly, so the context menu event that the window
    // system makes of the right click follows it by hand.
    void chooseFromMenu(int line, const QString &item)
    {
        QTest::mousePress(pane->viewport(), Qt::RightButton, {}, at(line));
        QTest::mouseRelease(pane->viewport(), Qt::RightButton, {}, at(line));
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at(line), pane->viewport()->mapToGlobal(at(line)));
        QApplication::sendEvent(pane->viewport(), &menuEvent);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *chosen = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == item)
                chosen = a;
        QVERIFY2(chosen, qPrintable(item));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    }
};

QString clipboard() { return QApplication::clipboard()->text(); }

// Types text as key presses (any letters, not only those of the keyboard's Latin keys).
void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class LogPaneTest : public QObject {
    Q_OBJECT
private slots:
    void linesKeepTextAndColour()
    {
        LogLines lines;
        QCOMPARE(lines.lineCount(), 1); // one empty line to start with
        lines.appendLine(QStringLiteral("a\r\nb"), clBlue);
        lines.appendLine(QStringLiteral("c"), clRed);
        QCOMPARE(lines.lineCount(), 4);
        QCOMPARE(lines.lineText(2), QStringLiteral("b"));
        QCOMPARE(lines.lineColor(2), clBlue);
        lines.deleteLastLine();
        lines.appendLine(QStringLiteral("d"), clGreen);
        QCOMPARE(lines.lineText(3), QStringLiteral("d"));
        QCOMPARE(lines.lineColor(3), clGreen);
        QCOMPARE(lines.lineColor(0), clWindowText);
    }

    void manyLinesSpanTextBlocks()
    {
        LogLines lines;
        const QString text(1000, QLatin1Char('x'));
        for (int i = 0; i < 600; ++i)
            lines.appendLine(text + QString::number(i), clBlue);
        QCOMPARE(lines.lineText(600), text + QStringLiteral("599"));
        QCOMPARE(lines.lineText(300), text + QStringLiteral("299"));
    }

    void followsTheNewestLineUnlessScrolledBack()
    {
        LogLines lines;
        LogPane pane(lines);
        pane.resize(300, 120);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        for (int i = 0; i < 100; ++i)
            lines.appendLine(QString::number(i), clBlue);
        QCOMPARE(pane.firstVisibleLine() + pane.visibleRows(), lines.lineCount());
        // The user scrolls back: new lines do not move the view.
        pane.verticalScrollBar()->setValue(10);
        lines.appendLine(QStringLiteral("new"), clRed);
        QCOMPARE(pane.firstVisibleLine(), 10);
        // Back at the end, it follows again.
        pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum());
        lines.appendLine(QStringLiteral("newer"), clRed);
        QCOMPARE(pane.firstVisibleLine() + pane.visibleRows(), lines.lineCount());
    }


    // ---- select and copy --------------------------------------------------------------

    void dragSelectsLinesAndCtrlCCopiesThemAsShown()
    {
        ShownLog s(10);
        QCOMPARE(s.pane->lineText(3), QStringLiteral("14:05:09  строка 3")); // as the pane shows it
        QTest::mousePress(s.pane->viewport(), Qt::LeftButton, {}, s.at(2));
        QTest::mouseMove(s.pane->viewport(), s.at(3));
        QTest::mouseMove(s.pane->viewport(), s.at(4));
        QTest::mouseRelease(s.pane->viewport(), Qt::LeftButton, {}, s.at(4));
        s.key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard(), s.shown(2, 4));
        // Dragging upwards selects the same way.
        QTest::mousePress(s.pane->viewport(), Qt::LeftButton, {}, s.at(5));
        QTest::mouseMove(s.pane->viewport(), s.at(1));
        QTest::mouseRelease(s.pane->viewport(), Qt::LeftButton, {}, s.at(1));
        s.key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard(), s.shown(1, 5));
    }

    void clickAndShiftClickSelectAndTheSelectionSurvivesNewLines()
    {
        ShownLog s(8);
        s.click(1);
        s.key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard(), s.shown(1, 1));
        s.click(4, Qt::ShiftModifier);
        QCOMPARE(s.pane->selectionFirst(), 1);
        QCOMPARE(s.pane->selectionLast(), 4);
        s.add(20); // lines keep coming
        s.log.lines().deleteLastLine();
        QCOMPARE(s.pane->selectionFirst(), 1);
        QCOMPARE(s.pane->selectionLast(), 4);
        s.key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard(), s.shown(1, 4));
    }

    void ctrlASelectsEveryLine()
    {
        ShownLog s(30);
        s.key(Qt::Key_A, Qt::ControlModifier);
        s.key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard(), s.shown(0, s.pane->lineCount() - 1));
        QCOMPARE(clipboard().count(QLatin1Char('\n')), s.pane->lineCount() - 1); // one line each
    }

    void selectedLinesAreDrawnInTheHighlightColours()
    {
        ShownLog s(5);
        s.click(2);
        const QImage image = s.pane->viewport()->grab().toImage();
        const QColor highlight = s.pane->palette().color(QPalette::Highlight);
        const QRect row = s.pane->lineRect(2);
        QCOMPARE(image.pixelColor(row.right() - 2, row.center().y()), highlight);
        QVERIFY(image.pixelColor(row.right() - 2, s.pane->lineRect(3).center().y()) != highlight);
    }

    void contextMenuOffersItsFourActions()
    {
        ShownLog s(6);
        s.click(2);
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QStringList texts;
            for (QAction *a : menu->actions())
                if (!a->isSeparator())
                    texts << a->text();
            QCOMPARE(texts, (QStringList{"Копировать", "Выделить всё", "Найти…", "Сохранить журнал как…"}));
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, s.at(2), s.pane->viewport()->mapToGlobal(s.at(2)));
        QApplication::sendEvent(s.pane->viewport(), &event);
        QTRY_VERIFY(!QApplication::activePopupWidget());

        // A right click outside the selection selects the line under the mouse first.
        s.chooseFromMenu(4, QStringLiteral("Копировать"));
        QCOMPARE(clipboard(), s.shown(4, 4));
        s.chooseFromMenu(4, QStringLiteral("Выделить всё"));
        QCOMPARE(s.pane->selectionFirst(), 0);
        QCOMPARE(s.pane->selectionLast(), s.pane->lineCount() - 1);
        s.chooseFromMenu(1, QStringLiteral("Найти…"));
        QTRY_VERIFY(s.bar->isVisible());
        // The offscreen platform leaves no window active once a menu closed; the field is
        // the one the window gives the focus to.
        QTRY_COMPARE(s.window.focusWidget(), s.bar->field());
    }

    void saveAsWritesTheShownLinesInUtf8()
    {
        ShownLog s(4);
        s.log.OutlogDisplay(QStringLiteral("Ошибка: «нет ответа» №5"), clRed);
        const QString path = s.dir.filePath(QStringLiteral("журнал.txt"));
        s.pane->setSaveFileChooser([&](QWidget *) { return path; });
        s.chooseFromMenu(1, QStringLiteral("Сохранить журнал как…"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), s.shown(0, s.pane->lineCount() - 1) + QLatin1Char('\n'));
        QVERIFY(s.dialogs.shown.empty());
    }

    // A file that cannot be written is reported, never passed over as saved.
    void saveAsThatFailsSaysSo()
    {
        ShownLog s(3);
        const QString path = s.dir.filePath(QStringLiteral("нет/такой/папки/журнал.txt"));
        s.pane->setSaveFileChooser([&](QWidget *) { return path; });
        s.chooseFromMenu(1, QStringLiteral("Сохранить журнал как…"));
        QCOMPARE(s.dialogs.shown.size(), size_t(1));
        QCOMPARE(s.dialogs.shown[0].kind, QStringLiteral("error"));
        QVERIFY2(s.dialogs.shown[0].text.startsWith(QStringLiteral("Не удалось сохранить журнал в файл ")),
                 qPrintable(s.dialogs.shown[0].text));
        QVERIFY(s.dialogs.shown[0].text.contains(path));
        QVERIFY(!QFile::exists(path));
        // Cancelling the file question writes nothing and says nothing.
        s.pane->setSaveFileChooser([](QWidget *) { return QString(); });
        s.chooseFromMenu(1, QStringLiteral("Сохранить журнал как…"));
        QCOMPARE(s.dialogs.shown.size(), size_t(1));
    }

    // ---- keyboard and the new-lines marker --------------------------------------------

    void homeAndEndGoToTheFirstAndLastLine_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("toFirst");
        QTest::newRow("Home") << int(Qt::Key_Home) << int(Qt::NoModifier) << true;
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << true;
        QTest::newRow("End") << int(Qt::Key_End) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << false;
    }
    void homeAndEndGoToTheFirstAndLastLine()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, toFirst);
        ShownLog s(200);
        s.click(3);
        s.pane->verticalScrollBar()->setValue(100); // somewhere in the middle
        s.key(key, Qt::KeyboardModifiers(modifiers));
        const int last = s.pane->lineCount() - 1;
        QCOMPARE(s.pane->caretLine(), toFirst ? 0 : last);
        QCOMPARE(s.pane->selectionFirst(), s.pane->caretLine());
        QCOMPARE(s.pane->selectionLast(), s.pane->caretLine());
        QCOMPARE(s.pane->firstVisibleLine(), toFirst ? 0 : s.pane->verticalScrollBar()->maximum());
        // Shift keeps the anchor: from line 3 to the first or the last line.
        s.click(3);
        s.key(key, Qt::KeyboardModifiers(modifiers) | Qt::ShiftModifier);
        QCOMPARE(s.pane->selectionFirst(), toFirst ? 0 : 3);
        QCOMPARE(s.pane->selectionLast(), toFirst ? 3 : last);
    }

    void newLinesBelowAScrolledBackViewShowTheMarker()
    {
        ShownLog s(100);
        QToolButton *marker = s.pane->newLinesMarker();
        s.add(3); // following the end: no marker
        QVERIFY(!marker->isVisible());
        s.key(Qt::Key_Home);
        s.add(2);
        QVERIFY(marker->isVisible());
        QCOMPARE(s.pane->firstVisibleLine(), 0); // the view stays where the user is
        QVERIFY(s.pane->viewport()->geometry().contains(marker->geometry()));
        QTest::mouseClick(marker, Qt::LeftButton);
        QVERIFY(!marker->isVisible());
        QCOMPARE(s.pane->firstVisibleLine() + s.pane->visibleRows(), s.pane->lineCount());
        s.add(1); // and it follows again
        QCOMPARE(s.pane->firstVisibleLine() + s.pane->visibleRows(), s.pane->lineCount());
        // Scrolling to the end by hand takes the marker away too.
        s.key(Qt::Key_Home);
        s.add(1);
        QVERIFY(marker->isVisible());
        s.key(Qt::Key_End);
        QVERIFY(!marker->isVisible());
    }

    // ---- find -------------------------------------------------------------------------

    // Lines that hold the text within them count; text that only runs from one line into
    // the next (the lines lie side by side in the text blocks) does not. Case is ignored.
    void searchFindsLinesThatHoldTheText_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QList<int>>("found");
        const QStringList log{"Нет ответа", "ОШИБКА записи", "ok", "ошибка чтения", "", "abc", "def"};
        QTest::newRow("either case") << log << "ошибка" << QList<int>{2, 4};
        QTest::newRow("mixed case") << log << "ОтВеТ" << QList<int>{1};
        QTest::newRow("across lines is no match") << log << "cd" << QList<int>{};
        QTest::newRow("one character") << log << "O" << QList<int>{3};
        QTest::newRow("whole line") << log << "def" << QList<int>{7};
        QTest::newRow("nothing") << log << "xyz" << QList<int>{};
    }
    void searchFindsLinesThatHoldTheText()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, needle);
        QFETCH(QList<int>, found);
        LogLines log;
        for (const QString &l : lines)
            log.appendLine(l, clBlue);
        LogSearch search(log);
        search.setNeedle(needle);
        QCOMPARE(QList<int>(search.matches().begin(), search.matches().end()), found);
    }

    // The matches follow the log: lines that arrive are searched, a replaced last line is
    // searched again, a longer text keeps only lines that still match, and lines in later
    // text blocks are found as well as those in the first.
    void searchFollowsTheLog()
    {
        LogLines log;
        LogSearch search(log);
        const QString filler(1000, QLatin1Char('x'));
        for (int i = 0; i < 600; ++i) // some 600 000 characters: three blocks
            log.appendLine(filler + (i % 100 == 0 ? QStringLiteral(" Ошибка %1").arg(i) : QString()), clBlue);
        search.setNeedle(QStringLiteral("ошибка"));
        QCOMPARE(QList<int>(search.matches().begin(), search.matches().end()), (QList<int>{1, 101, 201, 301, 401, 501}));
        search.setNeedle(QStringLiteral("ошибка 3"));
        QCOMPARE(QList<int>(search.matches().begin(), search.matches().end()), (QList<int>{301}));
        log.appendLine(QStringLiteral("ещё ошибка 3"), clRed);
        QCOMPARE(search.matchCount(), 2);
        log.deleteLastLine(); // the dialling countdown replaces its line
        log.appendLine(QStringLiteral("ждём 3"), clGreen);
        QCOMPARE(search.matchCount(), 1);
        search.setNeedle(QStringLiteral("ждём"));
        QCOMPARE(search.nextMatch(0), 601);
        QCOMPARE(search.previousMatch(600), 601); // round past the start
    }

    // A long log is searched slice by slice from the event loop: the count grows to the
    // full one, the next and previous match are found at once ahead of the slices, and a
    // narrower text or lines that arrive meanwhile are not missed.
    void searchRunsInSlices()
    {
        LogLines log;
        for (int i = 1; i <= 50; ++i)
            log.appendLine((i % 5 ? QStringLiteral("запрос %1") : QStringLiteral("ответ %1")).arg(i), clBlue);
        LogSearch search(log);
        search.setSliceLines(8);
        search.setNeedle(QStringLiteral("ОТВЕТ"));
        QVERIFY(!search.complete());
        QCOMPARE(search.matchCount(), 1); // lines 0 to 7 searched: line 5
        QCOMPARE(search.nextMatch(6), 10);
        QCOMPARE(search.previousMatch(4), 50); // round past the start
        QTRY_VERIFY(search.complete());
        QCOMPARE(search.matchCount(), 10);

        search.setNeedle(QStringLiteral("запрос"));
        search.setNeedle(QStringLiteral("запрос 4")); // narrower while the first still runs
        log.appendLine(QStringLiteral("запрос 4-й"), clRed);
        QVERIFY(!search.complete());
        QCOMPARE(search.nextMatch(0), 4);
        QTRY_VERIFY(search.complete());
        QCOMPARE(QList<int>(search.matches().begin(), search.matches().end()),
                 (QList<int>{4, 41, 42, 43, 44, 46, 47, 48, 49, 51}));
    }

    void findBarMovesBetweenMatchesAndCountsThem()
    {
        ShownLog s(40); // lines 1 to 40 hold "строка N"
        s.log.OutlogDisplay(QStringLiteral("Нет ответа от устройства"), clRed);
        s.log.OutlogDisplay(QStringLiteral("ответ: OK"), clBlue);
        s.log.OutlogDisplay(QStringLiteral("ОТВЕТ пуст"), clRed);
        s.click(2);
        s.key(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(s.bar->isVisible());
        QTRY_VERIFY(s.bar->field()->hasFocus());
        type(s.bar->field(), QStringLiteral("отв"));
        QCOMPARE(s.pane->caretLine(), 41); // the next match after the caret line
        QCOMPARE(s.bar->countLabel()->text(), QStringLiteral("Найдено строк: 3, текущая: 1"));
        const auto press = [&](int key, Qt::KeyboardModifiers mods, int expected) {
            QTest::keyClick(s.bar->field(), Qt::Key(key), mods);
            QCOMPARE(s.pane->caretLine(), expected);
        };
        press(Qt::Key_Return, {}, 42);
        press(Qt::Key_F3, {}, 43);
        press(Qt::Key_Return, {}, 41); // round past the end
        press(Qt::Key_Return, Qt::ShiftModifier, 43); // and back past the start
        press(Qt::Key_F3, Qt::ShiftModifier, 42);
        QCOMPARE(s.bar->countLabel()->text(), QStringLiteral("Найдено строк: 3, текущая: 2"));
        QCOMPARE(s.pane->firstVisibleLine() + s.pane->visibleRows() > 42, true); // in view
        // A line that arrives meanwhile counts at once.
        s.log.OutlogDisplay(QStringLiteral("ответ получен"), clBlue);
        QCOMPARE(s.bar->countLabel()->text(), QStringLiteral("Найдено строк: 4, текущая: 2"));
        type(s.bar->field(), QStringLiteral("zz"));
        QCOMPARE(s.bar->countLabel()->text(), QStringLiteral("Не найдено"));
        // Escape closes the bar, takes the marks away and gives the pane the focus again.
        QTest::keyClick(s.bar->field(), Qt::Key_Escape);
        QVERIFY(!s.bar->isVisible());
        QVERIFY(s.pane->search().needle().isEmpty());
        QTRY_VERIFY(s.pane->hasFocus());
        // F3 in the pane goes on with the text when the bar is opened again.
        s.key(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(s.bar->field()->hasFocus());
        QTest::keyClick(s.bar->field(), Qt::Key_End);
        QTest::keyClick(s.bar->field(), Qt::Key_Backspace);
        QTest::keyClick(s.bar->field(), Qt::Key_Backspace);
        QCOMPARE(s.bar->countLabel()->text().left(16), QStringLiteral("Найдено строк: 4"));
    }

    // The log's colours and the grids' blue and black on a light and a dark palette, and on
    // the selection colours: readable (4.5:1) and still of their kind.
    void coloursReadableOnLightAndDarkPalettes_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::newRow("light base") << QColor(Qt::white);
        QTest::newRow("light selection") << QColor(0x30, 0x8c, 0xc6);
        QTest::newRow("dark base") << QColor(0x23, 0x26, 0x29);
        QTest::newRow("dark window") << QColor(0x31, 0x36, 0x3b);
        QTest::newRow("dark selection") << QColor(0x2a, 0x82, 0xda);
    }
    void coloursReadableOnLightAndDarkPalettes()
    {
        QFETCH(QColor, background);
        for (TColor c : {clRed, clBlue, clGreen}) {
            const QColor wanted = toQColor(c);
            const QColor shown = readableOn(wanted, background);
            QVERIFY2(contrastRatio(shown, background) >= 4.5, qPrintable(shown.name() + " on " + background.name()));
            if (shown != QColor(Qt::white) && shown != QColor(Qt::black))
                QCOMPARE(shown.toHsl().hslHue(), wanted.toHsl().hslHue()); // a blue stays a blue
        }
        QVERIFY(contrastRatio(readableOn(QColor(Qt::black), background), background) >= 4.5);
        // A colour already readable is left as it is.
        if (background == QColor(Qt::white))
            QCOMPARE(readableOn(toQColor(clBlue), background), toQColor(clBlue));
    }
};

QTEST_MAIN(LogPaneTest)
#include "logpane_test.moc"
