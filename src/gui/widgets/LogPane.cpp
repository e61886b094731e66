#include "gui/widgets/LogPane.h"

#include "gui/widgets/ReadableColours.h"

#include <QPainter>
#include <QPalette>
#include <QScrollBar>

namespace olmar {

namespace {
constexpr int TextMargin = 4;
}

QColor toQColor(TColor color)
{
    if ((color & 0xFF000000u) == 0xFF000000u)
        return QPalette().color(QPalette::WindowText);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

LogPane::LogPane(LogLines &lines, QWidget *parent) : QAbstractScrollArea(parent), lines_(lines)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    frameTimer_.setSingleShot(true);
    frameTimer_.setInterval(30);
    connect(&frameTimer_, &QTimer::timeout, this, [this] {
        verticalScrollBar()->setUpdatesEnabled(true);
        verticalScrollBar()->update();
        viewport()->update();
    });
    connect(&lines_, &LogLines::linesChanged, this, &LogPane::linesChanged);
    updateScrollBars();
}

LogPane::~LogPane()
{
    // The scroll bars go with the base class, after this pane's own members.
    disconnect(&lines_, nullptr, this, nullptr);
    verticalScrollBar()->blockSignals(true);
    horizontalScrollBar()->blockSignals(true);
}

int LogPane::rowHeight() const { return fontMetrics().lineSpacing(); }

int LogPane::visibleRows() const { return qMax(1, viewport()->height() / qMax(1, rowHeight())); }

int LogPane::firstVisibleLine() const { return verticalScrollBar()->value(); }

void LogPane::updateScrollBars()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, qMax(0, lines_.lineCount() - visibleRows()));
    bar->setPageStep(visibleRows());
    bar->setSingleStep(1);
    QScrollBar *across = horizontalScrollBar();
    across->setRange(0, qMax(0, widestSeen_ + 2 * TextMargin - viewport()->width()));
    across->setPageStep(viewport()->width());
}

void LogPane::updateScrollBarsFollowing()
{
    QScrollBar *bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    updateScrollBars();
    if (atEnd)
        bar->setValue(bar->maximum()); // follow the newest line
}

void LogPane::linesChanged()
{
    updateScrollBarsFollowing();
    scheduleFrame();
}

void LogPane::scheduleFrame()
{
    if (frameTimer_.isActive())
        return;
    verticalScrollBar()->setUpdatesEnabled(false);
    frameTimer_.start();
}

void LogPane::scrollContentsBy(int, int)
{
    // A scroll the user makes shows at once; one that follows new lines waits for the frame.
    if (!frameTimer_.isActive())
        viewport()->update();
}

void LogPane::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBarsFollowing();
}

void LogPane::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const int height = rowHeight();
    const int ascent = fontMetrics().ascent();
    const int first = firstVisibleLine();
    const int last = qMin(lines_.lineCount() - 1, first + visibleRows());
    const int dx = horizontalScrollBar()->value();
    const QColor background = viewport()->palette().color(viewport()->backgroundRole());
    int widest = widestSeen_;
    for (int i = first, y = 0; i <= last; ++i, y += height) {
        const QString text = lines_.lineText(i);
        painter.setPen(readableOn(toQColor(lines_.lineColor(i)), background));
        painter.drawText(TextMargin - dx, y + ascent, text);
        widest = qMax(widest, fontMetrics().horizontalAdvance(text));
    }
    if (widest != widestSeen_) {
        widestSeen_ = widest;
        updateScrollBars();
    }
}

} // namespace olmar
