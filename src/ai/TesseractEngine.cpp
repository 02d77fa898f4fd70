// TextEngine on Tesseract 5 (LSTM), with its orientation-and-script detector.
#include "ai/TextEngine.h"

#include "platform/Memory.h"

#include <tesseract/baseapi.h>
#include <tesseract/osdetect.h>
#include <tesseract/resultiterator.h>

#include <QHash>

#include <omp.h>

#include <atomic>
#include <memory>

namespace {

// Tesseract's OpenMP loops spread one line over several threads and, on screen-sized pages,
// spend more on handing work over than on recognising: one thread per recognition is 4-5
// times faster, and several recognitions still run side by side on the worker pool. The
// OMP_THREAD_LIMIT variable would have to be set before the runtime is loaded, which happens
// before main(); an outermost active level of 0 runs every parallel region on the calling
// thread alone and can be set at any time. It belongs to the calling thread, so every
// thread that gets an engine sets it.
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
            api->SetPageSegMode(tesseract::PSM_AUTO);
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

QImage grayscale(const QImage &image)
{
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// The recognised lines of the current page, in the engine's reading order.
QString lines(tesseract::TessBaseAPI &api)
{
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it)
        return QString();
    QStringList result;
    do {
        std::unique_ptr<char[]> line(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!line)
            continue;
        QString text = QString::fromUtf8(line.get());
        while (text.endsWith(u'\n'))
            text.chop(1);
        // A line without a single glyph is the engine's way of finding nothing there.
        if (!text.trimmed().isEmpty())
            result << text;
    } while (it->Next(tesseract::RIL_TEXTLINE));
    return result.join(u'\n');
}

// Text regions: the mean confidence of the words read in them. Tables and pictures: the
// layout analysis gives no score, so their share of the page stands for how much of the
// image they are.
Detections layout(tesseract::TessBaseAPI &api, const QSize &size)
{
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it || size.isEmpty())
        return {};
    double wordConfidence = 0;
    int words = 0;
    QHash<QString, double> area;
    do {
        const tesseract::PolyBlockType type = it->BlockType();
        QString kind;
        if (PTIsTextType(type))
            kind = QStringLiteral("text_block");
        else if (type == tesseract::PT_TABLE)
            kind = QStringLiteral("table");
        else if (PTIsImageType(type))
            kind = QStringLiteral("picture");
        else
            continue;
        int left, top, right, bottom;
        if (it->BoundingBox(tesseract::RIL_BLOCK, &left, &top, &right, &bottom))
            area[kind] += double(right - left) * double(bottom - top);
        if (kind == QLatin1String("text_block")) {
            // Words of this block only: stop before the next block starts.
            do {
                if (!it->Empty(tesseract::RIL_WORD)) {
                    wordConfidence += it->Confidence(tesseract::RIL_WORD);
                    ++words;
                }
            } while (!it->IsAtFinalElement(tesseract::RIL_BLOCK, tesseract::RIL_WORD) && it->Next(tesseract::RIL_WORD));
        }
    } while (it->Next(tesseract::RIL_BLOCK));

    Detections found;
    const double pageArea = double(size.width()) * double(size.height());
    if (words > 0)
        found.append({QStringLiteral("text_block"), float(wordConfidence / words / 100.0)});
    for (const char *kind : {"table", "picture"})
        if (area.contains(kind))
            found.append({QString::fromLatin1(kind), float(qMin(1.0, area[kind] / pageArea))});
    return found;
}

} // namespace

namespace TextEngine {

QString recognize(const QImage &image)
{
    return analyse(image).text;
}

Page analyse(const QImage &image)
{
    tesseract::TessBaseAPI *api = textEngine();
    if (!api || image.isNull())
        return {};
    const QImage gray = grayscale(image);
    setImage(*api, gray);
    Page page;
    if (api->Recognize(nullptr) == 0) {
        page.text = lines(*api);
        page.layout = layout(*api, gray.size());
    }
    api->Clear();
    return page;
}

Detections orientationAndScript(const QImage &image)
{
    tesseract::TessBaseAPI *api = osdEngine();
    if (!api || image.isNull())
        return {};
    const QImage gray = grayscale(image);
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
