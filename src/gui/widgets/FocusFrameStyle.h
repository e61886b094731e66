#pragma once
// The style of the program: the platform's own, with a focus frame that is easy to see. When
// the keyboard moves the focus, the focused button and the current cell of a table get a
// frame two pixels wide in the palette's highlight colour, so a user working with Tab and the
// arrows always sees where the next key goes.

#include <QProxyStyle>

namespace olmar {

class FocusFrameStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

} // namespace olmar
