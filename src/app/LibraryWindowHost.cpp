/*
 * Hosts the library window. The first showHistory builds it through buildWindow, which wires the
 * HistoryView's buttons either to the ItemFlows given at construction or to copyImage, copyText
 * and playVideo. Every later showHistory brings that same window back to the front. The window has
 * no parent, is held by a QPointer and is deleted by the destructor. The notice about a focus-only
 * clipboard is shown at most once, and a preference remembers that it was shown.
 */
#include "app/LibraryWindowHost.h"

#include "app/ClipboardHistory.h"
#include "library/Store.h"
#include "library/ui/HistoryView.h"
#include "recording/VideoFiles.h"
#include "services/Preferences.h"
#include "services/ui/Toast.h"
#include "settings/Shortcut.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

LibraryWindowHost::LibraryWindowHost(Store &store, ClipboardHistory &clipboard, Toast &toast,
                                     ShortcutSettings &shortcuts, ItemFlows flows, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clipboard(clipboard)
    , m_toast(toast)
    , m_shortcuts(shortcuts)
    , m_flows(std::move(flows))
{
}

LibraryWindowHost::~LibraryWindowHost()
{
    // data() is null if the window is already gone, and deleting null does nothing.
    delete m_window.data(); // a top-level window: nothing else would end it
}

QString LibraryWindowHost::focusOnlyClipboardNotice()
{
    return QStringLiteral("Nesta sessão o Zivozodu só vê o que é copiado enquanto uma janela dele está em foco: "
                          "o que você copiar em outros apps não entra no histórico. Para guardar tudo, use uma "
                          "sessão X11 ou um ambiente que ofereça o protocolo de área de transferência (data-control).");
}

QWidget *LibraryWindowHost::buildWindow()
{
    auto *window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("HistoryWindow"));
    window->setWindowTitle(QStringLiteral("Zivozodu — Biblioteca"));
    window->setAttribute(Qt::WA_DeleteOnClose, false); // closing only hides it

    auto *view = new HistoryView(m_store, m_toast, window);
    // Said once, the first time the library opens where it applies.
    if (!m_clipboard.seesEveryChange() && !Preferences::boolean(Preferences::Keys::clipboardNoticeShown)) {
        view->setNotice(focusOnlyClipboardNotice());
        Preferences::set(Preferences::Keys::clipboardNoticeShown, true);
    }
    view->setVideoThumbnailLoader(videoThumbnail);
    // A change of shortcuts refreshes the view for as long as the view exists; the connection ends
    // with it.
    connect(&m_shortcuts, &ShortcutSettings::shortcutsChanged, view, &HistoryView::refresh);
    // Each callback holds the host weakly and does nothing once it is gone.
    const QPointer<LibraryWindowHost> self(this);
    // Takes a pointer to one of ItemFlows' four members. The callback it returns also checks that
    // this member is non-empty, so a flow that was never supplied leaves its button doing nothing.
    const auto flow = [self](ItemFlows::Flow ItemFlows::*which) {
        return [self, which](const Item &item) {
            if (self && self->m_flows.*which)
                (self->m_flows.*which)(item); // runs on; the window stays responsive
        };
    };
    view->onDescribe = flow(&ItemFlows::describe);
    view->onOCR = flow(&ItemFlows::ocr);
    view->onShare = flow(&ItemFlows::share);
    view->onRevoke = flow(&ItemFlows::revoke);
    view->onCopyImage = [self](const Item &item) {
        if (self)
            self->copyImage(item);
    };
    view->onCopyText = [self](const QString &text) {
        if (self)
            self->copyText(text);
    };
    view->onPlay = [self](const Item &item) {
        if (self)
            self->playVideo(item);
    };

    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window->resize(820, 560);
    // Sized to 820×560 and centred once on the primary screen's available area; with no primary
    // screen, the window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    return window;
}

void LibraryWindowHost::showHistory()
{
    if (!m_window)
        m_window = buildWindow();
    QWidget *window = m_window;
    // Clears only the minimized bit and keeps the other state bits; raise and activateWindow then
    // put the window in front of others.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void LibraryWindowHost::copyImage(const Item &item)
{
    // No path from the store, a file that cannot be opened or a read error all end here quietly,
    // with no toast.
    const std::optional<QString> path = m_store.url(item);
    if (!path)
        return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return; // a missing or unreadable file does nothing
    const QByteArray png = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    m_clipboard.copyImage(png);
    m_toast.show(QStringLiteral("Imagem copiada"), QStringLiteral("checkmark.circle.fill"));
}

void LibraryWindowHost::copyText(const QString &text)
{
    m_clipboard.copyText(text);
    m_toast.show(QStringLiteral("Texto copiado"), QStringLiteral("checkmark.circle.fill"));
}

void LibraryWindowHost::playVideo(const Item &item)
{
    // The path becomes a file URL and opens in the desktop's default application; an item without
    // a path does nothing.
    if (const std::optional<QString> path = m_store.url(item))
        QDesktopServices::openUrl(QUrl::fromLocalFile(*path));
}
