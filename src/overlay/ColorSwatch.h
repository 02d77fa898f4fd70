#pragma once

#include <QColor>
#include <QImage>

namespace ColorSwatch {
inline constexpr double size = 18;          // points
inline constexpr double selectedInset = 2;  // the current colour is drawn larger...
inline constexpr double plainInset = 3;
inline constexpr double ringInset = 0.75;   // ...with an accent ring
inline constexpr double ringWidth = 1.5;
inline constexpr double outlineWidth = 0.5;
inline constexpr double outlineAlpha = 0.6;
} // namespace ColorSwatch

// The 18 × 18-point image of one colour button at the given pixel ratio.
QImage swatchImage(const QColor &color, bool selected, const QColor &accent, qreal devicePixelRatio);
