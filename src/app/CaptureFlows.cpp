// Capturing: a selection through the overlay, the whole screen at once, and what each
// finished capture does.
#include "app/AppDelegate.h"

#include "app/Capture.h"
#include "library/Store.h"
#include "overlay/CaptureOverlay.h"
#include "overlay/OverlayWindow.h"
#include "services/Pasteboard.h"
#include "services/Sounds.h"
#include "services/Toast.h"
#include "services/Trace.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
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

void AppDelegate::captureRegion() { startCapture(true, std::nullopt); }
void AppDelegate::captureFull() { startCapture(false, std::nullopt); }
void AppDelegate::ocrRegion() { startCapture(true, ShotAction::ocr); }
void AppDelegate::describeRegion() { startCapture(true, ShotAction::describe); }

bool AppDelegate::overlayActive() const
{
    return overlay && (overlay->window() || OverlayWindow::anyVisible());
}

QCoro::Task<> AppDelegate::startCapture(bool region, std::optional<ShotAction> autoAction)
{
    TRACE(QStringLiteral("startCapture region=%1 auto=%2 overlayActive=%3 anyVisible=%4 starting=%5")
              .arg(boolText(region), autoAction ? shotActionName(*autoAction) : QStringLiteral("nil"),
                   boolText(overlayActive()), boolText(OverlayWindow::anyVisible()), boolText(isStartingCapture)));
    if (overlayActive() || OverlayWindow::anyVisible()) {
        TRACE(QStringLiteral("startCapture: overlay já aberto → cancelando"));
        cancelCapture();
        co_return;
    }
    if (isStartingCapture)
        co_return;
    isStartingCapture = true;
    QPointer<AppDelegate> self(this);

    Toast::hide(); // keep it out of the picture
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
        // X11 has no permission to ask for; the grab itself failed.
        Toast::show(QStringLiteral("Permita “Gravação de Tela” ao Zivozodu em Ajustes e tente de novo"),
                    QStringLiteral("exclamationmark.triangle.fill"));
        isStartingCapture = false;
        co_return;
    }

    if (region) {
        if (overlay)
            overlay->deleteLater();
        overlay = new CaptureOverlay(this);
        overlay->present(qtScreen(*screen), *image, autoAction, [self](ShotAction action, const QByteArray &bytes) {
            if (!self)
                return;
            if (self->overlay)
                self->overlay->deleteLater();
            self->overlay = nullptr;
            // The overlay is torn down before the action's work begins.
            QMetaObject::invokeMethod(self, [self, action, bytes] {
                if (self)
                    self->finish(action, bytes);
            }, Qt::QueuedConnection);
        });
        isStartingCapture = false;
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
    isStartingCapture = false;
}

QString AppDelegate::picturesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/Zivozodu");
}

QCoro::Task<> AppDelegate::finish(ShotAction action, QByteArray data)
{
    TRACE(QStringLiteral("finish action=%1 bytes=%2").arg(shotActionName(action)).arg(data.size()));
    const Item item = m_store.addImage(data, ItemKind::screenshot);
    switch (action) {
    case ShotAction::copy:
        copyImage(data);
        Sounds::play(QStringLiteral("Tink"));
        Toast::show(QStringLiteral("Screenshot copiado e salvo no histórico"), QStringLiteral("camera.viewfinder"));
        break;
    case ShotAction::save: {
        const QString folder = picturesFolder();
        QDir().mkpath(folder);
        QFile file(uniqueScreenshotPath(folder, QDateTime::currentDateTime()));
        const bool saved = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
        const QString error = file.errorString(); // closing clears it
        file.close();
        copyImage(data);
        Sounds::play(QStringLiteral("Tink"));
        if (saved) {
            Toast::show(QStringLiteral("Salvo em Imagens/Zivozodu e copiado"), QStringLiteral("square.and.arrow.down"));
        } else {
            // Saying "saved" here would lose the picture for a user who trusts the toast; the
            // copy and the library item still hold it.
            TRACE(QStringLiteral("finish: não foi possível gravar %1: %2").arg(file.fileName(), error));
            Toast::show(QStringLiteral("Não foi possível salvar em Imagens/Zivozodu — a imagem foi copiada"),
                        QStringLiteral("exclamationmark.triangle.fill"));
        }
        break;
    }
    case ShotAction::ocr:
        co_await runOCR(item);
        break;
    case ShotAction::describe:
        co_await runDescribe(item);
        break;
    case ShotAction::share:
        co_await share(item);
        break;
    }
}

// "Screenshot yyyy-MM-dd HH.mm.ss.png"; a second save within the same second gets " (2)",
// " (3)"… rather than replacing the first file.
QString AppDelegate::uniqueScreenshotPath(const QString &folder, const QDateTime &when)
{
    const QString stem = folder + QStringLiteral("/Screenshot ") + when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString path = stem + QStringLiteral(".png");
    for (int n = 2; QFile::exists(path); ++n)
        path = stem + QStringLiteral(" (%1).png").arg(n);
    return path;
}

void AppDelegate::copyImage(const QByteArray &data)
{
    lastChangeCount = Pasteboard::writePng(data);
}

void AppDelegate::cancelCapture()
{
    if (overlay) {
        overlay->dismiss();
        overlay->deleteLater();
    }
    overlay = nullptr;
    OverlayWindow::closeAll();
}
