// TextEngine on Tesseract 5 (LSTM), with its orientation-and-script detector.
#include "ai/TextEngine.h"

#include "platform/Memory.h"

#include <tesseract/baseapi.h>
#include <tesseract/osdetect.h>
#include <tesseract/resultiterator.h>

#include <QHash>

#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

namespace {

// Tesseract's OpenMP loops spread one line over several threads and, on screen-sized pages,
// spend more on handing work over than on recognising: one thread per recognition is 4-5
// times faster, and the parts of a page are read side by side on the worker pool instead.
// The OMP_THREAD_LIMIT variable would have to be set before the runtime is loaded, which
// happens before main(); an outermost active level of 0 runs every parallel region on the
// calling thread alone and can be set at any time. It belongs to the calling thread, so
// every thread that gets an engine sets it.
void runOpenMPSingleThreaded()
{
    omp_set_max_active_levels(0);
}

constexpr const char *languages = "por+eng";
// Screenshots carry no resolution; this is what their text was drawn for.
constexpr int screenResolution = 96;

std::atomic<int> loadedCount = 0;

struct Engines {
    std::unique_ptr<tesseract::TessBaseAPI> text;
    std::unique_ptr<tesseract::TessBaseAPI> osd;
    bool textFailed = false, osdFailed = false;

    // Runs when the thread ends: the engines' models go, and so does the memory they held.
    ~Engines()
    {
        if (!text && !osd)
            return;
        loadedCount -= int(bool(text)) + int(bool(osd));
        text.reset();
        osd.reset();
        platform::returnFreedMemory();
    }
};

Engines &threadEngines()
{
    thread_local Engines engines;
    return engines;
}

void quiet(tesseract::TessBaseAPI &api)
{
    api.SetVariable("debug_file", "/dev/null");
}

tesseract::TessBaseAPI *textEngine()
{
    Engines &engines = threadEngines();
    if (!engines.text && !engines.textFailed) {
        runOpenMPSingleThreaded();
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        if (api->Init(nullptr, languages, tesseract::OEM_LSTM_ONLY) == 0) {
            quiet(*api);
            // Every region arrives dark on light (see read()), so the engine need not read
            // its doubtful lines a second time inverted.
            api->SetVariable("tessedit_do_invert", "0");
            engines.text = std::move(api);
            ++loadedCount;
        } else {
            engines.textFailed = true;
        }
    }
    return engines.text.get();
}

tesseract::TessBaseAPI *osdEngine()
{
    Engines &engines = threadEngines();
    if (!engines.osd && !engines.osdFailed) {
        runOpenMPSingleThreaded();
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        if (api->Init(nullptr, "osd", tesseract::OEM_TESSERACT_ONLY) == 0) {
            quiet(*api);
            api->SetPageSegMode(tesseract::PSM_OSD_ONLY);
            engines.osd = std::move(api);
            ++loadedCount;
        } else {
            engines.osdFailed = true;
        }
    }
    return engines.osd.get();
}

void setImage(tesseract::TessBaseAPI &api, const QImage &gray)
{
    api.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    api.SetSourceResolution(screenResolution);
}

// Whether the most common shade of `rect` is dark: light text on a dark background.
bool darkBackground(const QImage &gray, const QRect &rect)
{
    std::array<int, 256> histogram{};
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const uchar *row = gray.constScanLine(y);
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++histogram[row[x]];
    }
    return std::max_element(histogram.begin(), histogram.end()) - histogram.begin() < 128;
}

// The recognised lines of the current page, in the engine's reading order, and the
// confidence of its words.
TextEngine::Reading reading(tesseract::TessBaseAPI &api)
{
    TextEngine::Reading result;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it)
        return result;
    QStringList lines;
    do {
        std::unique_ptr<char[]> line(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!line)
            continue;
        QString text = QString::fromUtf8(line.get());
        while (text.endsWith(u'\n'))
            text.chop(1);
        // A line without a single glyph is the engine's way of finding nothing there.
        if (!text.trimmed().isEmpty())
            lines << text;
    } while (it->Next(tesseract::RIL_TEXTLINE));
    it->Begin();
    do {
        if (!it->Empty(tesseract::RIL_WORD)) {
            result.confidenceSum += it->Confidence(tesseract::RIL_WORD);
            ++result.words;
        }
    } while (it->Next(tesseract::RIL_WORD));
    result.text = lines.join(u'\n');
    return result;
}

QRect box(const tesseract::PageIterator &it, tesseract::PageIteratorLevel level)
{
    int left, top, right, bottom;
    if (!it.BoundingBox(level, &left, &top, &right, &bottom))
        return {};
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// A text block's lines, `perRegion` at a time. Each run reaches halfway to the lines around
// it, so the ink of a line that overlaps its neighbour's box stays in one piece.
void cutIntoRuns(const QRect &block, const std::vector<QRect> &lines, int perRegion, const QRect &page,
                 std::vector<TextEngine::Region> &regions)
{
    constexpr int margin = 3;
    const int left = qMax(page.left(), block.left() - margin), right = qMin(page.right(), block.right() + margin);
    const int n = int(lines.size());
    const int runs = (n + perRegion - 1) / perRegion;
    for (int r = 0; r < runs; ++r) {
        // Even runs: a block of 7 lines in 3 parts reads as 3, 2, 2.
        const int first = r * n / runs, last = (r + 1) * n / runs - 1;
        const int top = first == 0 ? qMin(block.top(), lines[first].top()) - margin
                                   : (lines[first - 1].bottom() + lines[first].top() + 1) / 2;
        const int bottom = last == n - 1 ? qMax(block.bottom(), lines[last].bottom()) + margin
                                         : (lines[last].bottom() + lines[last + 1].top()) / 2;
        regions.push_back({QRect(QPoint(left, top), QPoint(right, bottom)).intersected(page), true});
    }
}

} // namespace

namespace TextEngine {

QImage grayscale(const QImage &image)
{
    QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    if (!gray.isNull() && darkBackground(gray, gray.rect()))
        gray.invertPixels();
    return gray;
}

Layout layOut(const QImage &gray, int parts)
{
    tesseract::TessBaseAPI *api = textEngine();
    if (!api || gray.isNull())
        return {};
    setImage(*api, gray);
    api->SetPageSegMode(tesseract::PSM_AUTO);

    struct Block {
        QRect rect;
        std::vector<QRect> lines;
        bool horizontal;
    };
    std::vector<Block> blocks;
    int lineCount = 0;
    QHash<QString, double> area;
    if (std::unique_ptr<tesseract::PageIterator> it(api->AnalyseLayout()); it) {
        do {
            const tesseract::PolyBlockType type = it->BlockType();
            const QRect rect = box(*it, tesseract::RIL_BLOCK);
            // Tables are text to read as well as a kind of region to report.
            if (type == tesseract::PT_TABLE)
                area[QStringLiteral("table")] += double(rect.width()) * rect.height();
            if (PTIsTextType(type)) {
                Block block{rect, {}, type != tesseract::PT_VERTICAL_TEXT};
                do {
                    if (const QRect line = box(*it, tesseract::RIL_TEXTLINE); !line.isEmpty())
                        block.lines.push_back(line);
                } while (!it->IsAtFinalElement(tesseract::RIL_BLOCK, tesseract::RIL_TEXTLINE)
                         && it->Next(tesseract::RIL_TEXTLINE));
                lineCount += int(block.lines.size());
                if (!rect.isEmpty())
                    blocks.push_back(std::move(block));
            } else if (PTIsImageType(type)) {
                area[QStringLiteral("picture")] += double(rect.width()) * rect.height();
            }
        } while (it->Next(tesseract::RIL_BLOCK));
    }
    api->Clear();

    Layout layout;
    const int perRegion = qMax(1, (lineCount + qMax(1, parts) - 1) / qMax(1, parts));
    for (const Block &block : blocks) {
        if (block.horizontal && !block.lines.empty())
            cutIntoRuns(block.rect, block.lines, perRegion, gray.rect(), layout.regions);
        else
            layout.regions.push_back({block.rect, false});
    }
    // The layout analysis gives tables and pictures no score: their share of the page
    // stands for how much of the image they are.
    const double pageArea = double(gray.width()) * gray.height();
    for (const char *kind : {"table", "picture"})
        if (area.contains(kind))
            layout.kinds.append({QString::fromLatin1(kind), float(qMin(1.0, area[kind] / pageArea))});
    return layout;
}

Reading read(const QImage &gray, const Region &region)
{
    tesseract::TessBaseAPI *api = textEngine();
    const QRect rect = region.rect.intersected(gray.rect());
    if (!api || rect.isEmpty())
        return {};
    // A dark panel on a light page: its text is turned dark on light like the rest.
    QImage part = gray.copy(rect);
    if (darkBackground(part, part.rect()))
        part.invertPixels();
    setImage(*api, part);
    api->SetPageSegMode(region.lines ? tesseract::PSM_SINGLE_BLOCK : tesseract::PSM_AUTO);
    Reading result;
    if (api->Recognize(nullptr) == 0)
        result = reading(*api);
    api->Clear();
    return result;
}

Detections orientationAndScript(const QImage &gray)
{
    tesseract::TessBaseAPI *api = osdEngine();
    if (!api || gray.isNull())
        return {};
    setImage(*api, gray);
    int degrees = 0;
    float orientationConfidence = 0, scriptConfidence = 0;
    const char *script = nullptr;
    Detections found;
    if (api->DetectOrientationScript(&degrees, &orientationConfidence, &script, &scriptConfidence)) {
        // Tesseract's confidences are margins over the runner-up (0 = a tie, growing without
        // bound); c / (1 + c) maps them onto 0...1 keeping their order.
        auto unit = [](float margin) { return margin <= 0 ? 0.0f : margin / (1.0f + margin); };
        if (script && *script && qstrcmp(script, "NULL") != 0)
            found.append({QString::fromUtf8(script) + QStringLiteral("_script"), unit(scriptConfidence)});
        // Tesseract itself trusts an orientation only from this margin on (min_orientation_margin).
        constexpr float trustedOrientationMargin = 7.0f;
        if (degrees != 0 && orientationConfidence >= trustedOrientationMargin)
            found.append({QStringLiteral("rotated_text"), unit(orientationConfidence)});
    }
    api->Clear();
    return found;
}

bool warmUp()
{
    return textEngine() != nullptr;
}

int loadedEngines()
{
    return loadedCount;
}

} // namespace TextEngine
