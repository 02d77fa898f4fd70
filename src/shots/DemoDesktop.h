#pragma once

#include <QImage>
#include <QList>
#include <QRect>

// The made-up desktop the demo pictures show: a wallpaper, a menu bar, a document window with
// a sales report and a dock, 1440 × 900 points.
namespace DemoDesktop {

inline constexpr QSize size {1440, 900};

// The desktop at `scale` pixels per point (the image's device pixel ratio).
QImage make(double scale);

// The four sample pictures of the demo library, in points: the previewed selection, the
// document window, the whole desktop and a part of the table.
inline const QList<QRect> cropRects {{300, 190, 840, 470}, {220, 110, 1000, 640}, {0, 0, 1440, 900}, {260, 300, 500, 260}};
QList<QImage> sampleCrops(const QImage &desktop);

} // namespace DemoDesktop
