// Qt's own parts of the window speak Russian: the standard buttons of a question box and the
// context menu of a text field, once the program has loaded Qt's translations as it does at
// start.

#include "gui/widgets/FormUtils.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QtTest>

// Each private slot runs in a QApplication created by QTEST_MAIN.
class TranslationsTest : public QObject {
    Q_OBJECT
private slots:
    // initTestCase runs once before the tests. Without the Russian qtbase catalogue, the whole
    // class is skipped rather than failed.
    void initTestCase()
    {
        const QString file = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_ru.qm"));
        if (!QFile::exists(file))
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (package qt6-translations-l10n, see scripts/setup)").arg(file)));
        // The program's own installer must report success, because both tests depend on the
        // catalogue it loads.
        QVERIFY(olmar::installQtTranslations());
    }

    void questionButtonsReadYesNo()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Закрытие программы"), QStringLiteral("Закрыть?"),
                        QMessageBox::Yes | QMessageBox::No);
        // The '&' mnemonic marker is removed, so only the translated words are compared.
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Да"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Нет"));
    }

    void textFieldMenuIsRussian()
    {
        QLineEdit edit;
        // The field is shown and exposed so that the context menu has a window to pop up from.
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(&edit, &event);
        // The menu is found as the active popup once sendEvent has returned.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts << action->text().remove(u'&').section(u'\t', 0, 0);
        // The menu is closed before the checks, so a failing check does not leave it open.
        menu->close();
        QVERIFY2(texts.contains(QStringLiteral("Вставить")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("Копировать")), qPrintable(texts.join(u'|')));
    }
};

QTEST_MAIN(TranslationsTest)
#include "translations_test.moc"
