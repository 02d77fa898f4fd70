/*
 * Builds the settings form from top to bottom: general, shortcuts, recording, sharing, the
 * active-provider chooser, then one section per provider. Each change goes straight to
 * Preferences, the LoginItem, or the ShortcutSettings passed to the rows, with no save step. The
 * m_* pointers keep the built widgets for the public accessors, and showActiveProvider() keeps the
 * provider sections' active marks in line with the stored active provider.
 */
#include "settings/ui/SettingsView.h"

#include "ai/ui/ProviderSection.h"
#include "services/Preferences.h"
#include "services/ui/Caption.h"
#include "settings/ui/ShortcutRow.h"
#include "share/ui/ShareSection.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A toggle bound to a stored boolean: shows the stored value and stores each change.
QCheckBox *storedToggle(const QString &title, const Preferences::Key &key)
{
    auto *toggle = new QCheckBox(title);
    toggle->setChecked(Preferences::boolean(key));
    // `key` is captured by reference, so the key passed in must outlive the toggle; the toggle as
    // context ends the connection with it.
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [&key](bool on) { Preferences::set(key, on); });
    return toggle;
}

} // namespace

SettingsView::SettingsView(ShortcutSettings &shortcuts, HotKeys &hotKeys, ShareConfigChanges &shareConfig,
                           LoginItem loginItem, bool listDesktopCommands, QWidget *parent)
    : QScrollArea(parent)
    , m_loginItem(std::move(loginItem))
{
    // All sections sit in one inner widget, which becomes the scroll area's content at the end of
    // the constructor.
    auto *form = new QWidget;
    auto *sections = new QVBoxLayout(form);
    sections->addWidget(general());
    // `this->` is needed because the `shortcuts` parameter hides the member function of the same
    // name.
    sections->addWidget(this->shortcuts(shortcuts, hotKeys, listDesktopCommands));
    sections->addWidget(recording());

    m_share = new ShareSection(shareConfig);
    sections->addWidget(m_share);

    m_activeProvider = new ActiveProviderSection;
    // Picking a provider in the chooser re-marks which provider section is active.
    connect(m_activeProvider, &ActiveProviderSection::chosen, this, &SettingsView::showActiveProvider);
    sections->addWidget(m_activeProvider);
    for (Provider provider : Provider::all()) {
        auto *section = new ProviderSection(provider);
        // The first key saved while no provider is active makes its provider the active one.
        connect(section, &ProviderSection::keySaved, this, [this, provider] {
            // A stored active provider that is non-empty wins, so only the first key saved while
            // none is set changes anything.
            if (!Preferences::string(Preferences::Keys::activeProvider).value_or(QString()).isEmpty())
                return;
            Preferences::set(Preferences::Keys::activeProvider, provider.rawValue());
            // The chooser reloads the new value before the sections are re-marked.
            m_activeProvider->refresh();
            showActiveProvider();
        });
        m_providers << section;
        sections->addWidget(section);
    }
    // This runs after every provider section exists, so the first marking covers all of them.
    showActiveProvider();
    sections->addStretch(1);

    setWidget(form);
    // The form follows the view's size, so scrolling is only needed when the form is taller than
    // the view.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
}

QWidget *SettingsView::general()
{
    auto *section = new QGroupBox(QStringLiteral("Geral"));
    m_login = new QCheckBox(QStringLiteral("Iniciar com o sistema"));
    m_login->setChecked(m_loginItem.isEnabled());
    // `clicked` is used rather than `toggled`, so setChecked() on the failure path does not call
    // changeLoginItem again.
    connect(m_login, &QCheckBox::clicked, this, &SettingsView::changeLoginItem);
    m_loginErrorLine = Caption::label();
    // The error line stays hidden until a change fails.
    m_loginErrorLine->hide();

    auto *column = new QVBoxLayout(section);
    column->addWidget(m_login);
    column->addWidget(m_loginErrorLine);
    return section;
}

QWidget *SettingsView::shortcuts(ShortcutSettings &settings, HotKeys &hotKeys, bool listDesktopCommands)
{
    auto *section = new QGroupBox(QStringLiteral("Atalhos globais"));
    auto *column = new QVBoxLayout(section);
    if (listDesktopCommands) {
        QStringList lines {QStringLiteral("Neste ambiente os atalhos globais não estão disponíveis. Associe estes "
                                          "comandos nos atalhos de teclado do sistema:")};
        for (ShortcutAction action : allShortcutActions)
            lines << QStringLiteral("%1 — zivozodu %2").arg(Shortcuts::title(action), Shortcuts::commandOption(action));
        m_desktopCommands = Caption::label(lines.join(QLatin1Char('\n')));
        m_desktopCommands->setTextInteractionFlags(Qt::TextSelectableByMouse); // to copy a command
        column->addWidget(m_desktopCommands);
    }
    // One row per action, kept in m_rows in list order for shortcutRows() and shortcutRow().
    for (ShortcutAction action : allShortcutActions) {
        auto *row = new ShortcutRow(action, settings, hotKeys);
        m_rows << row;
        column->addWidget(row);
    }
    column->addWidget(
        Caption::label(QStringLiteral("Clique no atalho e pressione a nova combinação (precisa incluir ⌘, ⌃ ou ⌥).")));
    return section;
}

QWidget *SettingsView::recording()
{
    auto *section = new QGroupBox(QStringLiteral("Gravação de vídeo"));
    // Both toggles show the stored value and store each change themselves.
    m_recSystem = storedToggle(QStringLiteral("Gravar áudio do sistema"), Preferences::Keys::recSystem);
    m_recMic = storedToggle(QStringLiteral("Gravar microfone"), Preferences::Keys::recMic);
    auto *column = new QVBoxLayout(section);
    column->addWidget(m_recSystem);
    column->addWidget(m_recMic);
    column->addWidget(Caption::label(QStringLiteral("Grava a tela inteira onde está o mouse, em MP4. Com os dois "
                                                    "desligados, o vídeo fica sem áudio. Os vídeos vão para a "
                                                    "Biblioteca.")));
    return section;
}

ShortcutRow *SettingsView::shortcutRow(ShortcutAction action) const
{
    // A linear search over the rows; it returns null when no row matches.
    for (ShortcutRow *row : m_rows)
        if (row->action() == action)
            return row;
    return nullptr;
}

void SettingsView::changeLoginItem(bool enabled)
{
    // setEnabled returns a failure message, or nothing on success.
    const std::optional<QString> failure = m_loginItem.setEnabled(enabled);
    if (!failure) {
        // A success clears any earlier error, both the stored text and the red line.
        m_loginError.reset();
        m_loginErrorLine->hide();
        return;
    }
    // The toggle falls back to what the desktop will now do.
    m_login->setChecked(m_loginItem.isEnabled());
    // The failure text is placed into a fixed sentence that points the user to the autostart
    // folder.
    m_loginError = QStringLiteral("Não foi possível alterar: ") + *failure
                   + QStringLiteral(". Verifique a pasta ~/.config/autostart e tente de novo.");
    // No colour is passed, so the line uses the failure red.
    Caption::setColored(m_loginErrorLine, *m_loginError);
    m_loginErrorLine->show();
}

void SettingsView::showActiveProvider()
{
    // Each section is marked active exactly when its rawValue equals the stored value; every
    // section is re-marked on each call.
    const QString active = Preferences::string(Preferences::Keys::activeProvider).value_or(QString());
    for (ProviderSection *section : std::as_const(m_providers))
        section->setActive(section->provider().rawValue() == active);
}
