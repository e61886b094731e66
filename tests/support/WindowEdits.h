#pragma once
// Changes made in the main window's tabs as a user makes them, with real clicks and keys: a
// value typed into a row of the settings list, and the sensor and corrector changes that the
// end-to-end tests write to the unit and compare. Include this header before any other test
// header (it brings the in-cell list handling).

#include "InCellChoice.h"
#include "gui/MainForm.h"
#include "gui/tabs/CorrectorsTab.h"
#include "gui/tabs/SensorsTab.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace olmartest {

// Types a new value into a row of the settings list: a click on the value, everything
// selected and replaced.
inline void typeSetting(olmar::TForm1 &f, int row, const QString &keys)
{
    QTableWidget *grid = f.VLESetting;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
    QLineEdit *editor = nullptr;
    for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, keys);
}

// Clicks the cell (col, row) of a table.
inline void clickCell(QTableWidget *grid, int col, int row)
{
    incell::clickOn(grid->viewport(), grid->visualItemRect(grid->item(row, col)).center());
}

// On the sensors tab: sensor 1 opens on alarm, sensor 3 has no reaction, the battery
// threshold becomes 3,5; then "Записать" of the tab.
inline void writeSensorChanges(olmar::TForm1 &f)
{
    f.PageControl1->setCurrentWidget(f.TabSensors);
    olmar::SensorsTab &sensors = *f.TabSensors;
    clickCell(sensors.StringGrid1, 2, 1);
    incell::choose(sensors.ComboBox2, incell::Way::Return, 1, sensors.Edit5);
    clickCell(sensors.StringGrid1, 3, 3);
    incell::choose(sensors.ComboBox3, incell::Way::ClickItem, 0, sensors.Edit5);
    QTest::keyClick(sensors.Edit5, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(sensors.Edit5, QStringLiteral("3,5"));
    QTest::mouseClick(f.Button10, Qt::LeftButton);
}

// On the correctors tab: connector X10 polled at 19200 baud (not written yet).
inline void chooseCorrectorSpeed(olmar::TForm1 &f)
{
    f.PageControl1->setCurrentWidget(f.TabCorrectors);
    olmar::CorrectorsTab &correctors = *f.TabCorrectors;
    clickCell(correctors.StringGrid2, 4, 1);
    incell::choose(correctors.ComboBox5, incell::Way::ClickItem, 1, correctors.Button8);
}

} // namespace olmartest
