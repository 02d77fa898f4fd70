#include "app/CaptureFlow.h"

#include "app/Capture.h"
#include "app/ClipboardHistory.h"
#include "library/PngEncoder.h"
#include "library/Store.h"
#include "overlay/CaptureOverlay.h"
#include "overlay/OverlayWindow.h"
#include "platform/Memory.h"
#include "platform/ScreenGrab.h"
#include "platform/WindowHints.h"
#include "services/Sounds.h"
#include "services/ui/Toast.h"
#include "services/Trace.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QScreen>
#include <QStandardPaths>

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QScreen *qtScreen(const Capture::Screen &screen)
{
    const auto screens = QGuiApplication::screens();
    for (QScreen *candidate : screens)
        if (candidate->name() == screen.name)
            return candidate;
    return QGuiApplication::primaryScreen();
}

} // namespace

CaptureFlow::CaptureFlow(Store &store, ClipboardHistory &clipboard, Toast &toast, Sounds &sounds, HotKeys &hotKeys,
                         ItemFlows followers, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clipboard(clipboard)
    , m_toast(toast)
    , m_sounds(sounds)
    , m_hotKeys(hotKeys)
    , m_followers(std::move(followers))
{
}

bool CaptureFlow::overlayActive() const
{
    return m_overlay && (m_overlay->window() || OverlayWindow::anyVisible());
}

QCoro::Task<> CaptureFlow::startCapture(bool region, std::optional<ShotAction> autoAction)
{
    TRACE(QStringLiteral("startCapture region=%1 auto=%2 overlayActive=%3 anyVisible=%4 starting=%5")
              .arg(boolText(region), autoAction ? shotActionName(*autoAction) : QStringLiteral("nil"),
                   boolText(overlayActive()), boolText(OverlayWindow::anyVisible()), boolText(m_isStartingCapture)));
    if (overlayActive() || OverlayWindow::anyVisible()) {
        TRACE(QStringLiteral("startCapture: overlay já aberto → cancelando"));
        cancelCapture();
        co_return;
    }
    if (m_isStartingCapture)
        co_return;
    m_isStartingCapture = true;
    QPointer<CaptureFlow> self(this);

    // Keep the toast out of the picture: the grab runs on a connection of its own, so the
    // toast must be off the screen, composited screens included, before it starts.
    if (QWidget *panel = m_toast.panel()) {
        const qreal ratio = panel->devicePixelRatioF();
        const QRect area(panel->geometry().topLeft() * ratio, panel->geometry().size() * ratio);
        platform::hideFromGrabs(area, [panel] { panel->hide(); });
    }
    m_toast.hide();
    const std::optional<Capture::Screen> screen = Capture::screenUnderMouse();
    QElapsedTimer clock;
    clock.start();
    std::optional<QImage> image;
    if (screen)
        image = co_await Capture::screenImage(*screen);
    if (!self)
        co_return;
    TRACE(QStringLiteral("screenImage: %1 em %2ms")
              .arg(image ? QStringLiteral("%1x%2").arg(image->width()).arg(image->height()) : QStringLiteral("nil"))
              .arg(clock.elapsed()));

    if (!image) {
        m_toast.show(platform::screenUnreadableMessage(), QStringLiteral("exclamationmark.triangle.fill"));
        m_isStartingCapture = false;
        co_return;
    }

    if (region) {
        if (m_overlay)
            m_overlay->deleteLater();
        m_overlay = new CaptureOverlay(m_hotKeys, this);
        m_overlay->present(qtScreen(*screen), *image, autoAction, [self](ShotAction action, const QByteArray &bytes) {
            if (!self)
                return;
            if (self->m_overlay)
                self->m_overlay->deleteLater();
            self->m_overlay = nullptr;
            // The overlay is torn down before the action's work begins.
            QMetaObject::invokeMethod(self, [self, action, bytes] {
                if (self)
                    self->finish(action, bytes);
            }, Qt::QueuedConnection);
        });
        // However the overlay ends, its window takes the screen-sized buffers with it.
        if (QWidget *window = m_overlay->window())
            connect(window, &QObject::destroyed, this, &CaptureFlow::returnMemorySoon);
        m_isStartingCapture = false;
        co_return;
    }

    QElapsedTimer encoding;
    encoding.start();
    const std::optional<QByteArray> png = pngData(*image);
    const qint64 encodingMs = encoding.elapsed();
    if (png) {
        co_await finish(ShotAction::copy, *png);
        if (!self)
            co_return;
        TRACE(QStringLiteral("startCapture: tela inteira na biblioteca e na área de transferência após %1ms (PNG em %2ms)")
                  .arg(clock.elapsed())
                  .arg(encodingMs));
    }
    m_isStartingCapture = false;
    returnMemorySoon();
}

void CaptureFlow::returnMemorySoon()
{
    const auto timer = [this](int ms, auto release) {
        auto *made = new QTimer(this);
        made->setSingleShot(true);
        made->setInterval(ms);
        connect(made, &QTimer::timeout, this, release);
        return made;
    };
    if (!m_memoryRelease) {
        m_memoryRelease = timer(returnMemoryAfterMs, [] { platform::returnFreedMemory(); });
        // The grab's buffer is kept a while longer, so that captures in a row stay quick.
        m_grabBufferRelease = timer(releaseGrabBufferAfterMs, [] {
            platform::releaseIdleGrabBuffers();
            platform::returnFreedMemory();
        });
    }
    // A capture right after postpones both.
    m_memoryRelease->start();
    m_grabBufferRelease->start();
}

QString CaptureFlow::picturesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/Zivozodu");
}

QCoro::Task<> CaptureFlow::finish(ShotAction action, QByteArray data)
{
    TRACE(QStringLiteral("finish action=%1 bytes=%2").arg(shotActionName(action)).arg(data.size()));
    // A picture the library could not take is still copied or saved; the store's failure is
    // the toast left on screen.
    const std::optional<Item> item = m_store.addImage(data, ItemKind::screenshot);
    switch (action) {
    case ShotAction::copy:
        m_clipboard.copyImage(data);
        m_sounds.play(QStringLiteral("Tink"));
        if (item)
            m_toast.show(QStringLiteral("Screenshot copiado e salvo no histórico"), QStringLiteral("camera.viewfinder"));
        break;
    case ShotAction::save: {
        const QString folder = picturesFolder();
        QDir().mkpath(folder);
        QFile file(uniqueScreenshotPath(folder, QDateTime::currentDateTime()));
        const bool saved = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
        const QString error = file.errorString(); // closing clears it
        file.close();
        m_clipboard.copyImage(data);
        m_sounds.play(QStringLiteral("Tink"));
        if (saved) {
            m_toast.show(QStringLiteral("Salvo em Imagens/Zivozodu e copiado"), QStringLiteral("square.and.arrow.down"));
        } else {
            // Saying "saved" here would lose the picture for a user who trusts the toast; the
            // copy (and the library item, when there is one) still hold it.
            TRACE(QStringLiteral("finish: não foi possível gravar %1: %2").arg(file.fileName(), error));
            m_toast.show(QStringLiteral("Não foi possível salvar em Imagens/Zivozodu — a imagem foi copiada"),
                        QStringLiteral("exclamationmark.triangle.fill"));
        }
        break;
    }
    case ShotAction::ocr:
        if (item) {
            QCoro::Task<> flow = m_followers.ocr(*item);
            co_await flow;
        }
        break;
    case ShotAction::describe:
        if (item) {
            QCoro::Task<> flow = m_followers.describe(*item);
            co_await flow;
        }
        break;
    case ShotAction::share:
        if (item) {
            QCoro::Task<> flow = m_followers.share(*item);
            co_await flow;
        }
        break;
    }
}

// "Screenshot yyyy-MM-dd HH.mm.ss.png"; a second save within the same second gets " (2)",
// " (3)"… rather than replacing the first file.
QString CaptureFlow::uniqueScreenshotPath(const QString &folder, const QDateTime &when)
{
    const QString stem = folder + QStringLiteral("/Screenshot ") + when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString path = stem + QStringLiteral(".png");
    for (int n = 2; QFile::exists(path); ++n)
        path = stem + QStringLiteral(" (%1).png").arg(n);
    return path;
}

void CaptureFlow::cancelCapture()
{
    if (m_overlay) {
        m_overlay->dismiss();
        m_overlay->deleteLater();
    }
    m_overlay = nullptr;
    OverlayWindow::closeAll();
}
