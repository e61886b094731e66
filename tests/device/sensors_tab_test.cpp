// The sensor table: its layout, the lists laid over the alarm level and reaction cells with
// every usual way of choosing from them, and the blue marking of values that differ from
// what the unit last reported.

#include "InCellChoice.h"

#include "gui/tabs/SensorsTab.h"
#include "gui/widgets/GridWidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QGuiApplication>
#include <QtTest>

using namespace olmar;

// Each slot gets a new tab built by init over a fresh values member, and cleanup deletes it again.
// The tests touch the read copies in values directly and then read back the cell texts and the
// blue marking from the tab.
class SensorsTabTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layout();
    void listLaidOverTheCell_data();
    void listLaidOverTheCell();
    void closingTheList_data();
    void closingTheList();
    void choosingFromTheList_data();
    void choosingFromTheList();
    void leavingTheListTakesTheSelection();
    void changedCellsAreBlue();
    void pollingPeriodTakesDigitsOnly();

private:
    // The tab sees changes made to this member after it was built. changedCellsAreBlue relies on
    // that when it sets a read copy and checks the colour straight away.
    SensorsValues values;
    SensorsTab *tab = nullptr;
};

// values is reset before the tab is built on it. The wait for an active window is needed because
// several slots check which widget has the focus.
void SensorsTabTest::init()
{
    values = SensorsValues();
    tab = new SensorsTab(values);
    tab->resize(540, 330);
    tab->show();
    QVERIFY(QTest::qWaitForWindowActive(tab));
}

void SensorsTabTest::cleanup()
{
    delete tab;
    tab = nullptr;
}

// tab->cell takes the column first and then the row, while QTableWidget::item takes the row first.
// So tab->cell(1, 0) and g->item(0, 1) are the same heading cell.
void SensorsTabTest::layout()
{
    QTableWidget *g = tab->StringGrid1;
    QCOMPARE(g->columnCount(), 4);
    QCOMPARE(g->rowCount(), 7);
    const int widths[] = {64, 131, 138, 192};
    // The given widths, widened where a heading would not show in full in the font in use.
    for (int c = 0; c < 4; ++c) {
        QVERIFY(g->columnWidth(c) >= widths[c]);
        // A heading must fit strictly inside its column in the widget's own font metrics.
        QVERIFY(g->fontMetrics().horizontalAdvance(g->item(0, c)->text()) < g->columnWidth(c));
    }
    // Seven rows: the heading row and then one row for each of the six sensors.
    for (int r = 0; r < 7; ++r)
        QCOMPARE(g->rowHeight(r), 21);
    QCOMPARE(tab->cell(0, 0), QString());
    QCOMPARE(tab->cell(1, 0), QStringLiteral("Состояние датчика"));
    QCOMPARE(tab->cell(2, 0), QStringLiteral("Сигнал тревоги"));
    QCOMPARE(tab->cell(3, 0), QStringLiteral("Реакция на срабатывание"));
    QCOMPARE(tab->cell(0, 1), QStringLiteral("Датчик1"));
    QCOMPARE(tab->cell(0, 6), QStringLiteral("Датчик6"));
    // Header cells cannot be selected; the table takes no typing.
    QVERIFY(!(g->item(0, 2)->flags() & Qt::ItemIsSelectable));
    QVERIFY(!(g->item(3, 0)->flags() & Qt::ItemIsSelectable));
    QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Both lists stay hidden until a cell in their column is made current. They are not editable,
    // so only their items can be chosen.
    QVERIFY(!tab->ComboBox2->isVisible());
    QVERIFY(!tab->ComboBox3->isVisible());
    QVERIFY(!tab->ComboBox2->isEditable());
    QVERIFY(!tab->ComboBox3->isEditable());
    QCOMPARE(tab->ComboBox2->count(), 2);
    QCOMPARE(tab->ComboBox3->itemText(3), QStringLiteral("Передать СМС и архив по GPRS"));
    QCOMPARE(tab->ComboBox6->count(), 4);
    QCOMPARE(tab->Label3->text(), QStringLiteral("Напряжение батареи:"));
    QCOMPARE(tab->Label6->text(), QStringLiteral("Реакция при достижении порогового напряжения:"));
    QCOMPARE(tab->Button9->text(), QStringLiteral("Считать"));
    QCOMPARE(tab->Button10->text(), QStringLiteral("Записать"));
}

// selected is the list index expected after opening over the cell. The match is exact, so lower
// case and an empty cell both leave index -1.
void SensorsTabTest::listLaidOverTheCell_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selected");

    QTest::newRow("alarm level, second item") << 2 << 1 << "Размыкание" << 1;
    QTest::newRow("alarm level, no match") << 2 << 6 << "размыкание" << -1;
    QTest::newRow("reaction, last item") << 3 << 4 << "Передать СМС и архив по GPRS" << 3;
    QTest::newRow("reaction, empty cell") << 3 << 2 << "" << -1;
}

void SensorsTabTest::listLaidOverTheCell()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(int, selected);

    tab->setCell(col, row, text);
    // Making the cell current is enough to show its column's list with the focus, without any
    // click.
    tab->StringGrid1->setCurrentCell(row, col);
    InCellComboBox *box = col == 2 ? tab->ComboBox2 : tab->ComboBox3;
    InCellComboBox *other = col == 2 ? tab->ComboBox3 : tab->ComboBox2;
    QVERIFY(box->isVisible());
    QVERIFY(!other->isVisible());
    QVERIFY(box->hasFocus());
    QCOMPARE(box->currentIndex(), selected);

    // One pixel in from the cell's corner, one pixel wider and higher, in the panel's frame.
    QTableWidget *g = tab->StringGrid1;
    const QRect cell = g->visualItemRect(g->item(row, col));
    // The list is a child of the panel, so the cell rectangle is mapped from the viewport into the
    // panel's coordinates before comparing.
    const QPoint corner = g->viewport()->mapTo(tab->Panel, cell.topLeft());
    QCOMPARE(box->parentWidget(), tab->Panel);
    QCOMPARE(box->geometry(), QRect(corner + QPoint(1, 1), cell.size() + QSize(1, 1)));
}

// copy is the read copy, after is the cell once the list closes, and blue is whether after differs
// from copy. "Обрыв" names no item, so closing without a choice empties the cell, and that is blue
// against "Замыкание" but not against an empty copy.
void SensorsTabTest::closingTheList_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("choose"); // -1: close without choosing
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("blue");

    QTest::newRow("no match, nothing chosen") << 2 << "Обрыв" << -1 << "Замыкание" << "" << true;
    QTest::newRow("no match, copy empty too") << 3 << "7" << -1 << "" << "" << false;
    QTest::newRow("match kept") << 2 << "Замыкание" << -1 << "Замыкание" << "Замыкание" << false;
    QTest::newRow("other item chosen") << 3 << "Нет реакции" << 1 << "Нет реакции" << "Передать СМС" << true;
    QTest::newRow("chosen back to the copy") << 2 << "Размыкание" << 0 << "Замыкание" << "Замыкание" << false;
}

void SensorsTabTest::closingTheList()
{
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(int, choose);
    QFETCH(QString, copy);
    QFETCH(QString, after);
    QFETCH(bool, blue);

    const int row = 3;
    (col == 2 ? values.SensorAlarmRead : values.SensorReactionRead)[row] = copy;
    tab->setCell(col, row, text);
    tab->StringGrid1->setCurrentCell(row, col);
    InCellComboBox *box = col == 2 ? tab->ComboBox2 : tab->ComboBox3;
    if (choose >= 0)
        incell::choose(box, incell::Way::Return, choose, tab->Edit5);
    else
        incell::choose(box, incell::Way::OpenClose, -1, tab->Edit5);

    QCOMPARE(tab->cell(col, row), after);
    QCOMPARE(tab->isBlue(col, row), blue);
    QVERIFY(!box->isVisible());
    // Closing the list in any of these ways hands the focus back to the grid.
    QVERIFY(tab->StringGrid1->hasFocus());
}

// Every way except Escape takes the item. Escape, in the open list or on the closed box, keeps the
// cell as it was, even a text like "Обрыв" that names no item.
void SensorsTabTest::choosingFromTheList_data()
{
    using incell::Way;
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("after");

    // Index 0 is the closing name and index 1 the opening one, the same order levels() in the
    // checks test relies on.
    const QString closing = AlarmLevelNames.at(0);
    const QString opening = AlarmLevelNames.at(1);
    QTest::newRow("click on the item") << 2 << closing << Way::ClickItem << 1 << opening;
    QTest::newRow("Return") << 2 << closing << Way::Return << 1 << opening;
    QTest::newRow("arrows in the open list, Tab") << 2 << closing << Way::ArrowsTab << 1 << opening;
    QTest::newRow("arrows in the open list, click elsewhere") << 2 << closing << Way::ArrowsClickElsewhere << 1 << opening;
    QTest::newRow("arrows on the closed box, Tab") << 2 << closing << Way::ClosedArrowsTab << 1 << opening;
    QTest::newRow("arrows on the closed box, click elsewhere") << 2 << closing << Way::ClosedArrowsClick << 1 << opening;
    QTest::newRow("arrows on the closed box, Return") << 2 << closing << Way::ClosedReturn << 1 << opening;
    QTest::newRow("Escape in the open list") << 2 << closing << Way::Escape << 1 << closing;
    QTest::newRow("Escape on the closed box") << 2 << closing << Way::ClosedEscape << 1 << closing;
    QTest::newRow("Escape keeps a text that names no item") << 2 << "Обрыв" << Way::Escape << 1 << "Обрыв";
    QTest::newRow("reaction: click on the last item") << 3 << ReactionNames.at(0) << Way::ClickItem << 3
                                                       << ReactionNames.at(3);
    QTest::newRow("reaction: Return on an empty cell") << 3 << "" << Way::Return << 2 << ReactionNames.at(2);
    QTest::newRow("reaction: Escape") << 3 << ReactionNames.at(1) << Way::Escape << 3 << ReactionNames.at(1);
}

void SensorsTabTest::choosingFromTheList()
{
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(incell::Way, way);
    QFETCH(int, item);
    QFETCH(QString, after);

    const int row = 4;
    tab->setCell(col, row, text);
    (col == 2 ? values.SensorAlarmRead : values.SensorReactionRead)[row] = text;
    QTableWidget *g = tab->StringGrid1;
    // A real click on the cell, rather than setCurrentCell, is what opens the list here.
    incell::clickOn(g->viewport(), g->visualItemRect(g->item(row, col)).center());
    InCellComboBox *box = col == 2 ? tab->ComboBox2 : tab->ComboBox3;
    QVERIFY(box->hasFocus());
    incell::choose(box, way, item, tab->Edit5);

    QCOMPARE(tab->cell(col, row), after);
    // The choice reaches the values object as well as the grid.
    QCOMPARE(values.cell(col, row), after);
    QCOMPARE(tab->isBlue(col, row), after != text);
    QVERIFY(!box->isVisible());
    // Only the cells of the list change; a click elsewhere goes on to its control.
    QCOMPARE(tab->cell(col == 2 ? 3 : 2, row), QString());
}

// Losing the focus takes the list's current item into the cell it was laid over.
void SensorsTabTest::leavingTheListTakesTheSelection()
{
    tab->setCell(2, 5, QStringLiteral("Замыкание"));
    tab->StringGrid1->setCurrentCell(5, 2);
    QVERIFY(tab->ComboBox2->hasFocus());
    tab->ComboBox2->setCurrentIndex(1);
    tab->Edit5->setFocus(); // the list loses the focus to another control
    QCOMPARE(tab->cell(2, 5), QStringLiteral("Размыкание"));
    QVERIFY(!tab->ComboBox2->isVisible());

    // Only the cell the list was laid over changes, even when another cell is current by now.
    tab->setCell(3, 1, QStringLiteral("Нет реакции"));
    tab->StringGrid1->setCurrentCell(1, 3);
    // Index 2 is "Передать архив по GPRS", which the reaction cell of sensor 1 should hold after
    // the click below.
    tab->ComboBox3->setCurrentIndex(2);
    QTableWidget *g = tab->StringGrid1;
    // This clicks column 1 of sensor 2, a state cell that no list covers. The list loses the focus
    // while the current cell has already moved.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(2, 1)).center());
    QCOMPARE(g->currentRow(), 2);
    QCOMPARE(tab->cell(3, 1), QStringLiteral("Передать архив по GPRS"));
    QCOMPARE(tab->cell(1, 2), QString());
}

// cellColor gives black for a value equal to its read copy and blue for one that differs. It gives
// no colour at all for cells outside the two list columns.
void SensorsTabTest::changedCellsAreBlue()
{
    // Copies start empty: a preset value shows blue until it was read or written.
    tab->setCell(2, 1, QStringLiteral("Замыкание"));
    QVERIFY(tab->isBlue(2, 1));
    values.SensorAlarmRead[1] = QStringLiteral("Замыкание");
    QVERIFY(!tab->isBlue(2, 1));
    QCOMPARE(tab->cellColor(2, 1), std::optional<QColor>(QColor(0, 0, 0)));
    // Sensor 6's reaction cell is empty but its copy is not, so the empty cell shows blue.
    values.SensorReactionRead[6] = QStringLiteral("Передать СМС");
    QCOMPARE(tab->cellColor(3, 6), std::optional<QColor>(QColor(0, 0, 255)));
    // Column 1, the headers and copies of other sensors play no part.
    tab->setCell(1, 1, QStringLiteral("Тревога"));
    QCOMPARE(tab->cellColor(1, 1), std::nullopt);
    QCOMPARE(tab->cellColor(2, 0), std::nullopt);
    // An empty cell whose copy is also empty is not blue.
    QVERIFY(!tab->isBlue(3, 5));
}

// Typed and pasted text keeps only its digits, while setText shows a value unfiltered.
// values().period follows the field's text.
void SensorsTabTest::pollingPeriodTakesDigitsOnly()
{
    QTest::keyClicks(tab->Edit6, QStringLiteral("1a2,3 -"));
    QCOMPARE(tab->Edit6->text(), QStringLiteral("123"));
    QTest::keyClick(tab->Edit6, Qt::Key_Backspace);
    QCOMPARE(tab->Edit6->text(), QStringLiteral("12"));
    // A value from the unit is shown as received.
    tab->Edit6->setText(QStringLiteral("1.5"));
    QCOMPARE(tab->Edit6->text(), QStringLiteral("1.5"));

    // Pasted text keeps its digits, by the keys and by the context menu's paste alike.
    QGuiApplication::clipboard()->setText(QStringLiteral("30 сек."));
    // The cursor goes to the end, so the clipboard's digits "30" are appended to give "130".
    tab->Edit6->setText(QStringLiteral("1"));
    QTest::keyClick(tab->Edit6, Qt::Key_End);
    QTest::keyClick(tab->Edit6, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(tab->Edit6->text(), QStringLiteral("130"));
    // Sending a context-menu event opens the field's standard menu as the active popup.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), tab->Edit6->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(tab->Edit6, &menuEvent);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction *paste = nullptr; // the item that names the paste keys
    // The paste item is found by its shortcut text, not by its caption, so the search does not
    // depend on the language of the menu text.
    for (QAction *a : menu->actions())
        if (a->text().endsWith(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText)))
            paste = a;
    QVERIFY(paste);
    paste->trigger();
    menu->close();
    // The menu's paste also filters, adding "30" at the end again to give "13030", with the cursor
    // after the fifth digit.
    QCOMPARE(tab->Edit6->text(), QStringLiteral("13030"));
    QCOMPARE(tab->Edit6->cursorPosition(), 5);
    QCOMPARE(tab->values().period, QStringLiteral("13030"));
}

QTEST_MAIN(SensorsTabTest)
#include "sensors_tab_test.moc"
