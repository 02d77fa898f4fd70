#include "ai/TextHeight.h"

#include <algorithm>
#include <array>
#include <vector>

namespace TextHeight {

namespace {

// How far from the background a pixel must be to count as ink, in grey levels.
constexpr int inkContrast = 64;
// Bands thinner than this are rules, underlines or noise rather than lines of text.
constexpr int thinnestLine = 4;

} // namespace

std::optional<int> typicalLineHeight(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    std::array<qint64, 256> histogram{};
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *row = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            ++histogram[row[x]];
    }
    const int background = int(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());

    std::vector<int> bands;
    int band = 0;
    for (int y = 0; y <= gray.height(); ++y) {
        bool ink = false;
        if (y < gray.height()) {
            const uchar *row = gray.constScanLine(y);
            for (int x = 0; x < gray.width() && !ink; ++x)
                ink = std::abs(int(row[x]) - background) > inkContrast;
        }
        if (ink) {
            ++band;
        } else {
            if (band >= thinnestLine)
                bands.push_back(band);
            band = 0;
        }
    }
    if (bands.empty())
        return std::nullopt;
    std::nth_element(bands.begin(), bands.begin() + bands.size() / 2, bands.end());
    return bands[bands.size() / 2];
}

} // namespace TextHeight
