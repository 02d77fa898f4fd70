// The library window: created once, shown in front on every request, and the callbacks
// through which its buttons reach the program's flows.
#include "app/AppDelegate.h"

#include "library/Store.h"
#include "library/ui/HistoryView.h"
#include "services/Pasteboard.h"
#include "services/Toast.h"
#include "recording/VideoFiles.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWidget>

namespace {
// The window has no parent (it is a top-level window); it goes with the delegate.
class WindowKeeper : public QObject
{
public:
    WindowKeeper(QWidget *window, QObject *owner)
        : QObject(owner)
        , m_window(window)
    {
    }
    ~WindowKeeper() override { delete m_window; }

private:
    QPointer<QWidget> m_window;
};

QWidget *buildHistoryWindow(AppDelegate *delegate)
{
    auto *window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("HistoryWindow"));
    window->setWindowTitle(QStringLiteral("Zivozodu — Biblioteca"));
    window->setAttribute(Qt::WA_DeleteOnClose, false); // closing only hides it

    auto *view = new HistoryView(delegate->store(), window);
    view->setVideoThumbnailLoader(videoThumbnail);
    // Each callback holds the delegate weakly and does nothing once it is gone.
    const QPointer<AppDelegate> self(delegate);
    view->onDescribe = [self](const Item &item) {
        if (self)
            self->runDescribe(item); // runs on; the window stays responsive
    };
    view->onOCR = [self](const Item &item) {
        if (self)
            self->runOCR(item);
    };
    view->onCopyImage = [self](const Item &item) {
        if (self)
            self->copyLibraryImage(item);
    };
    view->onCopyText = [self](const QString &text) {
        if (self)
            self->copyLibraryText(text);
    };
    view->onPlay = [self](const Item &item) {
        if (self)
            self->playLibraryVideo(item);
    };
    view->onShare = [self](const Item &item) {
        if (self)
            self->share(item);
    };
    view->onRevoke = [self](const Item &item) {
        if (self)
            self->revoke(item);
    };

    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window->resize(820, 560);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    return window;
}
} // namespace

void AppDelegate::showHistory()
{
    if (!historyWindow) {
        historyWindow = buildHistoryWindow(this);
        new WindowKeeper(historyWindow, this);
    }
    QWidget *window = historyWindow;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void AppDelegate::copyLibraryImage(const Item &item)
{
    const std::optional<QString> path = m_store.url(item);
    if (!path)
        return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return; // a missing or unreadable file does nothing
    const QByteArray png = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    copyImage(png);
    Toast::show(QStringLiteral("Imagem copiada"), QStringLiteral("checkmark.circle.fill"));
}

void AppDelegate::copyLibraryText(const QString &text)
{
    lastChangeCount = Pasteboard::writeText(text);
    Toast::show(QStringLiteral("Texto copiado"), QStringLiteral("checkmark.circle.fill"));
}

void AppDelegate::playLibraryVideo(const Item &item)
{
    if (const std::optional<QString> path = m_store.url(item))
        QDesktopServices::openUrl(QUrl::fromLocalFile(*path));
}
