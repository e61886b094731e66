// Editing the values of the window as a user does, with real keys and clicks on the editor in
// the cell, against the simulated unit: editing keys in filtered cells, clearing a phone
// number, a half-filled masked value, a value that does not fit its mask, the keyboard flow
// through the tab, and the question when the window closes with values not written.

#include "WindowFixture.h"
#include "core/connection/EventLog.h"
#include "gui/MainForm.h"
#include "gui/tabs/CorrectorsTab.h"
#include "gui/tabs/SensorsTab.h"
#include "gui/tabs/SettingsTab.h"
#include "gui/widgets/FocusFrameStyle.h"
#include "gui/widgets/GridWidgets.h" // cellText

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using namespace olmar;

namespace {

constexpr int Phone1Row = 10;
constexpr int Phone2Row = 11;
constexpr int GsmStartRow = 6;

// The window on a direct line to the simulated unit, shown and active so that the focus
// moves as on a desktop.
struct Window : olmartest::WindowFixture {
    Window() { writeIni(olmartest::LineIni); }
    TForm1 &open()
    {
        WindowFixture::open();
        form->show();
        QApplication::setActiveWindow(form.get());
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the window did not become active");
        return *form;
    }
    TForm1 &connected()
    {
        TForm1 &f = open();
        f.Button12->click();
        newBytes();
        return f;
    }
    // Presses "Записать" of the settings list with the mouse and agrees to the write.
    void writeSettings()
    {
        dialogs.answers.push_back(true);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
    }
};

QPoint cellCentre(QTableWidget *grid, int row, int col)
{
    return grid->visualRect(grid->model()->index(row, col)).center();
}

void clickCell(QTableWidget *grid, int row, int col)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, col));
}

// The line editor open over a cell of the table, if any.
QLineEdit *openEditor(QTableWidget *grid)
{
    for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        if (e->isVisible())
            return e;
    return nullptr;
}

// Opens the editor of a value of the settings list as a user does: a click selects the cell
// (its editor opens), Escape closes it, and F2 or a double-click opens it again.
QLineEdit *openValue(QTableWidget *grid, int row, bool doubleClick = false)
{
    clickCell(grid, row, 1);
    if (QLineEdit *e = openEditor(grid))
        QTest::keyClick(e, Qt::Key_Escape);
    if (doubleClick)
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, 1));
    else
        QTest::keyClick(grid, Qt::Key_F2);
    return openEditor(grid);
}

const QLabel *visibleHint(QTableWidget *grid)
{
    const auto *hint = grid->viewport()->findChild<QLabel *>(QStringLiteral("CellEditHint"));
    return hint && hint->isVisible() ? hint : nullptr;
}

} // namespace

class CellEditingTest : public QObject {
    Q_OBJECT
private slots:
    void selectAllThenTypingReplacesThePhoneNumber();
    void clearingAPhoneNumberWritesTheEmptyValue_data();
    void clearingAPhoneNumberWritesTheEmptyValue();
    void halfFilledValueSaysWhyAndIsNotWritten_data();
    void halfFilledValueSaysWhyAndIsNotWritten();
    void halfFilledCorrectorDateIsNamedByTheWrite();
    void valueOutsideTheMaskKeepsEveryCharacter();
    void tabLeavesTheTables();
    void returnPressesTheFocusedButton();
    void keyboardFocusFrameIsClearlyDrawn();
    void closingWithUnwrittenValuesAsks_data();
    void closingWithUnwrittenValuesAsks();
};

void CellEditingTest::selectAllThenTypingReplacesThePhoneNumber()
{
    Window w;
    TForm1 &f = w.connected();
    QCOMPARE(f.TabSettings->value(Phone2Row), QStringLiteral("8-9031112233"));

    QLineEdit *editor = openValue(f.VLESetting, Phone2Row, true);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_End); // the cursor at the end, nothing selected
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, QStringLiteral("9265559161"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(f.TabSettings->value(Phone2Row), QStringLiteral("8-9265559161"));

    w.writeSettings();
    QVERIFY2(w.newBytes().contains("mobile2=89265559161\r\n"), "the new number is written");
}

void CellEditingTest::clearingAPhoneNumberWritesTheEmptyValue_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QTestEventList>("keys");

    QTestEventList f2Backspace; // the editor opens with the value selected
    f2Backspace.addKeyClick(Qt::Key_Backspace);
    f2Backspace.addKeyClick(Qt::Key_Return);
    QTest::newRow("F2, Backspace, Return") << false << f2Backspace;

    QTestEventList selectAllDelete;
    selectAllDelete.addKeyClick(Qt::Key_End);
    selectAllDelete.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    selectAllDelete.addKeyClick(Qt::Key_Delete);
    selectAllDelete.addKeyClick(Qt::Key_Return);
    QTest::newRow("double-click, Ctrl+A, Delete, Return") << true << selectAllDelete;

    QTestEventList deleteThenTab;
    deleteThenTab.addKeyClick(Qt::Key_Delete);
    deleteThenTab.addKeyClick(Qt::Key_Tab);
    QTest::newRow("F2, Delete, Tab") << false << deleteThenTab;

    QTestEventList backspaceOnly; // left by a click elsewhere below
    backspaceOnly.addKeyClick(Qt::Key_Backspace);
    QTest::newRow("F2, Backspace, click elsewhere") << false << backspaceOnly;
}

void CellEditingTest::clearingAPhoneNumberWritesTheEmptyValue()
{
    QFETCH(bool, doubleClick);
    QFETCH(QTestEventList, keys);

    Window w;
    TForm1 &f = w.connected();
    QLineEdit *editor = openValue(f.VLESetting, Phone2Row, doubleClick);
    QVERIFY(editor);
    keys.simulate(editor);
    if (openEditor(f.VLESetting))
        QTest::mouseClick(f.LogRichEdit, Qt::LeftButton); // leaves the editor
    QVERIFY(!openEditor(f.VLESetting));
    QCOMPARE(f.TabSettings->value(Phone2Row), QString());
    QVERIFY(f.TabSettings->isBlue(Phone2Row));

    w.writeSettings();
    QVERIFY2(w.newBytes().contains("mobile2=\r\n"), "the emptied number is written");
    QVERIFY(!f.TabSettings->isBlue(Phone2Row));
}

void CellEditingTest::halfFilledValueSaysWhyAndIsNotWritten_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("key");

    QTest::newRow("phone, nine digits") << Phone2Row << "926555916" << "mobile2=";
    QTest::newRow("time, four digits") << GsmStartRow << "0930" << "GSMstart=";
}

void CellEditingTest::halfFilledValueSaysWhyAndIsNotWritten()
{
    QFETCH(int, row);
    QFETCH(QString, digits);
    QFETCH(QString, key);

    Window w;
    TForm1 &f = w.connected();
    const QString before = f.TabSettings->value(row);
    QLineEdit *editor = openValue(f.VLESetting, row);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, digits);
    QTest::keyClick(editor, Qt::Key_Return);

    // The editor stays open and the hint next to it says why.
    QCOMPARE(openEditor(f.VLESetting), editor);
    const QLabel *hint = visibleHint(f.VLESetting);
    QVERIFY(hint);
    QCOMPARE(hint->text(),
             QStringLiteral("Заполните все позиции или очистите значение полностью. Esc вернёт прежнее значение."));
    QVERIFY(qAbs(hint->geometry().top() - editor->geometry().bottom()) <= 2
            || qAbs(hint->geometry().bottom() - editor->geometry().top()) <= 2);
    QCOMPARE(f.TabSettings->value(row), before);

    // Moving to another cell of the list, by a click or by the keys, keeps the editor, its
    // text and the hint as well.
    const QString typed = editor->text();
    clickCell(f.VLESetting, 3, 1);
    QCOMPARE(openEditor(f.VLESetting), editor);
    QCOMPARE(editor->text(), typed);
    QVERIFY(visibleHint(f.VLESetting));
    QTest::keyClick(editor, Qt::Key_Backspace); // the focus is back in the editor: typing goes on
    QVERIFY(!visibleHint(f.VLESetting));
    QTest::keyClicks(editor, digits.right(1));
    QTest::mouseDClick(f.VLESetting->viewport(), Qt::LeftButton, {}, cellCentre(f.VLESetting, 3, 1));
    QCOMPARE(openEditor(f.VLESetting), editor);
    QVERIFY(visibleHint(f.VLESetting));
    for (const auto key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown}) {
        QTest::keyClick(editor, key);
        QCOMPARE(openEditor(f.VLESetting), editor);
        QCOMPARE(f.VLESetting->currentRow(), row);
    }
    QCOMPARE(editor->text(), typed);
    QCOMPARE(f.TabSettings->value(row), before);

    // "Записать" answered "Нет" writes nothing and says nothing of the value.
    w.newLines();
    w.dialogs.answers.push_back(false);
    QTest::mouseClick(f.Button2, Qt::LeftButton);
    QCOMPARE(w.newLines().size(), 0);

    // Answered "Да", the write names the value that was not taken, in red after its start
    // line, and does not send it.
    w.writeSettings();
    const auto lines = w.newLines();
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.at(0).first, QStringLiteral("Запись настроек..."));
    QCOMPARE(lines.at(1).first,
             QStringLiteral("Значение [") + cellText(f.VLESetting, 0, row)
                 + QStringLiteral("] не записано: заполнены не все позиции!"));
    QCOMPARE(lines.at(1).second, clRed);
    QVERIFY(!w.newBytes().contains(key.toLatin1()));

    // Typing hides the hint; Escape gives the old value back.
    editor = openEditor(f.VLESetting);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QVERIFY(!visibleHint(f.VLESetting));
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!openEditor(f.VLESetting));
    QCOMPARE(f.TabSettings->value(row), before);
}

void CellEditingTest::halfFilledCorrectorDateIsNamedByTheWrite()
{
    Window w;
    TForm1 &f = w.connected();
    f.PageControl1->setCurrentWidget(f.TabCorrectors);
    QTableWidget *grid = f.StringGrid2;
    clickCell(grid, 2, 5);
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit *editor = openEditor(grid);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, QStringLiteral("0102"));
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(visibleHint(grid));

    w.newLines();
    QTest::mouseClick(f.Button11, Qt::LeftButton);
    const auto lines = w.newLines();
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.at(0).first, QStringLiteral("Перезапись параметров опроса корректоров..."));
    QCOMPARE(lines.at(1).first,
             QStringLiteral("Значение [X15, Нач. дата считывания] не записано: заполнены не все позиции!"));
    QCOMPARE(lines.at(1).second, clRed);
    QVERIFY(!w.newBytes().contains("ReadArchive2="));
}

void CellEditingTest::valueOutsideTheMaskKeepsEveryCharacter()
{
    Window w;
    w.link.unit().set(QStringLiteral("mobile1"), QStringLiteral("+79007654321"));
    TForm1 &f = w.connected();
    QCOMPARE(f.TabSettings->value(Phone1Row), QStringLiteral("+79007654321"));

    QLineEdit *editor = openValue(f.VLESetting, Phone1Row);
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("+79007654321"));
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_9);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(f.TabSettings->value(Phone1Row), QStringLiteral("+79007654329"));
}

void CellEditingTest::tabLeavesTheTables()
{
    Window w;
    TForm1 &f = w.connected();

    // From an open editor of the settings list to "Считать", "Записать" and back.
    QLineEdit *editor = openValue(f.VLESetting, 3);
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("ftp.example.org"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.Button1);
    QCOMPARE(f.TabSettings->value(3), QStringLiteral("ftp.example.org")); // taken on the way out
    QTest::keyClick(f.Button1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.Button2);
    QTest::keyClick(f.Button2, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(f.Button1, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(f.VLESetting->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == f.VLESetting);
    QCOMPARE(f.VLESetting->currentRow(), 3);

    // The sensor table: the arrows move between cells, Tab leaves the table.
    f.PageControl1->setCurrentWidget(f.TabSensors);
    f.StringGrid1->setFocus(Qt::TabFocusReason);
    f.StringGrid1->setCurrentCell(1, 1);
    QTest::keyClick(f.StringGrid1, Qt::Key_Down);
    QCOMPARE(f.StringGrid1->currentRow(), 2);
    QTest::keyClick(f.StringGrid1, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != f.StringGrid1);
    QCOMPARE(f.StringGrid1->currentRow(), 2);
    QCOMPARE(f.StringGrid1->currentColumn(), 1);
}

void CellEditingTest::returnPressesTheFocusedButton()
{
    Window w;
    TForm1 &f = w.connected();
    f.Button1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.Button1, Qt::Key_Return);
    QVERIFY2(w.newBytes().startsWith("header\r\n"), "Return on \"Считать\" reads the settings");
    f.Button14->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.Button14, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY2(w.newBytes().contains("exit\r\n"), "Enter on \"Отключиться\" disconnects");
}

void CellEditingTest::keyboardFocusFrameIsClearlyDrawn()
{
    FocusFrameStyle style;
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *read = new QPushButton(QStringLiteral("Считать"), &window);
    auto *write = new QPushButton(QStringLiteral("Записать"), &window);
    layout->addWidget(read);
    layout->addWidget(write);
    read->setStyle(&style);
    write->setStyle(&style);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    read->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(read, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), write);

    // The share of the two outer pixel rings (inside a one-pixel margin) in the highlight colour.
    const auto frameShare = [](QPushButton *button) {
        const QImage image = button->grab().toImage();
        const QRgb highlight = button->palette().color(QPalette::Highlight).rgb();
        const QRect outer = QRect(QPoint(0, 0), button->size()).adjusted(1, 1, -1, -1);
        int ring = 0;
        int lit = 0;
        for (int y = outer.top(); y <= outer.bottom(); ++y)
            for (int x = outer.left(); x <= outer.right(); ++x) {
                if (outer.adjusted(2, 2, -2, -2).contains(x, y))
                    continue;
                ++ring;
                lit += image.pixel(x, y) == highlight;
            }
        return double(lit) / ring;
    };
    QVERIFY2(frameShare(write) > 0.9, qPrintable(QString::number(frameShare(write))));
    QVERIFY2(frameShare(read) < 0.1, qPrintable(QString::number(frameShare(read))));
}

void CellEditingTest::closingWithUnwrittenValuesAsks_data()
{
    QTest::addColumn<bool>("connect");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("taken"); // the edit left its editor (Return)
    QTest::addColumn<bool>("withoutAsking");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("closes");

    QTest::newRow("a blue value, Нет") << true << true << true << false << false << false;
    QTest::newRow("a blue value, Да") << true << true << true << false << true << true;
    QTest::newRow("typed, editor still open, Нет") << true << true << false << false << false << false;
    QTest::newRow("nothing blue") << true << false << false << false << false << true;
    // Before any read the window lengths show "0" against empty read copies: nothing edited.
    QTest::newRow("nothing read, nothing edited") << false << false << false << false << false << true;
    QTest::newRow("a blue value, closed from outside") << true << true << true << true << false << true;
}

void CellEditingTest::closingWithUnwrittenValuesAsks()
{
    QFETCH(bool, connect);
    QFETCH(bool, edited);
    QFETCH(bool, taken);
    QFETCH(bool, withoutAsking);
    QFETCH(bool, answer);
    QFETCH(bool, closes);

    Window w;
    TForm1 &f = connect ? w.connected() : w.open();
    const bool asks = edited && !withoutAsking;
    if (edited) {
        QLineEdit *editor = openValue(f.VLESetting, 0);
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("internet.example"));
        if (taken)
            QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(f.TabSettings->isBlue(0), taken);
    }
    if (asks)
        w.dialogs.answers.push_back(answer);
    if (withoutAsking)
        f.closeWithoutAsking();
    else
        QCOMPARE(f.close(), closes);
    QCOMPARE(f.isVisible(), !closes);
    const auto questions = std::count_if(w.dialogs.shown.begin(), w.dialogs.shown.end(),
                                         [](const auto &s) { return s.kind == QStringLiteral("question"); });
    QCOMPARE(questions, asks ? 1 : 0);
    if (asks)
        QCOMPARE(w.dialogs.shown.back().text,
                 QStringLiteral("Изменённые значения не записаны в прибор. Закрыть программу без записи?"));
    // Kept open, the window goes on working; closed, it said goodbye to the unit.
    if (connect)
        QCOMPARE(w.newBytes().contains("exit\r\n"), closes);
}

QTEST_MAIN(CellEditingTest)
#include "cell_editing_test.moc"
