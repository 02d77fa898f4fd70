#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// PNG encoding tuned for screen images: every row with the "Up" filter (screens repeat
// rows far more than they repeat neighbouring pixels), compressed in one go by libdeflate.
// 8-bit RGB, or RGBA when the image has an alpha channel; the resolution goes into pHYs.
namespace PngEncoder {

// `level` is libdeflate's compression level (1 fastest ... 12 smallest). None for a null
// image or when memory runs out.
std::optional<QByteArray> encode(const QImage &image, int level);

} // namespace PngEncoder

// PNG bytes of an image, or none when it cannot be encoded. The program's one PNG setting.
std::optional<QByteArray> pngData(const QImage &image);
