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
QImage forRecognition(const QImage &image)
{
    constexpr qint64 enlargeBelowPixels = 1'000'000;
    if (qint64(image.width()) * image.height() >= enlargeBelowPixels)
        return image;
    const std::optional<int> lineHeight = TextHeight::typicalLineHeight(image);
    if (lineHeight && *lineHeight >= TextHeight::smallLineHeight)
        return image;
    return image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

struct Analysis {
    Detections detections;
    QString text;
};

Analysis analyse(const QString &path)
{
    const QImage image = load(path);
    if (image.isNull())
        return {};
    const QImage prepared = forRecognition(image);
    TextEngine::Page page = TextEngine::analyse(prepared);
    Analysis result{page.layout, page.text};
    result.detections += TextEngine::orientationAndScript(prepared);
    result.detections += FaceDetector::detect(image);
    if (const auto language = LanguageDetector::detect(page.text); language && language->reliable)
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
    QFuture<QString> recognition = QtConcurrent::run(&m_workers, [path] {
        const QImage image = load(path);
        return image.isNull() ? QString() : TextEngine::recognize(forRecognition(image));
    });
    const QString text = co_await recognition;
    co_return text;
}

QCoro::Task<QString> OCR::nativeDescription(QString path)
{
    // One pass gives both the detections and the text, which is the same text recognize()
    // reads, so the page is not recognised twice.
    QFuture<Analysis> work = QtConcurrent::run(&m_workers, [path] { return analyse(path); });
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
