#include "ai/OCR.h"

#include "ai/FaceDetector.h"
#include "ai/LanguageDetector.h"
#include "ai/TextEngine.h"
#include "ai/TextHeight.h"

#include <QImage>
#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace {

QImage load(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

// Small screen text is below the size the recogniser was trained for and is read reliably
// from a copy at twice the size; larger text reads as well at its own size, for a quarter of
// the work. Large images are never enlarged: the cost would outweigh the gain.
bool worthEnlarging(const QImage &image)
{
    constexpr qint64 enlargeBelowPixels = 1'000'000;
    if (qint64(image.width()) * image.height() >= enlargeBelowPixels)
        return false;
    const std::optional<int> lineHeight = TextHeight::typicalLineHeight(image);
    return !lineHeight || *lineHeight < TextHeight::smallLineHeight;
}

QImage forRecognition(const QImage &image)
{
    return TextEngine::grayscale(worthEnlarging(image)
                                     ? image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     : image);
}

// Tasks that whichever thread gets to one first runs. The thread that made them runs
// whatever is left and then waits only for tasks already under way, so it never waits for a
// helper still queued behind other work on a busy pool.
class Batch
{
public:
    explicit Batch(std::vector<std::function<void()>> tasks) : m_tasks(std::move(tasks)) {}

    // Starts up to `helpers` pool threads on the tasks.
    static void share(const std::shared_ptr<Batch> &batch, QThreadPool *pool, int helpers)
    {
        for (int i = 0; i < qMin<qsizetype>(helpers, qsizetype(batch->m_tasks.size()) - 1); ++i)
            pool->start([batch] { batch->help(); });
    }

    void finish()
    {
        help();
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_finished == m_tasks.size(); });
    }

private:
    void help()
    {
        for (size_t i; (i = m_next++) < m_tasks.size();) {
            m_tasks[i]();
            std::lock_guard lock(m_mutex);
            if (++m_finished == m_tasks.size())
                m_done.notify_all();
        }
    }

    std::vector<std::function<void()>> m_tasks;
    std::atomic<size_t> m_next = 0;
    std::mutex m_mutex;
    std::condition_variable m_done;
    size_t m_finished = 0;
};

struct Analysis {
    Detections detections;
    QString text;
};

// The page laid out once, its regions read on every thread of the pool, the text joined in
// reading order.
Analysis recognise(const QImage &gray, QThreadPool *pool)
{
    const int threads = qMax(1, pool->maxThreadCount());
    // A few regions for each thread, so that one slow region does not leave the others idle.
    TextEngine::Layout layout = TextEngine::layOut(gray, threads * 3);
    std::vector<TextEngine::Reading> readings(layout.regions.size());
    std::vector<std::function<void()>> tasks;
    for (size_t i = 0; i < layout.regions.size(); ++i)
        tasks.push_back([&, i] { readings[i] = TextEngine::read(gray, layout.regions[i]); });
    const auto batch = std::make_shared<Batch>(std::move(tasks));
    Batch::share(batch, pool, threads - 1);
    batch->finish();

    Analysis result{std::move(layout.kinds), {}};
    QStringList parts;
    double confidenceSum = 0;
    int words = 0;
    for (const TextEngine::Reading &reading : readings) {
        if (!reading.text.isEmpty())
            parts << reading.text;
        confidenceSum += reading.confidenceSum;
        words += reading.words;
    }
    result.text = parts.join(u'\n');
    if (words > 0)
        result.detections.append({QStringLiteral("text_block"), float(confidenceSum / words / 100.0)});
    return result;
}

Analysis analyse(const QString &path, QThreadPool *pool)
{
    const QImage image = load(path);
    if (image.isNull())
        return {};
    const QImage prepared = forRecognition(image);
    // The detectors run on another thread while the text is read.
    Detections script, faces;
    const auto detectors = std::make_shared<Batch>(std::vector<std::function<void()>>{
        [&] { script = TextEngine::orientationAndScript(prepared); },
        [&] { faces = FaceDetector::detect(image); }});
    // Both detectors on one helper: they are short next to the text.
    pool->start([detectors] { detectors->finish(); });
    Analysis result = recognise(prepared, pool);
    detectors->finish();
    result.detections += script;
    result.detections += faces;
    if (const auto language = LanguageDetector::detect(result.text); language && language->reliable)
        result.detections.append({language->englishName + QStringLiteral("_language"), language->confidence});
    return result;
}

} // namespace

OCR::OCR(int idleReleaseMs)
{
    // Each thread keeps its engines warm between requests; a thread left idle for
    // `idleReleaseMs` ends, and its engines (tens of megabytes each) go with it.
    m_workers.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    m_workers.setExpiryTimeout(idleReleaseMs);
}

OCR::~OCR()
{
    // A program that quits right after starting may still be loading the engines.
    m_workers.waitForDone();
}

QString OCR::descriptionHeading()
{
    return QStringLiteral("Descrição nativa (sem IA externa — configure um provedor em Ajustes para descrições "
                          "completas)");
}

QCoro::Task<QString> OCR::recognize(QString path)
{
    // The future is kept in a variable: GCC 12 destroys the captures of a lambda temporary
    // inside a co_await expression twice.
    QThreadPool *pool = &m_workers;
    QFuture<QString> recognition = QtConcurrent::run(pool, [path, pool] {
        const QImage image = load(path);
        return image.isNull() ? QString() : recognise(forRecognition(image), pool).text;
    });
    const QString text = co_await recognition;
    co_return text;
}

QCoro::Task<QString> OCR::nativeDescription(QString path)
{
    // One pass gives both the detections and the text, which is the same text recognize()
    // reads, so the page is not recognised twice.
    QThreadPool *pool = &m_workers;
    QFuture<Analysis> work = QtConcurrent::run(pool, [path, pool] { return analyse(path, pool); });
    const Analysis analysis = co_await work;
    co_return composeDescription(labels(analysis.detections), analysis.text);
}

void OCR::warmUp()
{
    for (int i = 0; i < m_workers.maxThreadCount(); ++i)
        m_workers.start([] { TextEngine::warmUp(); });
}

QStringList OCR::labels(const Detections &detections)
{
    Detections kept;
    for (const Detection &detection : detections)
        if (detection.confidence > labelThreshold)
            kept.append(detection);
    std::stable_sort(kept.begin(), kept.end(), [](const Detection &a, const Detection &b) {
        return a.confidence != b.confidence ? a.confidence > b.confidence : a.identifier < b.identifier;
    });
    QStringList result;
    for (const Detection &detection : kept.first(qMin<qsizetype>(kept.size(), maximumLabels)))
        result << QString(detection.identifier).replace(u'_', u' ');
    return result;
}

QString OCR::composeDescription(const QStringList &labels, const QString &text)
{
    QString result = descriptionHeading();
    if (!labels.isEmpty())
        result += QStringLiteral("\nElementos detectados: ") + labels.join(QStringLiteral(", "));
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        result += QStringLiteral("\n\nTexto na imagem:\n") + trimmed;
    return result;
}
