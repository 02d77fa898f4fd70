/*
 * Store loads history.json once, at construction, and afterwards keeps the item list in memory.
 * Every change builds a new list, passes it through setItems, which brackets the swap with the two
 * change signals, and then calls save, which rewrites the whole index. New pictures get a fresh
 * UUID name in images/, and a video's file lives in videos/. A list that could not be decoded is
 * never overwritten: save renames it aside first, and writes nothing if that rename fails.
 */
#include "library/Store.h"

#include "library/HistoryIndex.h"
#include "services/Trace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {
QString freshFileName(const char *extension)
{
    return uuidText(QUuid::createUuid()) + QLatin1String(extension);
}
} // namespace

Store::Store(const std::optional<QString> &dir, QObject *parent)
    : QObject(parent)
    , m_dir(QDir::cleanPath(dir.value_or(defaultDirectory())))
    , m_imagesDir(m_dir + QStringLiteral("/images"))
    , m_videosDir(m_dir + QStringLiteral("/videos"))
{
    // The folders are made before any picture is written into them; mkpath also succeeds when a
    // folder already exists.
    QDir().mkpath(m_imagesDir);
    QDir().mkpath(m_videosDir);

    QFile index(indexPath());
    // Without an index the library starts empty and m_unreadableIndex stays false, so the first
    // save simply creates the file.
    if (!index.exists())
        return;
    std::optional<QList<Item>> loaded;
    // A file that cannot be opened leaves `loaded` empty, so it is treated exactly like one that
    // fails to decode.
    if (index.open(QIODevice::ReadOnly))
        loaded = HistoryIndex::decode(index.readAll());
    // On failure the list stays empty and the index is flagged, so the next save moves the old
    // file aside instead of replacing it.
    if (loaded) {
        for (Item &item : *loaded) {
            // Only the name is dropped and the item is kept; afterwards url and deleteFile cannot
            // reach a path outside the library's folders.
            if (item.file && !isPlainFileName(*item.file)) {
                TRACE(QStringLiteral("history.json: o item %1 nomeia o arquivo “%2”, que não é um nome simples; "
                                     "tratado como sem arquivo")
                          .arg(uuidText(item.id), *item.file));
                item.file.reset();
            }
        }
        setItems(std::move(*loaded));
    }
    else
        m_unreadableIndex = true;
}

QString Store::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Zivozodu");
}

QString Store::indexPath() const
{
    return m_dir + QStringLiteral("/history.json");
}

std::optional<QString> Store::url(const Item &item) const
{
    // The check is repeated here because update and addVideo accept names from the caller without
    // checking them.
    if (!item.file || !isPlainFileName(*item.file))
        return std::nullopt;
    // For example, a video with file "A.mp4" gives "<dir>/videos/A.mp4", and any other kind gives
    // "<dir>/images/A.mp4".
    return (item.kind == ItemKind::video ? m_videosDir : m_imagesDir) + QLatin1Char('/') + *item.file;
}

Item Store::makeItem(ItemKind kind) const
{
    Item item;
    item.id = QUuid::createUuid();
    item.date = timestampNow();
    item.kind = kind;
    return item;
}

std::optional<Item> Store::addImage(const QByteArray &png, ItemKind kind)
{
    Item item = makeItem(kind);
    item.file = freshFileName(".png");
    // The dereference holds because the name just set is a UUID plus ".png", which is always a
    // plain file name.
    QFile file(*url(item));
    // All three steps must succeed: open, a write of the full size, and a flush that pushes the
    // buffered bytes to the system.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.flush()) {
        const QString error = file.errorString();
        file.close();
        file.remove(); // whatever part was written is no picture
        TRACE(QStringLiteral("addImage: não foi possível gravar %1: %2").arg(file.fileName(), error));
        emit writeFailed(QStringLiteral("Não foi possível salvar a imagem na biblioteca: ") + error);
        return std::nullopt;
    }
    file.close();
    // The item joins the list only once its picture is on disk.
    return insert(std::move(item));
}

Item Store::addText(const QString &text, ItemKind kind, const std::optional<QString> &source)
{
    Item item = makeItem(kind);
    item.text = text;
    item.source = source;
    return insert(std::move(item));
}

std::optional<Item> Store::addClipboardText(const QString &text)
{
    // Because the list is newest first, this finds the most recent clipboard or OCR text; images
    // and AI text in between do not count.
    const auto newest = std::find_if(m_items.cbegin(), m_items.cend(), [](const Item &item) {
        return item.kind == ItemKind::clipboardText || item.kind == ItemKind::ocr;
    });
    // Equality under canonical equivalence: "é" precomposed equals "e" + combining acute.
    if (newest != m_items.cend() && newest->text
        && newest->text->normalized(QString::NormalizationForm_D) == text.normalized(QString::NormalizationForm_D))
        return std::nullopt;
    // The text is added when there is no such item, when that item has no text, or when the texts
    // differ after decomposition.
    return addText(text, ItemKind::clipboardText);
}

Item Store::addVideo(const QString &file, double duration, const QString &source)
{
    Item item = makeItem(ItemKind::video);
    item.file = file;
    item.duration = duration;
    item.source = source;
    return insert(std::move(item));
}

void Store::update(const Item &item)
{
    // An id that is not in the list is ignored, with no signal and no save.
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(), [&](const Item &entry) { return entry.id == item.id; });
    if (found == m_items.cend())
        return;
    // The entry is replaced in a copy, so that setItems can emit itemsAboutToChange before m_items
    // changes.
    QList<Item> items = m_items;
    items[found - m_items.cbegin()] = item;
    setItems(std::move(items));
    save();
}

void Store::remove(const Item &item)
{
    // The file is deleted first, and then every entry with that id is removed from the list.
    deleteFile(item);
    QList<Item> items = m_items;
    items.removeIf([&](const Item &entry) { return entry.id == item.id; });
    setItems(std::move(items));
    save();
}

void Store::clear(const std::function<bool(ItemKind)> &predicate)
{
    // The predicate is called twice for each item, once here and once in removeIf, so it must give
    // the same answer both times.
    for (const Item &item : std::as_const(m_items))
        if (predicate(item.kind))
            deleteFile(item);
    QList<Item> items = m_items;
    items.removeIf([&](const Item &entry) { return predicate(entry.kind); });
    setItems(std::move(items));
    save();
}

// New items go first; beyond the limit the oldest non-video items go, with their files.
// The trimmed list is saved once.
Item Store::insert(Item item)
{
    QList<Item> items = m_items;
    items.prepend(item);
    // Videos are never counted and never trimmed; only the other kinds are held to
    // maxLibraryItems.
    qsizetype nonVideo = std::count_if(items.cbegin(), items.cend(), [](const Item &entry) {
        return entry.kind != ItemKind::video;
    });
    // The walk runs from the tail, which holds the oldest entries. For example, with 500 non-video
    // items plus a new one the count is 501, so the last non-video item and its file go, and the
    // loop stops at 500. The new item at index 0 is never reached.
    for (qsizetype i = items.size() - 1; i >= 0 && nonVideo > maxLibraryItems; --i) {
        if (items[i].kind == ItemKind::video)
            continue;
        deleteFile(items[i]);
        items.removeAt(i);
        --nonVideo;
    }
    setItems(std::move(items));
    save();
    return item;
}

void Store::setItems(QList<Item> items)
{
    // Listeners see the old list when this signal fires and the new list when itemsChanged fires.
    emit itemsAboutToChange();
    m_items = std::move(items);
    emit itemsChanged();
}

void Store::deleteFile(const Item &item) const
{
    if (const std::optional<QString> path = url(item))
        QFile::remove(*path); // a file already gone is not an error
}

// An index that could not be read is kept under another name rather than overwritten.
bool Store::setAsideUnreadableIndex()
{
    // The suffix is the local time to the second, so the old file keeps its contents under a name
    // that sorts by when it was set aside.
    const QString aside = indexPath() + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // If the index has vanished in the meantime there is nothing to keep, and the flag is cleared
    // just as it is after a successful rename.
    if (!QFile::exists(indexPath()) || QFile::rename(indexPath(), aside)) {
        m_unreadableIndex = false;
        TRACE(QStringLiteral("history.json ilegível guardado como %1").arg(QFileInfo(aside).fileName()));
        return true;
    }
    TRACE(QStringLiteral("history.json ilegível não pôde ser guardado; índice não gravado"));
    emit writeFailed(QStringLiteral("Não foi possível gravar o histórico da biblioteca: o índice ilegível não pôde "
                                    "ser guardado à parte"));
    // The flag stays set, so save writes nothing now and tries the rename again the next time.
    return false;
}

// The items stay in memory: the next save that succeeds writes them.
void Store::indexNotSaved(const QString &reason)
{
    TRACE(QStringLiteral("save: não foi possível gravar %1: %2").arg(indexPath(), reason));
    emit writeFailed(QStringLiteral("Não foi possível gravar o histórico da biblioteca: ") + reason);
}

// Written to a temporary file in the same folder, flushed to disk, then renamed over the
// index: a crash leaves either the old index or the new one, never a torn file.
void Store::save()
{
    // The set-aside must come first; otherwise the commit below would replace the undecodable
    // index.
    if (m_unreadableIndex && !setAsideUnreadableIndex())
        return;
    // Encoding fails when an item's date is not a finite number.
    const std::optional<QByteArray> bytes = HistoryIndex::encode(m_items);
    if (!bytes) {
        indexNotSaved(QStringLiteral("um item tem uma data inválida"));
        return;
    }
    QSaveFile file(indexPath());
    if (!file.open(QIODevice::WriteOnly)) {
        indexNotSaved(file.errorString());
        return;
    }
    // The write only fills a buffer; a full disk shows in the flush. Committing without
    // checking it would rename a truncated index over the good one.
    if (file.write(*bytes) != bytes->size() || !file.flush()) {
        const QString error = file.errorString();
        // Cancelling discards the temporary file and leaves the existing index untouched.
        file.cancelWriting();
        indexNotSaved(error);
        return;
    }
    // The commit renames the temporary file over history.json; a failure here also leaves the old
    // index in place.
    if (!file.commit())
        indexNotSaved(file.errorString());
}

std::optional<QImage> loadThumbnail(const QString &path, int maxSize)
{
    // A non-positive bound yields nothing rather than an image scaled to zero.
    if (maxSize <= 0)
        return std::nullopt;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size comes from the file's header without decoding the pixels, and it is invalid when
    // the format cannot tell it in advance.
    const QSize size = reader.size();
    if (size.isValid() && qMax(size.width(), size.height()) > maxSize) {
        // Scaling is uniform, so the bound on the longer side holds before and after rotation.
        const double factor = double(maxSize) / qMax(size.width(), size.height());
        reader.setScaledSize(QSize(qMax(1, int(std::lround(size.width() * factor))),
                                   qMax(1, int(std::lround(size.height() * factor)))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // A reader that could not scale in advance returns the full image, so it is scaled down here,
    // keeping its aspect ratio.
    if (qMax(image.width(), image.height()) > maxSize) // formats that report no size up front
        image = image.scaled(maxSize, maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
