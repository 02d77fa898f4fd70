#include "app/StatusMenu.h"

#include "app/AppDelegate.h"
#include "platform/KeyCodes.h"
#include "recording/Recorder.h"
#include "services/Duration.h"
#include "services/ui/SymbolIcons.h"
#include "settings/Shortcut.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>

namespace {

// The menu's label for a shortcut: one-character keys become the item's key sequence
// (shown, not grabbed: the global hot keys do the work); "Space", "F5"… get none.
QKeySequence menuKeySequence(const Shortcut &shortcut)
{
    if (shortcut.key.size() != 1)
        return {};
    int combination = shortcut.key.toUpper().at(0).unicode();
    const Qt::KeyboardModifiers modifiers = KeyCodes::qtModifiers(quint32(shortcut.modifiers));
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(combination)));
}

// The red dot with the elapsed time beside it, as one tray image.
QIcon recordingIcon(const QString &title)
{
    const int height = 22;
    QFont font = QApplication::font();
    font.setPixelSize(13);
    const int textWidth = title.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(title) + 2;
    QPixmap pixmap(height + textWidth, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 59, 48)); // system red
    painter.drawEllipse(QRectF(3, 3, height - 6, height - 6));
    if (!title.isEmpty()) {
        painter.setFont(font);
        painter.setPen(QApplication::palette().color(QPalette::WindowText));
        painter.drawText(QRect(height, 0, textWidth, height), Qt::AlignVCenter | Qt::AlignLeft, title);
    }
    return QIcon(pixmap);
}

QIcon idleIcon()
{
    const QIcon symbol = Symbols::icon(QStringLiteral("viewfinder"));
    return symbol.isNull() ? QGuiApplication::windowIcon() : symbol;
}

} // namespace

StatusMenu::StatusMenu(AppDelegate &commands, Recorder &recorder, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
    , m_recorder(recorder)
{
}

void StatusMenu::setup()
{
    if (m_statusItem)
        return;
    auto *item = new QSystemTrayIcon(this);
    item->setIcon(idleIcon());
    item->setToolTip(QStringLiteral("Zivozodu"));
    m_statusItem = item;
    rebuild();
    // A left click opens the menu too, as trays on Linux do; the right one is the tray's own.
    connect(item, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && m_menu)
            m_menu->popup(QCursor::pos());
    });
    // Where no tray exists yet (started at login before the panel), the icon is embedded as
    // soon as one appears: the tray announces itself and Qt docks the icon then.
    item->show();
    connect(&m_recorder, &Recorder::stateChanged, this, &StatusMenu::recordingStateChanged);
}

void StatusMenu::rebuild()
{
    if (!m_statusItem)
        return;
    AppDelegate *commands = &m_commands;
    auto *menu = new QMenu;
    menu->addAction(QStringLiteral("Sobre o Zivozodu"), this, [commands] { commands->showAbout(); });
    menu->addSeparator();
    for (ShortcutAction action : allShortcutActions) {
        QString title = Shortcuts::title(action);
        if (action == ShortcutAction::record && m_recorder.isRecording())
            title = QStringLiteral("Parar gravação");
        if (action == ShortcutAction::history)
            title += QStringLiteral("…");
        QAction *entry = menu->addAction(title, this, [commands, action] { commands->runShortcutAction(action); });
        entry->setShortcut(menuKeySequence(Shortcuts::shortcut(action)));
        entry->setShortcutContext(Qt::WidgetShortcut); // a label only
        if (action == ShortcutAction::record)
            menu->addSeparator();
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Cancelar captura em andamento"), this, [commands] { commands->cancelCapture(); });
    QMenu *diagnostics = menu->addMenu(QStringLiteral("Diagnóstico"));
    diagnostics->addAction(QStringLiteral("Revelar log no gerenciador de arquivos"), this, [commands] { commands->revealLog(); });
    diagnostics->addAction(QStringLiteral("Copiar últimas 200 linhas do log"), this, [commands] { commands->copyLog(); });
    QAction *settings = menu->addAction(QStringLiteral("Ajustes…"), this, [commands] { commands->showSettings(); });
    settings->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Comma)));
    settings->setShortcutContext(Qt::WidgetShortcut);
    menu->addSeparator();
    QAction *quit = menu->addAction(QStringLiteral("Sair do Zivozodu"), qApp, &QCoreApplication::quit);
    quit->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Q)));
    quit->setShortcutContext(Qt::WidgetShortcut);

    QMenu *previous = m_menu;
    m_menu = menu;
    m_statusItem->setContextMenu(menu);
    // Later, not now: the rebuild may come from one of the old menu's own actions.
    if (previous)
        previous->deleteLater();
}

void StatusMenu::recordingStateChanged()
{
    rebuild();
    if (!m_statusItem)
        return;
    if (!m_recorder.isRecording()) {
        if (m_recTimer)
            m_recTimer->deleteLater();
        m_recTimer = nullptr;
        m_statusItem->setIcon(idleIcon());
        m_statusItem->setToolTip(QStringLiteral("Zivozodu"));
        m_statusTitle.clear();
        return;
    }
    m_statusItem->setIcon(recordingIcon(m_statusTitle));
    if (m_recTimer)
        m_recTimer->deleteLater();
    auto *timer = new QTimer(this);
    timer->setInterval(500);
    connect(timer, &QTimer::timeout, this, &StatusMenu::recordingTick);
    timer->start();
    m_recTimer = timer;
}

void StatusMenu::recordingTick()
{
    const std::optional<QDateTime> started = m_recorder.startDate();
    if (!started || !m_statusItem)
        return;
    m_statusTitle = QLatin1Char(' ') + formatDuration(double(started->msecsTo(QDateTime::currentDateTime())) / 1000.0);
    m_statusItem->setIcon(recordingIcon(m_statusTitle.trimmed()));
    m_statusItem->setToolTip(QStringLiteral("Zivozodu —") + m_statusTitle);
}
