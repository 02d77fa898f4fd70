// Clipboard history: what the user copies anywhere enters the library.
#include "app/AppDelegate.h"

#include "library/Store.h"
#include "services/Pasteboard.h"

#include <QImage>

void AppDelegate::startClipboardMonitor()
{
    auto *timer = new QTimer(this); // owned by the delegate: it ends with it
    timer->setInterval(600);
    connect(timer, &QTimer::timeout, this, &AppDelegate::pollClipboard);
    timer->start();
    clipTimer = timer;
}

void AppDelegate::pollClipboard()
{
    const qint64 count = Pasteboard::changeCount();
    if (count == lastChangeCount)
        return;
    lastChangeCount = count; // consumed, whatever happens below

    if (Pasteboard::isConcealed())
        return;

    // Text wins over an image offered with it; blank text does not block the image.
    if (const std::optional<QString> text = Pasteboard::text(); text && !text->trimmed().isEmpty()) {
        m_store.addClipboardText(*text);
        return;
    }

    const std::optional<Pasteboard::ImageData> image = Pasteboard::image();
    if (!image)
        return;
    std::optional<QByteArray> png;
    if (image->type == QLatin1String("image/png"))
        png = image->bytes;
    else
        png = pngData(QImage::fromData(image->bytes));
    if (png)
        m_store.addImage(*png, ItemKind::clipboardImage);
}
