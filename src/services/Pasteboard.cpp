#include "services/Pasteboard.h"

#include "platform/ClipboardMonitor.h"
#include "platform/WindowSystem.h"
#include "platform/X11Time.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>

#include <memory>

namespace {

const QString kConcealedType = QStringLiteral("org.nspasteboard.ConcealedType");
const QString kTransientType = QStringLiteral("org.nspasteboard.TransientType");
const QString kPasswordHint = QStringLiteral("x-kde-passwordManagerHint");
const QString kPngType = QStringLiteral("image/png");
// Marks the program's own writes, so that the monitor's report of them is not taken for
// another program's copy.
const QString kOwnType = QStringLiteral("application/x-zivozodu-own");
// The names other programs ask text by, best first; "STRING" carries Latin-1, the others UTF-8.
const QStringList kTextTypes = {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("UTF8_STRING"),
                                QStringLiteral("text/plain"), QStringLiteral("STRING"), QStringLiteral("TEXT")};

const QMimeData *current()
{
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

const QString kQtImageType = QStringLiteral("application/x-qt-image");

// A PNG on the clipboard, offered in every image format Qt can write. The exact bytes answer
// requests for PNG; the picture is decoded only when another format is asked for, so a
// screen-sized capture is not decoded again just to be copied.
class PngMimeData : public QMimeData
{
public:
    explicit PngMimeData(QByteArray png)
        : m_png(std::move(png))
    {
    }

    QStringList formats() const override { return {kPngType, kQtImageType}; }
    bool hasFormat(const QString &type) const override { return type == kPngType || type == kQtImageType; }

protected:
    QVariant retrieveData(const QString &type, QMetaType) const override
    {
        if (type == kPngType)
            return m_png;
        if (type != kQtImageType)
            return {};
        if (m_image.isNull())
            m_image = QImage::fromData(m_png, "PNG");
        return m_image;
    }

private:
    const QByteArray m_png;
    mutable QImage m_image;
};

} // namespace

// Foreign changes are counted from QClipboard::dataChanged; the program's own writes are
// counted by the write itself, and the notifications they cause are ignored.
Pasteboard::Pasteboard(QObject *parent)
    : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (!m_monitor && !m_writing && !QGuiApplication::clipboard()->ownsClipboard())
            ++m_count;
    });
}

Pasteboard::~Pasteboard() = default;

void Pasteboard::watchWith(std::unique_ptr<platform::ClipboardMonitor> monitor)
{
    m_monitor = std::move(monitor);
    if (m_monitor)
        connect(m_monitor.get(), &platform::ClipboardMonitor::changed, this, &Pasteboard::monitorChanged);
}

bool Pasteboard::seesEveryChange() const
{
    return m_monitor || platform::runningWindowSystem() == platform::WindowSystem::X11;
}

void Pasteboard::monitorChanged()
{
    if (!m_monitor->types().contains(kOwnType))
        ++m_count;
}

qint64 Pasteboard::write(QMimeData *data)
{
    if (m_monitor) {
        // Through the compositor: Qt's own clipboard would need a window of the program to
        // have the focus, which a capture from the command line or the tray does not have.
        std::shared_ptr<QMimeData> content(data);
        QStringList offered = content->formats();
        offered.removeAll(kQtImageType);
        if (content->hasText())
            for (const QString &type : kTextTypes)
                if (!offered.contains(type))
                    offered << type;
        if (content->hasFormat(kPngType))
            for (const QByteArray &type : QImageWriter::supportedMimeTypes())
                if (!offered.contains(QString::fromLatin1(type)))
                    offered << QString::fromLatin1(type);
        offered << kOwnType;
        m_monitor->offer(offered, [content](const QString &type) -> QByteArray {
            if (type == kOwnType)
                return QByteArrayLiteral("1");
            if (kTextTypes.contains(type))
                return type == QLatin1String("STRING") ? content->text().toLatin1() : content->text().toUtf8();
            if (type.startsWith(QLatin1String("image/")) && type != kPngType && content->hasFormat(kPngType)) {
                // Other image types are made from the PNG only when asked for.
                const QImage image = QImage::fromData(content->data(kPngType), "PNG");
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                QImageWriter writer(&buffer, QImageWriter::imageFormatsForMimeType(type.toLatin1()).value(0));
                writer.write(image);
                return bytes;
            }
            return content->data(type);
        });
        return ++m_count;
    }
    platform::refreshX11ServerTime();
    m_writing = true;
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    m_writing = false;
    return ++m_count;
}

qint64 Pasteboard::writeText(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    return write(data);
}

qint64 Pasteboard::writePng(const QByteArray &png)
{
    // Bytes that are not a PNG leave the clipboard cleared; the write still counts. Reading
    // the header is enough to tell.
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    const bool readable = reader.canRead() && reader.size().isValid();
    return write(readable ? new PngMimeData(png) : new QMimeData);
}

QStringList Pasteboard::types() const
{
    if (m_monitor)
        return m_monitor->types();
    const QMimeData *data = current();
    return data ? data->formats() : QStringList();
}

std::optional<QString> Pasteboard::text() const
{
    if (m_monitor) {
        const QStringList offered = m_monitor->types();
        for (const QString &type : kTextTypes) {
            if (!offered.contains(type))
                continue;
            const std::optional<QByteArray> bytes = m_monitor->read(type);
            if (!bytes)
                continue;
            return type == QLatin1String("STRING") ? QString::fromLatin1(*bytes) : QString::fromUtf8(*bytes);
        }
        return std::nullopt;
    }
    const QMimeData *data = current();
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

std::optional<QByteArray> Pasteboard::data(const QString &type) const
{
    if (m_monitor)
        return m_monitor->read(type);
    const QMimeData *mime = current();
    if (!mime || !mime->hasFormat(type))
        return std::nullopt;
    return mime->data(type);
}

bool Pasteboard::isConcealed() const
{
    const QStringList formats = types();
    if (formats.contains(kConcealedType) || formats.contains(kTransientType))
        return true;
    if (formats.contains(kPasswordHint))
        return data(kPasswordHint).value_or(QByteArray()).trimmed() == "secret";
    return false;
}

std::optional<Pasteboard::ImageData> Pasteboard::image() const
{
    QStringList imageTypes;
    for (const QString &format : types())
        if (format.startsWith(QLatin1String("image/")))
            imageTypes.append(format);
    auto rank = [](const QString &type) {
        return type == kPngType ? 0 : type == QLatin1String("image/tiff") ? 1 : 2;
    };
    std::stable_sort(imageTypes.begin(), imageTypes.end(),
                     [&](const QString &a, const QString &b) { return rank(a) < rank(b); });
    for (const QString &type : imageTypes) {
        QByteArray bytes = data(type).value_or(QByteArray());
        if (!bytes.isEmpty())
            return ImageData {type, std::move(bytes)};
    }
    return std::nullopt;
}

