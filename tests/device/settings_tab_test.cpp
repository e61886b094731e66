// The settings list: edit masks that keep their fixed characters and store blanks, the
// keystroke filter, the display normalisation and the blue marking of changed values.

#include "gui/tabs/SettingsTab.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace olmar;

namespace {

// The editor the list opened over the current value cell.
QLineEdit *openEditor(QTableWidget *grid)
{
    // Only a visible line edit under the viewport counts, so the first visible one found is the
    // editor open over the current cell.
    for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            return e;
    // No visible editor gives nullptr, which every caller checks with QVERIFY before typing.
    return nullptr;
}

// Blue text pixels inside a cell of the list as drawn on screen.
int bluePixels(QTableWidget *grid, int row, int col)
{
    // The grab is taken in device pixels, which on a scaled screen can outnumber the viewport's
    // logical pixels, so the loop below scales each point.
    const QImage image = grid->viewport()->grab().toImage();
    // The cell rectangle is in the viewport's logical coordinates, the same ones the loop walks.
    const QRect cell = grid->visualRect(grid->model()->index(row, col));
    int count = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            // Each logical point is mapped proportionally into the image: with a viewport 500 wide
            // and an image 1000 wide, x = 10 reads pixel 20, so one sample is taken per logical
            // point.
            const QColor c = image.pixelColor(x * image.width() / grid->viewport()->width(),
                                              y * image.height() / grid->viewport()->height());
            // A pixel counts only when strongly blue with little red and green, so black text and
            // a white background both add nothing and an unchanged cell counts 0.
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                ++count;
        }
    // Callers only test the count against zero, so the exact number of samples does not matter.
    return count;
}

} // namespace

// Each test function gets a fresh tab over fresh values through init and cleanup, so no edit or
// read copy carries over between tests or data rows.
class SettingsTabTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before every test function and before every data row.
    void init();
    // Runs after every test function and data row, even when a check failed.
    void cleanup();
    void rowsAndTables();
    void typingThroughTheEditor_data();
    void typingThroughTheEditor();
    void passingThroughACellKeepsItsValue();
    void keyFilter_data();
    void keyFilter();
    void editingKeysInFilteredCells_data();
    void editingKeysInFilteredCells();
    void normalisation_data();
    void normalisation();
    void changedValuesAreBlue();
    void readOnlyRowsAndEllipsis();

private:
    // Selects the row's value cell, types keys into its editor and leaves the cell.
    void typeInto(int row, const QString &keys, bool clearFirst);
    // The tab works on this object: tests assign read copies here directly and the tab's blue
    // marking follows them with no further call.
    SettingsValues values;
    // Owned by the test: created in init and deleted in cleanup.
    SettingsTab *tab = nullptr;
};

void SettingsTabTest::init()
{
    // The values are reset before the tab is built over them, so every read copy starts empty.
    values = SettingsValues();
    tab = new SettingsTab(values);
    // A fixed size keeps every row on screen, so editors open and bluePixels samples visible
    // cells.
    tab->resize(540, 330);
    tab->show();
    // Editors and the grab need an exposed window; a failure here stops the test before any check.
    QVERIFY(QTest::qWaitForWindowExposed(tab));
}

void SettingsTabTest::cleanup()
{
    delete tab;
    tab = nullptr;
}

void SettingsTabTest::typeInto(int row, const QString &keys, bool clearFirst)
{
    // Selecting a value cell is enough to open its editor; typeInto fails with a message if none
    // appears.
    tab->VLESetting->setCurrentCell(row, 1);
    QLineEdit *editor = openEditor(tab->VLESetting);
    QVERIFY2(editor, "no editor opened on selection");
    // clearFirst empties the editor through a select-all and Delete, the way a user would, before
    // the keys go in.
    if (clearFirst) {
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
    }
    QTest::keyClicks(editor, keys);
    // The value is taken only when the current cell moves to another row, so row 0 leaves to row 1
    // and every other row leaves to row 0.
    tab->VLESetting->setCurrentCell(row == 0 ? 1 : 0, 1); // leave the cell: the value is taken
}

void SettingsTabTest::rowsAndTables()
{
    // 15 rows of settings, captions in column 0 and values in column 1.
    QCOMPARE(tab->VLESetting->rowCount(), 15);
    QCOMPARE(tab->VLESetting->columnCount(), 2);
    QCOMPARE(tab->VLESetting->item(0, 0)->text(), QStringLiteral("APN адрес"));
    QCOMPARE(tab->VLESetting->item(14, 0)->text(), QStringLiteral("Нач. дата считывания архива ОЛМАР-7"));
    // Caption cells are not editable; row 3 is the one checked.
    QVERIFY(!(tab->VLESetting->item(3, 0)->flags() & Qt::ItemIsEditable));
    QCOMPARE(tab->Button1->text(), QStringLiteral("Считать"));
    QCOMPARE(tab->Button2->text(), QStringLiteral("Записать"));

    // The static tables are checked by their size and a few sample entries.
    QCOMPARE(SettingsTab::SettingCaptions.size(), 18);
    QCOMPARE(SettingsTab::SettingCaptions.at(1), QStringLiteral("GPRS ckolc"));
    QCOMPARE(SettingsTab::SettingCaptions.at(17), QStringLiteral("Mobile numbers counter"));
    QCOMPARE(SettingsTab::DeviceKeys.size(), 45);
    QCOMPARE(SettingsTab::DeviceKeys.at(13), QStringLiteral("date"));
    QCOMPARE(SettingsTab::DeviceKeys.at(17), QStringLiteral("ReadArchive4"));
    QCOMPARE(SettingsTab::DeviceKeys.at(25), QStringLiteral("Mask6"));
    QCOMPARE(SettingsTab::DeviceKeys.at(35), QStringLiteral("sample"));
    QCOMPARE(SettingsTab::DeviceKeys.at(44), QStringLiteral("VER_CORRECTOR3"));

    // Selecting the caption column selects the row's value.
    tab->VLESetting->setCurrentCell(4, 0);
    // Selecting a caption moves the current cell to the value column of the same row and updates
    // SelectedSettingRow.
    QCOMPARE(tab->VLESetting->currentColumn(), 1);
    QCOMPARE(tab->SelectedSettingRow, 4);
}

void SettingsTabTest::typingThroughTheEditor_data()
{
    // before is set through setValue, keys are typed after clearing, and stored is what value()
    // returns once the cell is left.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("stored");

    // Fixed characters stay; every digit of a mask must be typed, so a half-filled value is
    // not taken and the row keeps what it had.
    const QString time = QStringLiteral("11:11:11");
    // Rows 10 to 12 use this phone mask and rows 6 and 8 the time mask.
    const QString phone = QStringLiteral("8-1111111111");
    // Four of six time digits leave the mask unfilled, so the typed value is dropped and the row
    // keeps before.
    QTest::newRow("time, four digits") << 6 << time << "1230" << time;
    QTest::newRow("time, full") << 8 << time << "235959" << "23:59:59";
    // An emptied time mask is stored as zeros, the same as the normalisation of an untouched mask.
    QTest::newRow("time, emptied") << 6 << time << "" << "00:00:00";
    QTest::newRow("phone, full") << 10 << phone << "9161234567" << "8-9161234567";
    QTest::newRow("phone, three digits") << 12 << phone << "916" << phone;
    // An emptied phone mask is stored as an empty string, so the number can be cleared.
    QTest::newRow("phone, emptied") << 11 << phone << "" << "";
    // A plus does not fit the phone mask, so the value is not taken and the row keeps before.
    QTest::newRow("phone, plus does not fit the mask") << 10 << phone << "+7" << phone;
    // In the length rows the key filter drops letters as they are typed, so "1a5b" arrives as
    // "15".
    QTest::newRow("length, letters discarded") << 7 << "99" << "1a5b" << "15";
    // An emptied length row is shown and stored as "0".
    QTest::newRow("length, emptied") << 9 << "99" << "" << "0";
    QTest::newRow("free text") << 0 << "99" << "internet.mts.ru" << "internet.mts.ru";
}

void SettingsTabTest::typingThroughTheEditor()
{
    QFETCH(int, row);
    QFETCH(QString, before);
    QFETCH(QString, keys);
    QFETCH(QString, stored);

    // Setting before first makes the result independent of what the tab started with.
    tab->setValue(row, before);
    typeInto(row, keys, true);
    QCOMPARE(tab->value(row), stored);
}

void SettingsTabTest::passingThroughACellKeepsItsValue()
{
    // A number read from the unit that does not fit the phone mask.
    tab->setValue(10, QStringLiteral("+79161234567"));
    // With the read copy equal to the value, the row must stay unblue; a commit through the phone
    // mask would refuse the plus and change the value.
    values.SettingsReadCopy[10] = QStringLiteral("+79161234567");
    // No clear and no keys: the cell is only entered and left.
    typeInto(10, QString(), false);
    QCOMPARE(tab->value(10), QStringLiteral("+79161234567"));
    QVERIFY(!tab->isBlue(10));
}

void SettingsTabTest::keyFilter_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("passing");
    QTest::addColumn<QString>("discarded");

    // Backspace arrives as character 8 and must pass in the filtered rows so that deletion still
    // works.
    const QString backspace(QChar(8));
    // The length rows pass only digits and backspace.
    QTest::newRow("window length 7") << 7 << "0123456789" + backspace << "a+- .:";
    QTest::newRow("window length 9") << 9 << "59" + backspace << "Zж+";
    // The phone rows pass digits, plus and backspace and discard letters, dashes, brackets and
    // spaces.
    QTest::newRow("phone 10") << 10 << "07+" + backspace << "a-( ";
    QTest::newRow("phone 12") << 12 << "9+" << "x";
    // An empty discarded list: time, APN and date rows pass every character shown through the
    // filter.
    QTest::newRow("time 6") << 6 << "a1+:" << "";
    QTest::newRow("APN 0") << 0 << "aZ.+ -" + backspace << "";
    QTest::newRow("date 13") << 13 << "x1" << "";
}

void SettingsTabTest::keyFilter()
{
    QFETCH(int, row);
    QFETCH(QString, passing);
    QFETCH(QString, discarded);

    // The filter decides by the current row, so the cell is selected before any key is offered.
    tab->VLESetting->setCurrentCell(row, 1);
    for (QChar c : passing) {
        QChar key = c;
        // The key is passed by reference: it comes back unchanged when allowed and set to a null
        // character when discarded.
        tab->VLESettingKeyPress(key);
        QVERIFY2(key == c, qPrintable(QStringLiteral("discarded: %1").arg(c.unicode())));
    }
    for (QChar c : discarded) {
        QChar key = c;
        tab->VLESettingKeyPress(key);
        QVERIFY2(key.isNull(), qPrintable(QStringLiteral("passed: %1").arg(c)));
    }
}

void SettingsTabTest::editingKeysInFilteredCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("after");

    // Each list of keys is preceded by End, because the editor opens with its whole text selected
    // and a first key would otherwise replace it.
    const auto keys = [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> list) {
        QTestEventList events;
        events.addKeyClick(Qt::Key_End); // the editor opens with all selected; start from the end
        for (const auto &[key, modifiers] : list)
            events.addKeyClick(key, modifiers);
        return events;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;

    // Home then Delete removes the first digit: "1234" becomes "234".
    QTest::newRow("Home, Delete") << 7 << "1234" << "" << keys({{Qt::Key_Home, none}, {Qt::Key_Delete, none}})
                                  << "234";
    // Left then Backspace removes the character before the last: "1234" becomes "124".
    QTest::newRow("Left, Backspace") << 9 << "1234" << "" << keys({{Qt::Key_Left, none}, {Qt::Key_Backspace, none}})
                                     << "124";
    QTest::newRow("Ctrl+A, a digit") << 7 << "1234" << "" << keys({{Qt::Key_A, ctrl}, {Qt::Key_5, none}}) << "5";
    // "12" is copied and then pasted at the end, giving "1212"; the clipboard column is empty
    // because the copy fills it.
    QTest::newRow("Ctrl+A, Ctrl+C, End, Ctrl+V")
        << 9 << "12" << "" << keys({{Qt::Key_A, ctrl}, {Qt::Key_C, ctrl}, {Qt::Key_End, none}, {Qt::Key_V, ctrl}})
        << "1212";
    // Shift+Home selects "34", the cut empties the cell, and two pastes give "3434".
    QTest::newRow("Shift+Home, Ctrl+X, Ctrl+V twice")
        << 7 << "34" << "" << keys({{Qt::Key_Home, shift}, {Qt::Key_X, ctrl}, {Qt::Key_V, ctrl}, {Qt::Key_V, ctrl}})
        << "3434";
    QTest::newRow("a digit, Ctrl+Z") << 7 << "1234" << "" << keys({{Qt::Key_5, none}, {Qt::Key_Z, ctrl}}) << "1234";
    // A paste is filtered too: from "2 ч 30" only "230" is kept and appended to "1", giving
    // "1230".
    QTest::newRow("paste keeps the digits") << 7 << "1" << "2 ч 30" << keys({{Qt::Key_V, ctrl}}) << "1230";
    // Undo takes back the whole filtered paste, leaving "1".
    QTest::newRow("paste, then Ctrl+Z") << 7 << "1" << "2a" << keys({{Qt::Key_V, ctrl}, {Qt::Key_Z, ctrl}}) << "1";
    // Shift+Insert pastes like Ctrl+V; in a phone row digits and the plus survive, so "+7" plus
    // "9161234567" is taken.
    QTest::newRow("Shift+Insert keeps digits and plus")
        << 12 << "+7" << "(916) 123-45-67" << keys({{Qt::Key_Insert, shift}}) << "+79161234567";
}

void SettingsTabTest::editingKeysInFilteredCells()
{
    QFETCH(int, row);
    QFETCH(QString, before);
    QFETCH(QString, clipboard);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, after);

    // The clipboard is set for every row, empty where the keys do not paste, so no row depends on
    // an earlier one.
    QGuiApplication::clipboard()->setText(clipboard);
    tab->setValue(row, before);
    tab->VLESetting->setCurrentCell(row, 1);
    QLineEdit *editor = openEditor(tab->VLESetting);
    QVERIFY(editor);
    // The editor must open holding the stored value, or the key sequence would start from
    // something else.
    QCOMPARE(editor->text(), before);
    keys.simulate(editor);
    // Return commits the editor without leaving the cell.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(tab->value(row), after);
}

void SettingsTabTest::normalisation_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");

    // In the length rows an empty or blank value is shown as "0".
    QTest::newRow("length empty") << 7 << "" << "0";
    QTest::newRow("length blanks") << 9 << "   " << "0";
    QTest::newRow("length kept") << 7 << "30" << "30";
    // An untouched time mask becomes zeros, but a partly filled one is left as typed.
    QTest::newRow("time mask untouched") << 6 << "  :  :  " << "00:00:00";
    QTest::newRow("time partly filled") << 8 << "1 :  :  " << "1 :  :  ";
    QTest::newRow("time empty text") << 6 << "" << "";
    // Only the exact untouched phone mask, "8-" and ten blanks, turns empty; with nine blanks the
    // text is kept.
    QTest::newRow("phone mask untouched") << 10 << "8-          " << "";
    QTest::newRow("phone with one blank less") << 11 << "8-         " << "8-         ";
    QTest::newRow("other rows untouched") << 0 << "   " << "   ";
    QTest::newRow("date row untouched") << 13 << "" << "";
}

void SettingsTabTest::normalisation()
{
    QFETCH(int, row);
    QFETCH(QString, value);
    QFETCH(QString, shown);

    // value() returns the normalised text that setValue stored.
    tab->setValue(row, value);
    QCOMPARE(tab->value(row), shown);
}

void SettingsTabTest::changedValuesAreBlue()
{
    // At start every copy is empty: the lengths already show "0" and so count as changed.
    QCOMPARE(tab->value(7), QStringLiteral("0"));
    QVERIFY(tab->isBlue(7));
    QVERIFY(!tab->isBlue(0));

    // Setting the read copy before the value makes the two equal, so row 0 is neither marked nor
    // drawn blue.
    values.SettingsReadCopy[0] = QStringLiteral("internet");
    tab->setValue(0, QStringLiteral("internet"));
    QVERIFY(!tab->isBlue(0));
    QCOMPARE(bluePixels(tab->VLESetting, 0, 1), 0);

    // The comparison with the read copy is case sensitive, so "Internet" against "internet" marks
    // the row.
    typeInto(0, QStringLiteral("Internet"), true); // case counts
    QVERIFY(tab->isBlue(0));
    QVERIFY(bluePixels(tab->VLESetting, 0, 1) > 0);

    // Typing the read copy's text back removes the marking and the blue pixels.
    typeInto(0, QStringLiteral("internet"), true);
    QVERIFY(!tab->isBlue(0));
    QCOMPARE(bluePixels(tab->VLESetting, 0, 1), 0);

    // Row 13 is compared with the settings copy, row 14 with the archive start copy.
    values.SettingsReadCopy[13] = QStringLiteral("01.02.2026 10:00:00");
    // Both rows get the same text, but only row 13 has a matching read copy at this point.
    tab->setValue(13, QStringLiteral("01.02.2026 10:00:00"));
    tab->setValue(14, QStringLiteral("01.02.2026 10:00:00"));
    QVERIFY(!tab->isBlue(13));
    QVERIFY(tab->isBlue(14));
    // Assigning the archive start copy alone clears the marking of row 14, so isBlue reads the
    // copies at the moment it is called.
    values.ArchiveStartReadCopy = QStringLiteral("01.02.2026 10:00:00");
    QVERIFY(!tab->isBlue(14));
}

void SettingsTabTest::readOnlyRowsAndEllipsis()
{
    // The spy counts emissions of the ellipsis signal.
    QSignalSpy clicked(tab, &SettingsTab::VLESettingEditButtonClick);
    tab->setValue(14, QStringLiteral("01.01.2026 00:00:00"));
    tab->VLESetting->setCurrentCell(14, 1);
    QCOMPARE(tab->SelectedSettingRow, 14);
    QLineEdit *editor = openEditor(tab->VLESetting);
    QVERIFY(editor);
    // Row 14 opens a read-only editor, so the typed "5" is ignored and the value checked at the
    // end is unchanged.
    QVERIFY(editor->isReadOnly());
    QTest::keyClicks(editor, QStringLiteral("5"));
    // The ellipsis button is found by its object name among the viewport's children and must be
    // shown for row 14.
    auto *ellipsis = tab->VLESetting->viewport()->findChild<QToolButton *>(QStringLiteral("VLESettingEllipsis"));
    QVERIFY(ellipsis && ellipsis->isVisible());
    ellipsis->click();
    // One click gives exactly one emission.
    QCOMPARE(clicked.count(), 1);
    // Moving to row 13 updates SelectedSettingRow and leaves row 14 as it was.
    tab->VLESetting->setCurrentCell(13, 1);
    QCOMPARE(tab->SelectedSettingRow, 13);
    QCOMPARE(tab->value(14), QStringLiteral("01.01.2026 00:00:00"));
}

QTEST_MAIN(SettingsTabTest)
#include "settings_tab_test.moc"
