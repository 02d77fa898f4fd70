#pragma once

#include <QImage>

#include <optional>

// A quick look at how tall the text in a picture is, before recognising it: the recogniser
// reads small screen text better from an enlarged copy, and large text just as well without
// the fourfold work that enlarging costs.
namespace TextHeight {

// The median height, in pixels, of the bands of rows that hold ink (anything far from the
// most common shade, so dark themes count too); none when no band is found.
std::optional<int> typicalLineHeight(const QImage &image);

// Lines shorter than this are enlarged before recognition: below it, accents and thin
// strokes of 13-pixel text and smaller are misread at their own size.
inline constexpr int smallLineHeight = 14;

} // namespace TextHeight
