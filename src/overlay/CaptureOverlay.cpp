/*
 * Runs one capture session on one screen. `present` first ends any earlier session. It builds the
 * window and the view, wires the view's finish and shortcut callbacks, shows and focuses the
 * window, and registers the global Escape key. It then subscribes to screen changes and starts an
 * activity monitor and a half-second watchdog. The watchdog ends the session after 10 idle seconds
 * with no selection, or 60 with one. `dismiss` releases all of these in one pass and leaves the
 * object able to present again. The clock can be replaced, so idle time can be driven without
 * waiting.
 */
#include "overlay/CaptureOverlay.h"

#include "overlay/ActivityMonitor.h"
#include "overlay/OverlayView.h"
#include "overlay/OverlayWindow.h"
#include "overlay/Selection.h"
#include "platform/WindowSystem.h"
#include "services/HotKeys.h"
#include "services/Trace.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace {

// The first grab is tried at once and each retry comes 50 ms later. With 20 attempts, the last one
// falls about 950 ms after the first.
constexpr int keyboardRetries = 20;
constexpr int keyboardRetryMs = 50;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool applicationActive()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

double monotonicSeconds()
{
    // The timer starts on the first call, so the values only count from then. Only differences
    // between them mean anything.
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

CaptureOverlay::CaptureOverlay(HotKeys &hotKeys, QObject *parent)
    : QObject(parent)
    , m_hotKeys(hotKeys)
    , m_clock(monotonicSeconds)
{
    m_lastActivity = m_clock();
}

CaptureOverlay::~CaptureOverlay()
{
    // Whatever ends the overlay's life also ends everything it took. Once dismissed it holds
    // nothing: the Escape key and the overlay windows may by now be a newer overlay's.
    if (m_presented)
        dismiss();
}

void CaptureOverlay::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // Restamping with the new clock keeps a gap between two clock origins from counting as idle
    // time.
    m_lastActivity = m_clock();
}

void CaptureOverlay::present(QScreen *screen, const QImage &image, std::optional<ShotAction> autoAction,
                             FinishCallback onFinish)
{
    const QRect frame = screen->geometry();
    TRACE(QStringLiteral("present: screen=%1 image=%2x%3 auto=%4 active=%5")
              .arg(rectText(QRectF(frame)))
              .arg(image.width())
              .arg(image.height())
              .arg(autoAction ? shotActionName(*autoAction) : QStringLiteral("nil"), boolText(applicationActive())));
    // This must come before `m_presented` is set, because `dismiss` clears that flag.
    dismiss(QStringLiteral("present"));
    m_presented = true;

    auto *window = new OverlayWindow(frame);
    // The view's rect is in window-local coordinates: the origin with the screen's size.
    auto *view = new OverlayView(QRectF(0, 0, frame.width(), frame.height()), image, autoAction);

    // The callbacks below can run after this object or this window is gone, so they hold guarded
    // pointers instead of `this`.
    const QPointer<CaptureOverlay> weakSelf(this);
    const QPointer<OverlayWindow> weakWindow(window);
    // The order matters. `dismiss` releases the Escape key, the watchdog and this overlay's
    // window. The guarded window is hidden even when it is no longer `m_window`, and `closeAll`
    // catches any other overlay window. The caller is told only when the view produced bytes, so a
    // cancel calls nothing.
    view->onFinish = [weakSelf, weakWindow, onFinish](ShotAction action, std::optional<QByteArray> bytes) {
        TRACE(QStringLiteral("onFinish: action=%1 data=%2B")
                  .arg(shotActionName(action))
                  .arg(bytes ? bytes->size() : 0));
        if (weakSelf)
            weakSelf->dismiss(QStringLiteral("onFinish"));
        if (weakWindow)
            weakWindow->hideNow();
        OverlayWindow::closeAll();
        if (bytes && onFinish)
            onFinish(action, *bytes);
    };

    // When the frozen screen is first up, for the trace and the capture benchmark: the
    // zero-time callback runs once the painted frame has been handed to the window system.
    QElapsedTimer presented;
    presented.start();
    // SingleShotConnection reacts only to the first painted frame. The zero-delay timer then waits
    // one pass of the event loop. The captured timer copy keeps the start taken just above.
    connect(view, &OverlayView::framePainted, this, [this, presented] {
        QTimer::singleShot(0, this, [presented] {
            TRACE(QStringLiteral("present: primeiro quadro na tela após %1ms").arg(presented.elapsed()));
        });
    }, Qt::SingleShotConnection);

    // A global shortcut pressed while the overlay holds the keyboard still runs its command
    // (a second capture command closes this overlay). Escape stays the overlay's own.
    view->onShortcutKey = [weakSelf](quint32 keyCode, quint32 modifiers) {
        if (!weakSelf)
            return false;
        const std::optional<quint32> id = weakSelf->m_hotKeys.idFor(keyCode, modifiers);
        // Unknown combinations and the Escape registration return false, so the view handles those
        // keys itself.
        if (!id || *id == escapeHotKeyId)
            return false;
        weakSelf->m_hotKeys.dispatch(*id);
        return true;
    };
    window->setView(view);
    // These are stored before the window is shown, because `takeKeyboard` reads `m_window`.
    m_window = window;
    m_view = view;

    if (platform::runningWindowSystem() == platform::WindowSystem::Wayland) {
        // The compositor places windows itself: the overlay asks to fill its output, and as
        // the focused window it has the keyboard without a grab.
        window->setScreen(screen);
        window->showFullScreen();
    } else {
        // Outside Wayland the window is shown plainly at the screen's frame, which `OverlayWindow`
        // was constructed with.
        window->show();
    }
    window->raise();
    window->activateWindow();
    view->setFocus(Qt::ActiveWindowFocusReason);
    TRACE(QStringLiteral("present: janela visível=%1 key=%2 appActive=%3 firstResponder=%4")
              .arg(boolText(window->isVisible()), boolText(window->isActiveWindow()), boolText(applicationActive()),
                   boolText(window->focusWidget() == view)));
    // The grab is tried only on X11; elsewhere the focus set above is relied on.
    if (platform::runningWindowSystem() == platform::WindowSystem::X11)
        takeKeyboard(keyboardRetries);

    // The Escape key is registered with no modifiers. If the view is already gone while this
    // object lives, Escape still ends the session.
    m_hotKeys.registerKey(escapeHotKeyId, escapeKeyCode, 0, [weakSelf] {
        const bool hasView = weakSelf && weakSelf->m_view;
        TRACE(QStringLiteral("hotkey Esc global: view=%1").arg(boolText(hasView)));
        if (hasView)
            weakSelf->m_view->handleEscape();
        else if (weakSelf)
            weakSelf->dismiss(QStringLiteral("esc-sem-view"));
    });

    observeScreens();
    // Idle time is restarted here, so the countdown measures from this present and not from
    // construction or an earlier session.
    m_lastActivity = m_clock();
    // The monitor's callback only restamps the last activity; the watchdog below compares against
    // that stamp.
    m_eventMonitor = new ActivityMonitor([weakSelf] {
        if (weakSelf)
            weakSelf->m_lastActivity = weakSelf->m_clock();
    }, this);
    m_watchdog = new QTimer(this);
    m_watchdog->setInterval(watchdogPeriodMs);
    connect(m_watchdog, &QTimer::timeout, this, &CaptureOverlay::watchdogTick);
    m_watchdog->start();
}

// Another client (a menu, a running shortcut) may hold the keyboard for a moment; without
// the grab Escape would not reach the overlay, so it is retried for about a second.
void CaptureOverlay::takeKeyboard(int attemptsLeft)
{
    if (!m_window)
        return;
    QWindow *handle = m_window->windowHandle();
    // A first-try success logs nothing. A later one logs its attempt number; for example,
    // attemptsLeft 18 gives 20 − 18 + 1 = 3.
    if (handle && handle->setKeyboardGrabEnabled(true)) {
        if (attemptsLeft < keyboardRetries)
            TRACE(QStringLiteral("present: teclado capturado após %1 tentativa(s)").arg(keyboardRetries - attemptsLeft + 1));
        return;
    }
    if (attemptsLeft == keyboardRetries)
        TRACE(QStringLiteral("present: teclado ocupado por outro cliente, tentando de novo"));
    // The call with one attempt left is the twentieth, so a failure here ends the retries.
    if (attemptsLeft <= 1) {
        TRACE(QStringLiteral("present: não foi possível capturar o teclado"));
        return;
    }
    if (!m_keyboardRetry) {
        m_keyboardRetry = new QTimer(this);
        m_keyboardRetry->setSingleShot(true);
    }
    // One timer is reused for every retry. Disconnecting drops the previous attempt's lambda, so
    // only one retry is ever pending.
    m_keyboardRetry->disconnect();
    connect(m_keyboardRetry, &QTimer::timeout, this, [this, attemptsLeft] { takeKeyboard(attemptsLeft - 1); });
    m_keyboardRetry->start(keyboardRetryMs);
}

void CaptureOverlay::observeScreens()
{
    // The window was sized from the screen geometry read in `present`, so any added, removed,
    // primary or resized screen ends the session.
    const auto changed = [this] { dismiss(QStringLiteral("screenParametersChanged")); };
    auto *app = qGuiApp;
    m_observers.append(connect(app, &QGuiApplication::screenAdded, this, changed));
    m_observers.append(connect(app, &QGuiApplication::screenRemoved, this, changed));
    m_observers.append(connect(app, &QGuiApplication::primaryScreenChanged, this, changed));
    // Only screens that exist now are watched for geometry changes. A screen added later triggers
    // `screenAdded`, which already dismisses.
    for (QScreen *screen : QGuiApplication::screens())
        m_observers.append(connect(screen, &QScreen::geometryChanged, this, changed));
}

void CaptureOverlay::watchdogTick()
{
    // The view can disappear while this object still lives. The tick then closes any overlay
    // windows and stops itself.
    if (!m_view) {
        OverlayWindow::closeAll();
        if (m_watchdog)
            m_watchdog->stop();
        return;
    }
    const double since = m_clock() - m_lastActivity;
    int limit;
    if (!m_view->selection()) {
        limit = idleLimitWithoutSelection;
        // The countdown is the whole seconds left, rounded up and floored at 0. Example: limit 10
        // and since 3.2 show 7; since 12 shows 0.
        m_view->setIdleCountdown(std::max(0, int(std::ceil(limit - since)))); // redraws when it changes
    } else {
        limit = idleLimitWithSelection;
        m_view->setIdleCountdown(std::nullopt);
    }
    // The comparison is strict. At exactly the limit the overlay stays, and the next tick, half a
    // second later, ends it.
    if (since > limit)
        dismiss(QStringLiteral("inatividade-%1s").arg(limit));
}

void CaptureOverlay::dismiss(const QString &reason)
{
    // The trace line is written only when something is showing, so the many idle `dismiss` calls
    // stay quiet.
    const bool anyVisible = OverlayWindow::anyVisible();
    if (m_window || anyVisible)
        TRACE(QStringLiteral("dismiss(%1): window=%2 anyVisible=%3").arg(reason, boolText(m_window), boolText(anyVisible)));

    // The Escape key is unregistered on every call. This is why, once dismissed, this object must
    // not keep claiming it for a later session.
    m_hotKeys.unregisterKey(escapeHotKeyId);
    for (const QMetaObject::Connection &observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
    if (m_watchdog) {
        m_watchdog->stop();
        m_watchdog->deleteLater();
        m_watchdog = nullptr;
    }
    if (m_keyboardRetry) {
        m_keyboardRetry->stop();
        m_keyboardRetry->deleteLater();
        m_keyboardRetry = nullptr;
    }
    if (m_eventMonitor) {
        // Timers are deleted later, but the monitor is deleted at once so that no further events
        // reach its callback.
        delete m_eventMonitor; // removes the application event filter at once
        m_eventMonitor = nullptr;
    }
    if (m_window) {
        // `m_window` is cleared before the window is hidden, so a `dismiss` reached while hiding
        // finds no window to tear down again.
        OverlayWindow *window = m_window;
        m_window = nullptr;
        window->hideNow();
        window->setView(nullptr);
        // The view is detached, then the window is deleted later. This keeps a window whose event
        // is still being handled, for example the finish callback, from being destroyed under it.
        window->deleteLater();
    }
    // This also closes overlay windows this object does not hold.
    OverlayWindow::closeAll();
    m_view = nullptr;
    m_presented = false;
}
