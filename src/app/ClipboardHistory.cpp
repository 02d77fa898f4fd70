#include "app/ClipboardHistory.h"

#include "library/PngEncoder.h"
#include "library/Store.h"
#include "services/Pasteboard.h"

#include <QImage>

ClipboardHistory::ClipboardHistory(Store &store, Pasteboard &pasteboard, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_pasteboard(pasteboard)
    , m_lastChangeCount(pasteboard.changeCount())
{
}

void ClipboardHistory::copyText(const QString &text)
{
    m_lastChangeCount = m_pasteboard.writeText(text);
}

void ClipboardHistory::copyImage(const QByteArray &png)
{
    m_lastChangeCount = m_pasteboard.writePng(png);
}

void ClipboardHistory::start()
{
    if (m_timer)
        return;
    auto *timer = new QTimer(this); // ends with its owner
    timer->setInterval(pollIntervalMs);
    connect(timer, &QTimer::timeout, this, &ClipboardHistory::poll);
    timer->start();
    m_timer = timer;
}

bool ClipboardHistory::seesEveryChange() const
{
    return m_pasteboard.seesEveryChange();
}

void ClipboardHistory::poll()
{
    const qint64 count = m_pasteboard.changeCount();
    if (count == m_lastChangeCount)
        return;
    m_lastChangeCount = count; // consumed, whatever happens below

    if (m_pasteboard.isConcealed())
        return;

    // Text wins over an image offered with it; blank text does not block the image.
    if (const std::optional<QString> text = m_pasteboard.text(); text && !text->trimmed().isEmpty()) {
        m_store.addClipboardText(*text);
        return;
    }

    const std::optional<Pasteboard::ImageData> image = m_pasteboard.image();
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
