/*
 * Decodes thumbnails on a private thread pool and caches them by item id. thumbnail starts a task
 * and records the task's cancel flag in m_pending. The task posts its result back to the GUI
 * thread, where deliver fills the cache or marks a failure, then emits loaded. keepOnly and the
 * destructor set cancel flags, which tasks check before decoding and before delivering.
 */
#include "library/ui/ThumbnailCache.h"


ThumbnailCache::ThumbnailCache(Loader loader, qint64 maxBytes, QObject *parent)
    : QObject(parent)
    , m_loader(std::move(loader))
    , m_images(qMax<qint64>(1, maxBytes >> 10))
{
    // One core stays free for the GUI thread on small machines.
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
}

ThumbnailCache::~ThumbnailCache()
{
    for (const auto &cancelled : std::as_const(m_pending))
        cancelled->store(true);
    // Sets the flags first and then waits, so no task is still running when the members go.
    m_pool.waitForDone();
}

std::optional<QImage> ThumbnailCache::thumbnail(const QUuid &id, const QString &path)
{
    if (const QImage *image = m_images.object(id))
        return *image;
    if (m_failed.contains(id) || m_pending.contains(id) || !m_loader)
        return std::nullopt;

    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_pending.insert(id, cancelled);
    // The task captures its own copy of the loader, so a setLoader call on the GUI thread does not
    // touch a running decode.
    m_pool.start([this, id, path, cancelled, loader = m_loader] {
        if (cancelled->load())
            return;
        std::optional<QImage> image = loader(path);
        // The format conversion runs on the worker, not at paint time.
        if (image && image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
            image = image->convertToFormat(image->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                    : QImage::Format_RGB32);
        // The destructor waits for this task, and a queued call dies with its receiver.
        QMetaObject::invokeMethod(
            this,
            [this, id, image = std::move(image), cancelled]() mutable {
                if (!cancelled->load())
                    deliver(id, std::move(image));
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

void ThumbnailCache::deliver(const QUuid &id, std::optional<QImage> image)
{
    m_pending.remove(id);
    if (!image || image->isNull()) {
        // A failed id is not tried again until setLoader clears this set.
        m_failed.insert(id);
    } else {
        const int cost = qMax<qsizetype>(1, image->sizeInBytes() >> 10);
        m_images.insert(id, new QImage(std::move(*image)), cost);
    }
    // Emitted on failure too, so the card repaints.
    emit loaded(id);
}

void ThumbnailCache::setLoader(Loader loader)
{
    m_loader = std::move(loader);
    m_failed.clear();
}

void ThumbnailCache::keepOnly(const QSet<QUuid> &wanted)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->store(true);
        // Erased so that a later request for this id starts a fresh task; the old task's flag
        // stays set, so that task delivers nothing.
        it = m_pending.erase(it);
    }
}

void ThumbnailCache::waitForIdle()
{
    m_pool.waitForDone();
}
