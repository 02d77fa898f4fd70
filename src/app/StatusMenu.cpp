// The tray icon with the command menu, and the recording indicator.
#include "app/AppDelegate.h"

#include "app/Capture.h"
#include "recording/Recorder.h"
#include "recording/VideoFiles.h"
#include "platform/KeyCodes.h"
#include "services/SymbolIcons.h"
#include "services/Toast.h"
#include "settings/Shortcut.h"

#include <QAction>
#include <QApplication>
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

void AppDelegate::setupMenu()
{
    auto *item = new QSystemTrayIcon(this);
    item->setIcon(idleIcon());
    item->setToolTip(QStringLiteral("Zivozodu"));
    statusItem = item;
    rebuildMenu();
    item->show();
}

void AppDelegate::rebuildMenu()
{
    if (!statusItem)
        return;
    auto *menu = new QMenu;
    menu->addAction(QStringLiteral("Sobre o Zivozodu"), this, &AppDelegate::showAbout);
    menu->addSeparator();
    for (ShortcutAction action : allShortcutActions) {
        QString title = Shortcuts::title(action);
        if (action == ShortcutAction::record && Recorder::shared().isRecording())
            title = QStringLiteral("Parar gravação");
        if (action == ShortcutAction::history)
            title += QStringLiteral("…");
        QAction *entry = menu->addAction(title, this, [this, action] { runShortcutAction(action); });
        entry->setShortcut(menuKeySequence(Shortcuts::shortcut(action)));
        entry->setShortcutContext(Qt::WidgetShortcut); // a label only
        if (action == ShortcutAction::record)
            menu->addSeparator();
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Cancelar captura em andamento"), this, &AppDelegate::cancelCapture);
    QMenu *diagnostics = menu->addMenu(QStringLiteral("Diagnóstico"));
    diagnostics->addAction(QStringLiteral("Revelar log no Finder"), this, &AppDelegate::revealLog);
    diagnostics->addAction(QStringLiteral("Copiar últimas 200 linhas do log"), this, &AppDelegate::copyLog);
    QAction *settings = menu->addAction(QStringLiteral("Ajustes…"), this, &AppDelegate::showSettings);
    settings->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Comma)));
    settings->setShortcutContext(Qt::WidgetShortcut);
    settings->setEnabled(false); // the settings window is not part of this build yet
    menu->addSeparator();
    QAction *quit = menu->addAction(QStringLiteral("Sair do Zivozodu"), qApp, &QCoreApplication::quit);
    quit->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Q)));
    quit->setShortcutContext(Qt::WidgetShortcut);

    QMenu *previous = m_menu;
    m_menu = menu;
    statusItem->setContextMenu(menu);
    delete previous;
}

void AppDelegate::recordingStateChanged()
{
    rebuildMenu();
    if (!statusItem)
        return;
    if (!Recorder::shared().isRecording()) {
        if (recTimer)
            recTimer->deleteLater();
        recTimer = nullptr;
        statusItem->setIcon(idleIcon());
        statusItem->setToolTip(QStringLiteral("Zivozodu"));
        m_statusTitle.clear();
        return;
    }
    statusItem->setIcon(recordingIcon(m_statusTitle));
    if (recTimer)
        recTimer->deleteLater();
    auto *timer = new QTimer(this);
    timer->setInterval(500);
    connect(timer, &QTimer::timeout, this, &AppDelegate::recordingTick);
    timer->start();
    recTimer = timer;
}

void AppDelegate::recordingTick()
{
    const std::optional<QDateTime> started = Recorder::shared().startDate();
    if (!started || !statusItem)
        return;
    m_statusTitle = QLatin1Char(' ') + formatDuration(double(started->msecsTo(QDateTime::currentDateTime())) / 1000.0);
    statusItem->setIcon(recordingIcon(m_statusTitle.trimmed()));
    statusItem->setToolTip(QStringLiteral("Zivozodu —") + m_statusTitle);
}

void AppDelegate::toggleRecording()
{
    toggleRecordingTask();
}

QCoro::Task<> AppDelegate::toggleRecordingTask()
{
    Recorder &recorder = Recorder::shared();
    if (recorder.isRecording()) {
        recorder.stop();
        co_return;
    }
    Toast::hide(); // not part of the recording
    RecordingTarget target;
    if (const std::optional<Capture::Screen> screen = Capture::screenUnderMouse()) {
        target.displayId = screen->displayId;
        target.pixelRect = QRect((QPointF(screen->frame.topLeft()) * screen->scale).toPoint(), screen->pixelSize());
    }
    QPointer<AppDelegate> self(this);
    const std::optional<RecorderFailure> failure = co_await recorder.start(target);
    if (!self)
        co_return;
    if (failure)
        Toast::show(failure->description(), QStringLiteral("exclamationmark.triangle.fill"));
    else
        Toast::show(QStringLiteral("Gravando… use o atalho ou o menu para parar"), QStringLiteral("record.circle"));
}
