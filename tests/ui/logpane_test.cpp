// The log pane over the log's lines: it shows each line in its colour, follows the newest
// line unless the user scrolled back, and keeps up when the last line is replaced.

#include "core/connection/LogLines.h"
#include "gui/widgets/LogPane.h"
#include "gui/widgets/ReadableColours.h"

#include <QScrollBar>
#include <QTest>

using namespace olmar;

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
