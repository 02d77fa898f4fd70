#pragma once

#include "overlay/OverlayView.h"
#include "overlay/OverlayWindow.h"
#include "overlay/ShotAction.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class ActivityMonitor;
class HotKeys;
class QScreen;
class QTimer;

// One capture on one screen: shows the frozen image full-screen with the editor on it, and
// wires itself to the global Escape key (registered with the program's hot keys), the screen
// configuration, user activity and an inactivity watchdog. Every ending releases all of them. It calls back only when the
// editor produced an image.
class CaptureOverlay : public QObject
{
    Q_OBJECT

public:
    using FinishCallback = std::function<void(ShotAction, const QByteArray &)>;
    // Monotonic seconds; tests drive it instead of waiting.
    using Clock = std::function<double()>;

    static constexpr quint32 escapeHotKeyId = 99;
    static constexpr quint32 escapeKeyCode = 53;
    static constexpr int watchdogPeriodMs = 500;
    static constexpr int idleLimitWithoutSelection = 10;
    static constexpr int idleLimitWithSelection = 60;

    explicit CaptureOverlay(HotKeys &hotKeys, QObject *parent = nullptr);
    ~CaptureOverlay() override;

    void present(QScreen *screen, const QImage &image, std::optional<ShotAction> autoAction, FinishCallback onFinish);
    // Tears everything down; safe to call any number of times, also before `present`.
    void dismiss(const QString &reason = QStringLiteral("unspecified"));

    OverlayWindow *window() const { return m_window; }
    OverlayView *view() const { return m_view; }
    double lastActivity() const { return m_lastActivity; }
    bool hasWatchdog() const { return m_watchdog != nullptr; }
    bool hasEventMonitor() const { return m_eventMonitor != nullptr; }
    qsizetype observerCount() const { return m_observers.size(); }

    void setClock(Clock clock);
    // One watchdog tick (the timer calls it every half second).
    void watchdogTick();

private:
    void takeKeyboard(int attemptsLeft);
    void observeScreens();

    HotKeys &m_hotKeys;
    QPointer<OverlayWindow> m_window;
    QPointer<OverlayView> m_view;
    QList<QMetaObject::Connection> m_observers;
    ActivityMonitor *m_eventMonitor = nullptr;
    QTimer *m_watchdog = nullptr;
    QTimer *m_keyboardRetry = nullptr;
    Clock m_clock;
    double m_lastActivity = 0;
    bool m_presented = false; // between `present` and `dismiss`
};
