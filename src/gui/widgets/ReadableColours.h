#pragma once
// Colours that keep their meaning on any palette: a blue stays a blue, a red a red, but the
// shade is chosen so that the text stays readable on the background it is drawn on, light
// or dark (a contrast of at least 4.5:1, as for normal text).

#include <QColor>

namespace olmar {

// WCAG contrast ratio of two colours, 1 (same) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);

// The colour itself when it is readable on the background, else the nearest lighter (on a
// dark background) or darker (on a light one) shade of it that is.
QColor readableOn(const QColor &colour, const QColor &background);

} // namespace olmar
