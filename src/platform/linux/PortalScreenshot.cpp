/*
 * Takes a non-interactive screenshot through the desktop portal and loads it into an image. It
 * yields nullopt when the portal refuses, returns no local file, or the file does not decode.
 */
#include "platform/Portal.h"
#include "platform/ScreenGrab.h"

#include <QFile>
#include <QImageReader>
#include <QUrl>

namespace platform {

QFuture<std::optional<QImage>> portalScreenshot()
{
    QVariantMap options;
    options.insert(QStringLiteral("interactive"), false);
    options.insert(QStringLiteral("modal"), false);
    return portal::request(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"),
                           {QString()}, options)
        .then([](const portal::Answer &answer) -> std::optional<QImage> {
            if (answer.code != 0)
                return std::nullopt;
            const QUrl uri(answer.results.value(QStringLiteral("uri")).toString());
            if (!uri.isLocalFile())
                return std::nullopt;
            // The portal made the file for this call only: it is ours to remove once read.
            const QString path = uri.toLocalFile();
            QImageReader reader(path);
            // With auto-transform off, the pixels are kept as stored and no orientation metadata
            // is applied.
            reader.setAutoTransform(false);
            QImage image = reader.read();
            // The file is removed before the null check, so a file that fails to decode is deleted
            // too.
            QFile::remove(path);
            if (image.isNull())
                return std::nullopt;
            return image;
        });
}

} // namespace platform
