/*
 * Creates the settings window and the About panel on first request, hides them instead of deleting
 * them when closed, and brings the same instance forward on every later request. Both have no
 * parent and are held through QPointer, so the destructor deletes them. settingsView finds the
 * SettingsView inside the settings window, or returns null before the first showSettings.
 */
#include "app/SettingsHost.h"

#include "platform/WindowSystem.h"
#include "services/HotKeys.h"
#include "settings/ui/SettingsView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

SettingsHost::SettingsHost(ShortcutSettings &shortcuts, HotKeys &hotKeys, ShareConfigChanges &shareConfig,
                           QObject *parent)
    : QObject(parent)
    , m_shortcuts(shortcuts)
    , m_hotKeys(hotKeys)
    , m_shareConfig(shareConfig)
{
}

SettingsHost::~SettingsHost()
{
    // Top-level windows: nothing else would end them.
    delete m_about.data();
    delete m_settings.data();
}

void SettingsHost::showSettings()
{
    if (!m_settings) {
        auto *window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        window->setWindowTitle(QStringLiteral("Zivozodu — Ajustes"));
        window->setAttribute(Qt::WA_DeleteOnClose, false); // closing hides it; it is shown again later
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Without global keys under Wayland the desktop's own shortcuts run the commands.
        const bool listCommands =
            platform::runningWindowSystem() == platform::WindowSystem::Wayland && !m_hotKeys.hasBackend();
        layout->addWidget(new SettingsView(m_shortcuts, m_hotKeys, m_shareConfig, LoginItem(), listCommands));
        window->resize(520, 900);
        // Centred once; later openings keep where the user left it.
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), window->size());
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        // Stored only after the window is fully built, so a later call takes the show-again path.
        m_settings = window;
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

SettingsView *SettingsHost::settingsView() const
{
    // findChild searches all descendants and returns the first SettingsView it finds.
    return m_settings ? m_settings->findChild<SettingsView *>() : nullptr;
}

void SettingsHost::showAbout()
{
    if (!m_about) {
        auto *about = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Sobre o Zivozodu"),
                                      QStringLiteral("<b>Zivozodu</b><br>Versão 1.0"), QMessageBox::Close);
        about->setIconPixmap(QGuiApplication::windowIcon().pixmap(64, 64));
        about->setInformativeText(
            QStringLiteral("<div style=\"font-size:11pt\" align=\"center\">Captura de tela com anotações, OCR e "
                           "descrição de imagens com IA, histórico de screenshots e área de transferência.</div>"));
        // Non-modal and kept when closed, so the panel can be shown again with its icon and text
        // already set.
        about->setWindowModality(Qt::NonModal);
        about->setAttribute(Qt::WA_DeleteOnClose, false);
        m_about = about;
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}
