// A line break pasted into a free-text row of the settings list, written with "Записать"
// against the simulated unit: the row is refused and the text after the break never reaches
// the unit as a request of its own.

#include "DeviceFixture.h"
#include "core/device/settings/SettingsChecks.h"
#include "core/device/settings/SettingsWrite.h"
#include "gui/tabs/SettingsTab.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

using namespace olmar;

class SettingsPasteTest : public QObject {
    Q_OBJECT
private slots:
    void pastedLineBreakIsRefused()
    {
        DeviceFixture f;
        f.readSettings();
        SettingsTab tab(f.settings);
        tab.resize(540, 330);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));

        const int loginRow = 4; // "FTP логин", free text
        QApplication::clipboard()->setText(QStringLiteral("user\nERASEARCH"));
        tab.VLESetting->setCurrentCell(loginRow, 1);
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : tab.VLESetting->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        tab.VLESetting->setCurrentCell(0, 1); // leave the cell: the value is taken
        QCOMPARE(f.settings.value(loginRow), QStringLiteral("user\nERASEARCH"));

        f.newBytes();
        f.newLines();
        f.dialogs.answers.push_back(true);
        WriteParamConnect(f.connection, f.settings);
        QVERIFY(!f.newBytes().contains("ERASEARCH"));
        QCOMPARE(f.unit().archiveErasures(), 0);
        QVERIFY(f.newLines().contains({unsendableValueMessage(loginRow), clRed}));
        QVERIFY(f.settings.isChanged(loginRow));
    }
};

QTEST_MAIN(SettingsPasteTest)
#include "settings_paste_test.moc"
