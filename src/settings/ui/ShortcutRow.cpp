#include "settings/ui/ShortcutRow.h"

#include "services/ui/SymbolIcons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

ShortcutRow::ShortcutRow(ShortcutAction action, ShortcutSettings &settings, HotKeys &hotKeys, QWidget *parent)
    : QWidget(parent)
    , m_action(action)
    , m_settings(settings)
    , m_hotKeys(hotKeys)
    , m_shortcut(Shortcuts::shortcut(action))
    , m_combination(new QPushButton)
    , m_restore(new QToolButton)
{
    m_combination->setMinimumWidth(140);
    m_combination->setAccessibleDescription(Shortcuts::title(action));
    connect(m_combination, &QPushButton::clicked, this, [this] {
        if (isRecording())
            stop();
        else
            start();
    });

    m_restore->setIcon(Symbols::icon(QStringLiteral("arrow.counterclockwise")));
    if (m_restore->icon().isNull())
        m_restore->setText(QStringLiteral("↺"));
    m_restore->setToolTip(QStringLiteral("Restaurar padrão"));
    m_restore->setAccessibleName(QStringLiteral("Restaurar padrão"));
    m_restore->setAutoRaise(true);
    connect(m_restore, &QToolButton::clicked, this, &ShortcutRow::restore);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(Shortcuts::title(action)), 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_combination, 0, Qt::AlignVCenter);
    row->addWidget(m_restore, 0, Qt::AlignVCenter);
    showShortcut();
}

ShortcutRow::~ShortcutRow()
{
    stop();
}

void ShortcutRow::start()
{
    if (isRecording())
        return;
    m_recording = std::make_unique<HotKeys::Suspension>(m_hotKeys);
    qApp->installEventFilter(this);
    showShortcut();
}

void ShortcutRow::stop()
{
    if (!isRecording())
        return;
    qApp->removeEventFilter(this);
    m_recording.reset(); // the hot keys are taken again
    showShortcut();
}

bool ShortcutRow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so that no menu or window shortcut acts on it; the press follows.
        event->accept();
        return true;
    case QEvent::KeyPress:
        // A press reaches the window first and then its focused widget: handled once, at the
        // first of them, and consumed there.
        handle(static_cast<const QKeyEvent &>(*event));
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ShortcutRow::handle(const QKeyEvent &event)
{
    if (event.key() == Qt::Key_Escape) {
        stop();
        return;
    }
    const std::optional<Shortcut> combination = Shortcuts::combination(event);
    if (!combination)
        return; // no Ctrl, Alt or Super: keep waiting
    // Recording ends first, so the new combination is registered with the others in place
    // and a conflict is reported like any other.
    stop();
    m_shortcut = *combination;
    showShortcut();
    m_settings.setShortcut(m_action, *combination);
}

void ShortcutRow::restore()
{
    m_settings.reset(m_action);
    m_shortcut = Shortcuts::shortcut(m_action);
    showShortcut();
}

void ShortcutRow::hideEvent(QHideEvent *event)
{
    stop();
    QWidget::hideEvent(event);
}

void ShortcutRow::showShortcut()
{
    m_combination->setText(isRecording() ? QStringLiteral("Pressione as teclas… (Esc cancela)") : m_shortcut.display());
}
