#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Thumbnails of library files, decoded on worker threads and handed back on the GUI thread.
// A thumbnail is requested when its card is first painted; the ones decoded are kept up to a
// memory bound (the least recently used go first and load again when painted again), and
// requests for cards that scrolled out of sight are dropped before they start.
class ThumbnailCache : public QObject
{
    Q_OBJECT

public:
    using Loader = std::function<std::optional<QImage>(const QString &path)>;

    explicit ThumbnailCache(Loader loader, qint64 maxBytes = 96ll << 20, QObject *parent = nullptr);
    ~ThumbnailCache() override;

    // The thumbnail when decoded; otherwise none, and a decode is started unless one is
    // running or the file could not be decoded before (that card keeps its plain fill).
    std::optional<QImage> thumbnail(const QUuid &id, const QString &path);

    // Replaces the decoder; thumbnails that could not be made before are tried again.
    void setLoader(Loader loader);

    // Drops the requests that have not started for items other than `wanted`.
    void keepOnly(const QSet<QUuid> &wanted);
    // Blocks until every started decode has finished (tests, benchmarks).
    void waitForIdle();

    int pendingCount() const { return int(m_pending.size()); }

signals:
    void loaded(const QUuid &id);

private:
    void deliver(const QUuid &id, std::optional<QImage> image);

    Loader m_loader;
    QCache<QUuid, QImage> m_images; // cost in KiB
    QSet<QUuid> m_failed;
    QHash<QUuid, std::shared_ptr<std::atomic<bool>>> m_pending; // id -> cancelled flag
    QThreadPool m_pool;
};
