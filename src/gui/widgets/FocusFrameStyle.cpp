/*
 * Draws everything through the wrapped platform style, adding a focus frame two pixels wide in the
 * palette's highlight colour only when the focus was moved by the keyboard. Focus rectangles are
 * replaced outright, while push buttons and tool buttons get the frame painted over the finished
 * base drawing. drawFrame saves and restores the painter, so later drawing by the base style keeps
 * its pen and hints.
 */
#include "gui/widgets/FocusFrameStyle.h"

#include <QPainter>
#include <QPen>
#include <QStyleOption>

namespace olmar {

namespace {

constexpr int FrameWidth = 2;

// Whether the focus was moved with the keyboard to what the option draws.
bool keyboardFocus(const QStyleOption *option)
{
    // Both flags are needed: State_HasFocus alone would also frame a button focused by a mouse
    // click.
    return option->state.testFlag(QStyle::State_HasFocus) && option->state.testFlag(QStyle::State_KeyboardFocusChange);
}

// The frame just inside the rectangle.
void drawFrame(QPainter *painter, const QRect &rect, const QPalette &palette)
{
    painter->save();
    QPen pen(palette.color(QPalette::Highlight), FrameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The pen is centred on the path, so insetting by half its width keeps the stroke inside: a
    // 100-pixel-wide rect gets its path at x=1 and x=99, and the stroke covers 0 to 100.
    const qreal half = FrameWidth / 2.0;
    painter->drawRect(QRectF(rect).adjusted(half, half, -half, -half));
    painter->restore();
}

} // namespace

void FocusFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const
{
    // The current cell of a table and every other control that asks for a focus rectangle.
    if (element == PE_FrameFocusRect && option->state.testFlag(State_KeyboardFocusChange)) {
        // The base focus rectangle is skipped entirely here; without a keyboard focus change the
        // platform's own rectangle is drawn instead.
        drawFrame(painter, option->rect, option->palette);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // The frame is drawn after the base control so it lies on top, inset one pixel further than
    // the control's rectangle.
    if (element == CE_PushButton && keyboardFocus(option))
        drawFrame(painter, option->rect.adjusted(1, 1, -1, -1), option->palette);
}

void FocusFrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                         const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ToolButton && keyboardFocus(option))
        drawFrame(painter, option->rect.adjusted(1, 1, -1, -1), option->palette);
}

} // namespace olmar
