// The date and time dialog "Дата/время" in the real main window, on the virtual clock against
// the simulated unit, driven by clicks: opened from rows 13 and 14 by their ellipsis, the
// pickers filled from the row, "now" keeping the time running, "Записать" writing to the unit
// when connected and only into the row when not, a refused write, an unreadable row, and the
// main window disabled while the dialog is open however it closes.

#include "WindowFixture.h"
#include "core/connection/Connection.h"
#include "gui/MainForm.h"
#include "gui/UDateTimeEdit.h"
#include "gui/tabs/SettingsTab.h"

#include <QDateEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <csignal>

using namespace olmar;

namespace {

const QDateTime Start(QDate(2026, 12, 8), QTime(14, 5, 7, 45));

struct Window : olmartest::WindowFixture {
    Window()
    {
        clock.setNow(Start);
        writeIni(olmartest::LineIni);
        open();
        form->resize(900, 700);
        form->show();
    }
    void connect()
    {
        QTest::mouseClick(form->Button12, Qt::LeftButton);
        QVERIFY(form->Device.FullReadOk);
        newBytes();
    }
    // A click on the row's value, then on its ellipsis.
    TFDateTimeEdit *openDialog(int row)
    {
        QTableWidget *grid = form->VLESetting;
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QToolButton *ellipsis = nullptr;
        for (QToolButton *b : grid->viewport()->findChildren<QToolButton *>(QStringLiteral("VLESettingEllipsis")))
            if (b->isVisible())
                ellipsis = b;
        if (!ellipsis)
            return nullptr;
        QTest::mouseClick(ellipsis, Qt::LeftButton);
        return form->FDateTimeEdit;
    }
    int logLines() const { return form->LogRichEdit->lineCount(); }
};

} // namespace

class DateTimeDialogTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnTheRowAndWritesWhenConnected()
    {
        Window w;
        w.connect();
        QCOMPARE(w.form->TabSettings->value(14), QStringLiteral("01.02.2020 10:00:00"));
        TFDateTimeEdit *d = w.openDialog(14);
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->windowTitle(), QStringLiteral("Дата/время"));
        QCOMPARE(d->minimumSize(), d->maximumSize());
        QCOMPARE(d->dtpDate->displayFormat(), QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(d->ButtonCTNow->toolTip(), QStringLiteral("Установить текущее время"));
        QVERIFY(!d->ButtonCTNow->icon().isNull());
        QCOMPARE(d->Timer2->interval(), 200);
        QVERIFY(!d->Timer2->isActive());
        QCOMPARE(d->dtpDate->date(), QDate(2020, 2, 1));
        QCOMPARE(d->dtpTime->time(), QTime(10, 0));
        QVERIFY(!w.form->isEnabled());

        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(w.newBytes(), QByteArray("ReadArchive4=01.02.2020 10:00:00\r\n"));
        QVERIFY(w.form->LogRichEdit->lineText(w.logLines() - 1)
                    .endsWith(QStringLiteral("Нач. дата считывания архива ОЛМАР-7 перезаписана!")));
        QVERIFY(!w.form->TabSettings->isBlue(14));
        QVERIFY(w.form->isEnabled());
        QTRY_VERIFY(!w.form->FDateTimeEdit);
        QVERIFY(w.dialogs.shown.empty());
    }

    void nowKeepsTheTimeRunningUntilWrite()
    {
        Window w;
        w.connect();
        TFDateTimeEdit *d = w.openDialog(13);
        QVERIFY(d);
        QTest::mouseClick(d->ButtonCTNow, Qt::LeftButton);
        const QDateTime pressed = w.clock.now();
        QCOMPARE(d->dtpDate->date(), pressed.date());
        QVERIFY(d->Timer2->isActive());
        w.clock.advance(2000);
        const QDateTime later = w.clock.now();
        // Timer2 puts the time picker on the clock's time.
        QTRY_COMPARE(d->dtpTime->time().toString(), later.time().toString());
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(w.newBytes(), "date=" + later.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toLatin1() + "\r\n");
        QVERIFY(w.form->isEnabled());
    }

    void notConnectedOnlyChangesTheRow()
    {
        Window w;
        const int lines = w.logLines();
        TFDateTimeEdit *d = w.openDialog(14);
        QVERIFY(d);
        // An empty row opens on the current date and time.
        QCOMPARE(d->dtpDate->date(), Start.date());
        QCOMPARE(d->dtpTime->time().toString(), Start.time().toString());
        d->dtpDate->setFocus();
        QTest::keyClick(d->dtpDate, Qt::Key_Up); // the day one up
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(w.form->TabSettings->value(14), QStringLiteral("09.12.2026 14:05:07"));
        QVERIFY(w.form->TabSettings->isBlue(14));
        QCOMPARE(w.logLines(), lines);
        QCOMPARE(w.hub.portsMade, 0);
        QVERIFY(w.form->isEnabled());
        QTRY_VERIFY(!w.form->FDateTimeEdit);
    }

    void refusedWriteShowsTheBox()
    {
        Window w;
        w.connect();
        w.link.unit().failOn(QStringLiteral("date"), olmar::sim::Fault::Refuse);
        const QString before = w.form->TabSettings->value(13);
        TFDateTimeEdit *d = w.openDialog(13);
        QVERIFY(d);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(w.dialogs.shown.size(), size_t(1));
        QCOMPARE(w.dialogs.shown[0].text, QStringLiteral("Не удалось записать дату/время !"));
        QCOMPARE(w.dialogs.shown[0].caption, QStringLiteral("Запись даты/времени"));
        QCOMPARE(w.form->TabSettings->value(13), before);
        QVERIFY(w.form->isEnabled());
        QVERIFY(w.form->Button2->isEnabled());
    }

    void unreadableRowShowsTheCheckMessage()
    {
        Window w;
        w.form->Device.settings.setValue(13, QStringLiteral("01.02.2020"));
        w.form->Device.settings.changed();
        TFDateTimeEdit *d = w.openDialog(13);
        QVERIFY(d);
        QCOMPARE(w.dialogs.shown.size(), size_t(1));
        QCOMPARE(w.dialogs.shown[0].kind, QStringLiteral("error"));
        QCOMPARE(w.dialogs.shown[0].text, QStringLiteral("Неправильное время: '01.02.2020'"));
        QVERIFY(d->isVisible());
        QCOMPARE(d->dtpDate->date(), Start.date());
    }

    void closingEnablesTheMainWindow_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("window closed") << false;
        QTest::newRow("Escape") << true;
    }
    void closingEnablesTheMainWindow()
    {
        QFETCH(bool, escape);
        Window w;
        TFDateTimeEdit *d = w.openDialog(14);
        QVERIFY(d);
        QTest::mouseClick(d->ButtonCTNow, Qt::LeftButton);
        QVERIFY(!w.form->isEnabled());
        if (escape)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            d->close();
        QVERIFY(w.form->isEnabled());
        QTRY_VERIFY(!w.form->FDateTimeEdit);
        QVERIFY(w.form->TabSettings->value(14).isEmpty());
    }

    // The dialog is a window of its own; a stop signal closes it with the main window, or the
    // program would go on running with it alone.
    void stopSignalClosesTheDialogToo()
    {
        Window w;
        const QPointer<TFDateTimeEdit> d = w.openDialog(14);
        QVERIFY(d);
        w.form->stopBySignal(SIGTERM);
        QVERIFY(!w.form->isVisible());
        QVERIFY(!d || !d->isVisible());
        QTRY_VERIFY(!w.form->FDateTimeEdit);
    }
};

QTEST_MAIN(DateTimeDialogTest)
#include "datetime_dialog_test.moc"
