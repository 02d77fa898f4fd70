/*
 * Writes library items out as files. write handles a single item, and writeLibrary handles the
 * whole library, walking the store's items in reverse. writeLibrary puts images and videos in
 * their own subfolders under stamped names that never collide, and gathers text items into one
 * Textos.txt written at the end. Texts go through an atomic save; an image may be re-encoded
 * according to the destination's extension, and otherwise the library file is copied. Each failure
 * comes back as a description, and writeLibrary stops at the first one.
 */
#include "library/Exporter.h"

#include "library/Store.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QSet>

namespace Exporter {

namespace {

const QString kStampPattern = QStringLiteral("yyyy-MM-dd HH.mm.ss");

// QSaveFile writes to a temporary file and replaces the path only on commit, so a failed write
// leaves any existing file untouched; cancelWriting discards the partial data.
std::optional<QString> writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

// The mime type named by the destination's extension, or none when it names no type.
std::optional<QMimeType> typeByExtension(const QString &destination)
{
    // Only the first matching type counts. For example, "shot.jpg" gives image/jpeg, while a name
    // with no known extension gives none, and write then copies the file.
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QFileInfo(destination).fileName());
    if (types.isEmpty())
        return std::nullopt;
    return types.first();
}

bool conformsTo(const QMimeType &type, const char *name)
{
    return type.name() == QLatin1String(name) || type.inherits(QLatin1String(name));
}

enum class Conversion { written, noBytes, notConverted };

// JPEG or TIFF at quality 0.92, by the destination's type; `notConverted` when the image
// cannot be read, so that the caller copies the file instead.
Conversion convertImage(const QString &source, const QString &destination, const QMimeType &type,
                        std::optional<QString> &failure)
{
    const QImage image(source);
    if (image.isNull())
        return Conversion::notConverted;
    // Quality 92 applies to the encoder; the format is JPEG when the type conforms to image/jpeg
    // and TIFF otherwise.
    const bool jpeg = conformsTo(type, "image/jpeg");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, jpeg ? "jpeg" : "tiff");
    writer.setQuality(92);
    // Encoding goes to memory first, so when it fails the destination file is never opened.
    if (!writer.write(image) || bytes.isEmpty())
        return Conversion::noBytes;
    // A failure to open or write the file after encoding still returns written, with the reason in
    // failure, so the caller does not fall back to copying.
    QFile file(destination);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        failure = file.errorString();
    return Conversion::written;
}

std::optional<QString> copyFile(const QString &source, const QString &destination)
{
    QFile file(source);
    // Checked first so that a missing library file gets a message naming the file rather than the
    // copy's own error.
    if (!file.exists())
        return QStringLiteral("O arquivo “%1” não existe.").arg(QFileInfo(source).fileName());
    if (!file.copy(destination))
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> makeFolder(const QString &path)
{
    if (QDir().mkpath(path))
        return std::nullopt;
    return QStringLiteral("Não foi possível criar a pasta “%1”.").arg(QFileInfo(path).fileName());
}

// "<base>.<ext>", or "<base> 2.<ext>", "<base> 3.<ext>", … when the name is already taken in
// this export or present in the folder.
QString freeName(const QString &folder, const QString &base, const QString &extension, QSet<QString> &taken)
{
    QString name = base + extension;
    // Names are checked against this export's set as well as the disk. For example, three
    // screenshots in the same second give "<base>.png", "<base> 2.png" and "<base> 3.png".
    for (int n = 2; taken.contains(name) || QFileInfo::exists(folder + QLatin1Char('/') + name); ++n)
        name = base + QStringLiteral(" %1").arg(n) + extension;
    taken.insert(name);
    return name;
}

} // namespace

QString stamp(const QDateTime &when)
{
    return when.toLocalTime().toString(kStampPattern);
}

QString stamp(Timestamp when)
{
    return stamp(dateTimeFromTimestamp(when));
}

QString proposedName(const Item &item)
{
    if (item.kind == ItemKind::video)
        return QStringLiteral("Gravação %1.mp4").arg(stamp(item.date));
    if (isImage(item.kind))
        return QStringLiteral("Screenshot %1.png").arg(stamp(item.date));
    return QStringLiteral("Texto %1.txt").arg(stamp(item.date));
}

QString entryLabel(ItemKind kind)
{
    switch (kind) {
    case ItemKind::ocr:
        return QStringLiteral("OCR");
    case ItemKind::ai:
        return QStringLiteral("IA");
    // Every kind other than ocr and ai, images and videos included, gets "Clipboard".
    default:
        return QStringLiteral("Clipboard");
    }
}

QString textsEntry(const Item &item)
{
    return QStringLiteral("[%1 · %2]\n").arg(stamp(item.date), entryLabel(item.kind)) + item.text.value_or(QString())
        + QLatin1String(entrySeparator);
}

std::optional<QString> write(const Item &item, const QString &destination, const Store &store)
{
    // The old file is removed first, because QFile::copy does not overwrite an existing
    // destination.
    QFile::remove(destination); // usually there is nothing to remove

    if (isText(item.kind))
        return writeAtomically(destination, item.text.value_or(QString()).toUtf8());

    const std::optional<QString> source = store.url(item);
    // An item with no library file writes nothing, yet counts as success.
    if (!source)
        return std::nullopt;

    if (isImage(item.kind)) {
        const std::optional<QMimeType> type = typeByExtension(destination);
        if (type && !conformsTo(*type, "image/png")) {
            std::optional<QString> failure;
            switch (convertImage(*source, destination, *type, failure)) {
            case Conversion::written:
                return failure;
            case Conversion::noBytes:
                return QStringLiteral("Não foi possível converter a imagem para “%1”.").arg(QFileInfo(destination).suffix());
            case Conversion::notConverted:
                break;
            }
        }
    }
    return copyFile(*source, destination);
}

LibraryExport writeLibrary(const Store &store, const QString &parent, const QDateTime &now)
{
    LibraryExport result;
    result.folder = QDir(parent).filePath(QStringLiteral("Zivozodu Export ") + stamp(now));
    if ((result.failure = makeFolder(result.folder)))
        return result;

    const QString screenshots = result.folder + QStringLiteral("/Screenshots");
    const QString videos = result.folder + QStringLiteral("/Vídeos");
    QSet<QString> takenImages, takenVideos;
    QString texts;

    const QList<Item> &items = store.items();
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        const Item &item = *it;
        if (item.kind == ItemKind::video || isImage(item.kind)) {
            const bool video = item.kind == ItemKind::video;
            const QString &folder = video ? videos : screenshots;
            // mkpath also succeeds when the folder already exists, so calling it for each item
            // creates each subfolder only when first needed; a library with no videos gets no
            // Vídeos folder.
            if ((result.failure = makeFolder(folder)))
                return result;
            // Images that are not screenshots are named "Clipboard". Images and videos keep
            // separate taken sets because they go to different folders.
            const QString base = video ? QStringLiteral("Gravação ")
                                       : item.kind == ItemKind::screenshot ? QStringLiteral("Screenshot ")
                                                                           : QStringLiteral("Clipboard ");
            const QString name = freeName(folder, base + stamp(item.date),
                                          video ? QStringLiteral(".mp4") : QStringLiteral(".png"),
                                          video ? takenVideos : takenImages);
            if ((result.failure = write(item, folder + QLatin1Char('/') + name, store)))
                return result;
            ++result.count;
        } else if (isText(item.kind) && item.text) {
            texts += textsEntry(item);
            ++result.count;
        }
    }

    // With no texts, no Textos.txt is written; this write's failure is the only one that can come
    // after the loop.
    if (!texts.isEmpty())
        result.failure = writeAtomically(result.folder + QStringLiteral("/Textos.txt"), texts.toUtf8());
    return result;
}

} // namespace Exporter
