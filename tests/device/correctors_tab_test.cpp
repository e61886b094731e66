// The corrector table: layout, typing switched per column, the date mask of column 5, the
// speed list laid over column 4 and the blue marking of changed values.

#include "InCellChoice.h"

#include "gui/tabs/CorrectorsTab.h"
#include "gui/widgets/GridWidgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace olmar;

// init gives each slot, and each data row, a fresh tab over freshly reset values, and cleanup
// deletes it, so no selection, open editor or colour carries over.
class CorrectorsTabTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layout();
    void typingPerColumn_data();
    void typingPerColumn();
    void dateColumnKeepsFixedCharacters_data();
    void dateColumnKeepsFixedCharacters();
    void speedList_data();
    void speedList();
    void changedCellsAreBlue();
    void serialTypedAndReturned();

private:
    QLineEdit *editor() const;
    CorrectorsValues values;
    CorrectorsTab *tab = nullptr;
};

void CorrectorsTabTest::init()
{
    values = CorrectorsValues();
    // The tab works on the test's values member directly. Later slots change values and watch the
    // tab's colours follow, and they read edits back through values.cell.
    tab = new CorrectorsTab(values);
    tab->resize(540, 330);
    tab->show();
    // The window must be active before the key and mouse events that follow can reach the grid.
    QVERIFY(QTest::qWaitForWindowActive(tab));
}

void CorrectorsTabTest::cleanup()
{
    delete tab;
    tab = nullptr;
}

// The in-cell editor is a QLineEdit inside the grid's viewport. The first visible one is the
// editor that is open now; the result is null when none is open.
QLineEdit *CorrectorsTabTest::editor() const
{
    for (QLineEdit *e : tab->StringGrid2->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            return e;
    return nullptr;
}

void CorrectorsTabTest::layout()
{
    QTableWidget *g = tab->StringGrid2;
    QCOMPARE(g->columnCount(), 6);
    QCOMPARE(g->rowCount(), 4);
    const int widths[] = {64, 65, 105, 61, 81, 147};
    // The given widths, widened where a heading would not show in full in the font in use.
    for (int c = 0; c < 6; ++c) {
        QVERIFY(g->columnWidth(c) >= widths[c]);
        // Each heading's text must be strictly narrower than its column, so no heading is cut off.
        QVERIFY(g->fontMetrics().horizontalAdvance(g->item(0, c)->text()) < g->columnWidth(c));
    }
    QCOMPARE(g->rowHeight(2), 21);
    const QStringList headings{"Разъем", "Тип", "Серийный номер", "Версия", "Скорость", "Нач. дата считывания"};
    for (int c = 0; c < 6; ++c)
        QCOMPARE(tab->cell(c, 0), headings.at(c));
    // tab->cell takes the column first and then the row, the reverse of QTableWidget::item(row,
    // column). Column 0 holds the connector labels for rows 1 to 3.
    QCOMPARE(tab->cell(0, 1), QStringLiteral("X10"));
    QCOMPARE(tab->cell(0, 2), QStringLiteral("X15"));
    QCOMPARE(tab->cell(0, 3), QStringLiteral("X11"));
    // One cell of the heading row and one cell of the label column confirm that neither can be
    // selected.
    QVERIFY(!(g->item(0, 4)->flags() & Qt::ItemIsSelectable));
    QVERIFY(!(g->item(2, 0)->flags() & Qt::ItemIsSelectable));
    // The speed box stays hidden until a speed cell is current, and it is not editable, so only
    // its listed speeds can be picked.
    QVERIFY(!tab->ComboBox5->isVisible());
    QVERIFY(!tab->ComboBox5->isEditable());
    QCOMPARE(tab->ComboBox5->itemText(0), QStringLiteral("9600"));
    QCOMPARE(tab->ComboBox5->itemText(1), QStringLiteral("19200"));
    QCOMPARE(tab->Button16->text(), QStringLiteral("Автоопределение"));
}

void CorrectorsTabTest::typingPerColumn_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("typing");
    QTest::addColumn<bool>("list");
    QTest::addColumn<QString>("mask");

    // Only the serial number and the archive date accept typed text, only the speed shows the
    // list, and only the date has an edit mask.
    QTest::newRow("type") << 1 << false << false << "";
    QTest::newRow("serial number") << 2 << true << false << "";
    QTest::newRow("version") << 3 << false << false << "";
    QTest::newRow("speed") << 4 << false << true << "";
    QTest::newRow("archive date") << 5 << true << false << "00.00.0000, 00:00:00";
}

void CorrectorsTabTest::typingPerColumn()
{
    QFETCH(int, col);
    QFETCH(bool, typing);
    QFETCH(bool, list);
    QFETCH(QString, mask);

    // Start from the opposite setting, so the selection has to switch it.
    tab->StringGrid2->setCurrentCell(2, typing ? 3 : 2);
    tab->StringGrid2->setCurrentCell(2, col);
    QCOMPARE(tab->typingEnabled(), typing);
    QCOMPARE(tab->ComboBox5->isVisible(), list);
    // m starts as "stale", so a query that left its out-parameter untouched would fail. The tab
    // must overwrite it, with an empty string for columns without a mask.
    QString m = QStringLiteral("stale");
    tab->StringGrid2GetEditMask(col, 2, m);
    QCOMPARE(m, mask);

    if (typing) {
        // The cell first gets a value that fits its column; then typing "7" on the grid opens the
        // editor on that cell.
        tab->setCell(col, 2, mask.isEmpty() ? QStringLiteral("1") : QStringLiteral("01.02.2026, 10:30:00"));
        QTest::keyClicks(tab->StringGrid2, QStringLiteral("7"));
        QVERIFY(editor());
        // The editor carries an input mask exactly when the column reports one.
        QCOMPARE(editor()->inputMask().isEmpty(), mask.isEmpty());
    }
}

void CorrectorsTabTest::dateColumnKeepsFixedCharacters_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("stored");

    // The digits fill the mask's places while the dots, comma, blank and colons stay fixed, so
    // fourteen digits produce the full cell text.
    QTest::newRow("full date and time") << "01022026103000" << "01.02.2026, 10:30:00";
    // Every digit is required: a half-filled date is not taken, the cell keeps its value.
    QTest::newRow("date only") << "01022026" << "12.12.2025, 00:00:00";
    // The mask rejects the letter, so the date is left unfilled and the cell keeps its value.
    QTest::newRow("letters are not taken") << "0x1" << "12.12.2025, 00:00:00";
}

void CorrectorsTabTest::dateColumnKeepsFixedCharacters()
{
    QFETCH(QString, keys);
    QFETCH(QString, stored);

    tab->setCell(5, 1, QStringLiteral("12.12.2025, 00:00:00"));
    tab->StringGrid2->setCurrentCell(1, 5);
    // F2 opens the editor on the current cell. The old text is then selected and deleted, so the
    // keys start on an empty mask.
    QTest::keyClick(tab->StringGrid2, Qt::Key_F2);
    QLineEdit *e = editor();
    QVERIFY(e);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, keys);
    // Moving to another row ends the edit, and that is when the cell takes or refuses the text.
    tab->StringGrid2->setCurrentCell(2, 5);
    QCOMPARE(tab->cell(5, 1), stored);
}

void CorrectorsTabTest::speedList_data()
{
    using incell::Way;
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selected");
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("choose");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("blue");

    // The read copy is "9600" in every case.
    QTest::newRow("unknown speed, nothing chosen") << "115200" << -1 << Way::OpenClose << -1 << "" << true;
    // If the cell holds a speed that is not in the list, the box opens with nothing selected.
    // Closing it with Escape leaves the cell as it was, while opening and closing without a choice
    // empties the cell.
    QTest::newRow("unknown speed, Escape") << "115200" << -1 << Way::Escape << 1 << "115200" << true;
    QTest::newRow("same speed kept") << "9600" << 0 << Way::OpenClose << -1 << "9600" << false;
    QTest::newRow("other speed clicked") << "9600" << 0 << Way::ClickItem << 1 << "19200" << true;
    QTest::newRow("other speed with Return") << "9600" << 0 << Way::Return << 1 << "19200" << true;
    QTest::newRow("arrows in the list, Tab") << "9600" << 0 << Way::ArrowsTab << 1 << "19200" << true;
    QTest::newRow("arrows in the list, click elsewhere") << "9600" << 0 << Way::ArrowsClickElsewhere << 1 << "19200"
                                                         << true;
    // Arrows on the closed box move the selection, but Escape takes the change back, so the cell
    // stays 9600 and is not blue.
    QTest::newRow("arrows on the box, Escape") << "9600" << 0 << Way::ClosedEscape << 1 << "9600" << false;
}

void CorrectorsTabTest::speedList()
{
    QFETCH(QString, text);
    QFETCH(int, selected);
    QFETCH(incell::Way, way);
    QFETCH(int, choose);
    QFETCH(QString, after);
    QFETCH(bool, blue);

    const int row = 3;
    // Blue is measured against this read copy: a cell is blue while its text differs from the
    // copy.
    values.CorrectorSpeedRead[row] = QStringLiteral("9600");
    tab->setCell(4, row, text);
    tab->StringGrid2->setCurrentCell(row, 4);
    InCellComboBox *box = tab->ComboBox5;
    QVERIFY(box->isVisible());
    QCOMPARE(box->currentIndex(), selected);
    QTableWidget *g = tab->StringGrid2;
    const QRect cell = g->visualItemRect(g->item(row, 4));
    const QPoint corner = g->viewport()->mapTo(tab, cell.topLeft());
    // The box is placed over the cell, one pixel right of and below the cell's top-left corner in
    // tab coordinates, and one pixel larger each way. A cell of w by h gives a box of w+1 by h+1.
    QCOMPARE(box->geometry(), QRect(corner + QPoint(1, 1), cell.size() + QSize(1, 1)));

    // Whichever way the list is closed, the result must reach both the tab and values, the box
    // must hide, and focus must return to the grid.
    incell::choose(box, way, choose, tab->Button8);
    QCOMPARE(tab->cell(4, row), after);
    QCOMPARE(values.cell(4, row), after);
    QCOMPARE(tab->isBlue(4, row), blue);
    QVERIFY(!box->isVisible());
    QVERIFY(g->hasFocus());
}

void CorrectorsTabTest::changedCellsAreBlue()
{
    // The read copies start empty, so any typed value differs from them and shows blue.
    tab->setCell(2, 1, QStringLiteral("12345"));
    tab->setCell(5, 2, QStringLiteral("01.02.2026, 10:00:00"));
    QVERIFY(tab->isBlue(2, 1));
    QVERIFY(tab->isBlue(5, 2));
    values.CorrectorSNRead[1] = QStringLiteral("12345");
    values.CorrectorDateRead[2] = QStringLiteral("01.02.2026, 10:00:00");
    // Once a read copy matches the cell, the cell gets an explicit black rather than no colour;
    // only columns that have a copy get a colour at all.
    QCOMPARE(tab->cellColor(2, 1), std::optional<QColor>(QColor(0, 0, 0)));
    QCOMPARE(tab->cellColor(5, 2), std::optional<QColor>(QColor(0, 0, 0)));
    // Type and version have no copy and keep the table's own drawing.
    tab->setCell(1, 1, QStringLiteral("-----"));
    QCOMPARE(tab->cellColor(1, 1), std::nullopt);
    QCOMPARE(tab->cellColor(3, 1), std::nullopt);
    // Heading cells get no colour either.
    QCOMPARE(tab->cellColor(4, 0), std::nullopt);
}

void CorrectorsTabTest::serialTypedAndReturned()
{
    QTableWidget *g = tab->StringGrid2;
    // The click makes the serial cell current, and F2 opens the editor on it.
    incell::clickOn(g->viewport(), g->visualItemRect(g->item(2, 2)).center());
    QTest::keyClick(g, Qt::Key_F2);
    QLineEdit *e = editor();
    QVERIFY(e);
    QTest::keyClicks(e, QStringLiteral("4711"));
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents(); // the table takes the editor's text once the key is handled
    QCOMPARE(tab->cell(2, 2), QStringLiteral("4711"));
    // A confirmed edit reaches values as well as the grid.
    QCOMPARE(values.cell(2, 2), QStringLiteral("4711"));
}

QTEST_MAIN(CorrectorsTabTest)
#include "correctors_tab_test.moc"
