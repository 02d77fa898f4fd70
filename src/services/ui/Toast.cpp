/*
 * Shows one toast panel at a time and fades it in and out. show() first dismisses any panel still
 * held in m_current, builds and places a new one, fades it in, and starts a timer that fades it
 * out later. The fade-out only hides the panel, so m_current keeps pointing at it until the next
 * show() or hide(). hide() removes the panel at once, and the destructor deletes whatever is left.
 */
#include "services/ui/Toast.h"

#include "platform/WindowHints.h"
#include "services/ui/ToastPanel.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

namespace {

void dismiss(ToastPanel *panel)
{
    // A null pointer is ignored, so it is fine to call this when no toast is shown or the last one
    // is already deleted.
    if (!panel)
        return;
    panel->hide();
    panel->deleteLater();
}

void animateOpacity(ToastPanel *panel, qreal to, int duration, std::function<void()> finished = {})
{
    // The animation is a child of the panel, so it goes away with it; DeleteWhenStopped also frees
    // it when it ends.
    auto *animation = new QPropertyAnimation(panel, "windowOpacity", panel);
    animation->setDuration(duration);
    animation->setStartValue(panel->windowOpacity());
    animation->setEndValue(to);
    if (finished)
        QObject::connect(animation, &QPropertyAnimation::finished, panel, finished);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

Toast::Toast(QObject *parent)
    : QObject(parent)
{
}

Toast::~Toast()
{
    delete m_current.data(); // a top-level window: nothing else would end it
}

void Toast::show(const QString &text, const QString &symbol)
{
    dismiss(m_current);

    auto *panel = new ToastPanel(text, symbol);
    panel->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred on the available area; with x 0, width 1920 and a 300-wide panel, it lands at x
        // 810 and 24 pixels below the area's top.
        panel->move(area.x() + (area.width() - panel->width()) / 2, area.top() + topMargin);
    } else {
        panel->move(0, 0);
    }
    // It starts fully transparent so the fade-in runs from 0 to 1.
    panel->setWindowOpacity(0.0);
    panel->winId(); // the native window exists, so it can be marked before it is shown
    platform::showOnAllDesktops(panel->windowHandle());
    panel->show();
    m_current = panel;
    emit shown(text, symbol);

    animateOpacity(panel, 1.0, fadeInDuration);
    QPointer<ToastPanel> shown(panel);
    QPointer<Toast> self(this);
    // The panel is the timer's context, so a panel deleted by a newer toast or by hide() cancels
    // the pending fade-out.
    QTimer::singleShot(fadeOutDelay, Qt::PreciseTimer, panel, [self, shown] {
        // A newer toast or hide() has taken over: this one is already gone.
        if (!self || !shown || self->m_current != shown)
            return;
        // The fade-out only hides the panel; it is deleted later by dismiss() or the destructor.
        animateOpacity(shown, 0.0, fadeOutDuration, [shown] {
            if (shown)
                shown->hide();
        });
    });
}

void Toast::hide()
{
    dismiss(m_current);
    // Cleared now, because the QPointer would only become null once deleteLater() has run.
    m_current = nullptr;
}

QWidget *Toast::panel() const
{
    return m_current;
}
