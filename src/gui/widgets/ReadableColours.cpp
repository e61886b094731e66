/*
 * Chooses text colours that stay readable on a background, using the WCAG contrast measure.
 * luminance linearises each sRGB channel and weights the three channels. contrastRatio divides the
 * lighter luminance by the darker one, after adding 0.05 to each. readableOn keeps a colour whose
 * ratio already reaches 4.5. Otherwise it walks the colour's HSL lightness toward white or black
 * in twenty steps and returns the first shade that passes, else plain white or black.
 */
#include "gui/widgets/ReadableColours.h"

#include <cmath>

namespace olmar {

namespace {

constexpr double MinimumContrast = 4.5;

double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21, and any colour against itself gives 1, so
    // the order of a and b does not matter.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor readableOn(const QColor &colour, const QColor &background)
{
    if (contrastRatio(colour, background) >= MinimumContrast)
        return colour;
    // Move the lightness away from the background's, keeping hue and saturation, until the
    // text stands out; black or white is the last resort.
    const bool darkBackground = luminance(background) < 0.18;
    const QColor hsl = colour.toHsl();
    for (int step = 1; step <= 20; ++step) {
        // Each step moves lightness a twentieth of the way to the end. For lightness 0.2 on a dark
        // background, step 10 gives 0.2 + 0.8 * 0.5 = 0.6, and step 20 reaches 1.0.
        const double l = darkBackground ? hsl.lightnessF() + (1.0 - hsl.lightnessF()) * step / 20.0
                                        : hsl.lightnessF() * (1.0 - step / 20.0);
        const QColor shade = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), l);
        if (contrastRatio(shade, background) >= MinimumContrast)
            return shade.toRgb();
    }
    return darkBackground ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace olmar
