#pragma once
// Choosing from a list laid over a table cell as a user does, with real input events: the
// list opened with F4, items reached with the arrow keys, chosen with a click on the item,
// Return, Tab or a click on another control, or given up with Escape. Mouse events travel
// through the window system, so a click outside an open list reaches the list first, as it
// does on a desktop. Include this header before any other test header.

#define QTEST_QPA_MOUSE_HANDLING

#include "gui/widgets/GridWidgets.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtTest>

namespace incell {

enum class Way {
    ClickItem,            // open the list, click the item
    Return,               // open the list, arrows to the item, Return
    ArrowsTab,            // open the list, arrows to the item, Tab
    ArrowsClickElsewhere, // open the list, arrows to the item, click another control
    ClosedArrowsTab,      // arrows on the closed box, Tab
    ClosedArrowsClick,    // arrows on the closed box, click another control
    ClosedReturn,         // arrows on the closed box, Return
    OpenClose,            // open the list and close it again with F4, choosing nothing
    Escape,               // open the list, arrows to the item, Escape
    ClosedEscape,         // arrows on the closed box, Escape
};

// Up or Down key presses on target from item `from` (-1: none) to item `to`.
inline void arrows(QWidget *target, int from, int to)
{
    if (from < 0) {
        QTest::keyClick(target, Qt::Key_Home);
        from = 0;
    }
    for (; from < to; ++from)
        QTest::keyClick(target, Qt::Key_Down);
    for (; from > to; --from)
        QTest::keyClick(target, Qt::Key_Up);
}

inline void clickOn(QWidget *widget, QPoint at = QPoint()) { QTest::mouseClick(widget, Qt::LeftButton, {}, at); }

// Chooses item `index` of the box the way given; `elsewhere` is another control of the tab.
inline void choose(olmar::InCellComboBox *box, Way way, int index, QWidget *elsewhere)
{
    QAbstractItemView *list = box->view();
    const int current = box->currentIndex();
    const bool open = way == Way::ClickItem || way == Way::Return || way == Way::ArrowsTab
                      || way == Way::ArrowsClickElsewhere || way == Way::OpenClose || way == Way::Escape;
    if (open) {
        QTest::keyClick(box, Qt::Key_F4);
        QVERIFY(list->isVisible());
    }
    switch (way) {
    case Way::ClickItem:
        clickOn(list->viewport(), list->visualRect(list->model()->index(index, 0)).center());
        break;
    case Way::Return:
    case Way::ArrowsTab:
    case Way::ArrowsClickElsewhere:
    case Way::Escape:
        arrows(list, list->currentIndex().isValid() ? list->currentIndex().row() : -1, index);
        if (way == Way::Return)
            QTest::keyClick(list, Qt::Key_Return);
        else if (way == Way::ArrowsTab)
            QTest::keyClick(list, Qt::Key_Tab);
        else if (way == Way::Escape)
            QTest::keyClick(list, Qt::Key_Escape);
        else
            clickOn(elsewhere);
        break;
    case Way::OpenClose:
        QTest::keyClick(list, Qt::Key_F4);
        break;
    case Way::ClosedArrowsTab:
    case Way::ClosedArrowsClick:
    case Way::ClosedReturn:
    case Way::ClosedEscape:
        arrows(box, current, index);
        if (way == Way::ClosedArrowsTab)
            QTest::keyClick(box, Qt::Key_Tab);
        else if (way == Way::ClosedReturn)
            QTest::keyClick(box, Qt::Key_Return);
        else if (way == Way::ClosedEscape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            clickOn(elsewhere);
        break;
    }
    QVERIFY(!list->isVisible());
    if (open && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // A desktop gives the window back its activation once the list closed; the
        // offscreen platform leaves the closed list active.
        box->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(box->window()));
    }
    QCoreApplication::processEvents(); // the closing of the list is reported after the choice
}

} // namespace incell

Q_DECLARE_METATYPE(incell::Way)
