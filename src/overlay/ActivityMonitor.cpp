/*
 * Reports user input from the whole application through a callback. The constructor installs the
 * monitor as an event filter on the application object and the destructor removes it. Every event
 * goes through `isActivity`, and a match calls the callback. `eventFilter` returns the base
 * class's answer, so the event is still delivered.
 */
#include "overlay/ActivityMonitor.h"

#include <QCoreApplication>
#include <QMouseEvent>

ActivityMonitor::ActivityMonitor(std::function<void()> onActivity, QObject *parent)
    : QObject(parent)
    , m_onActivity(std::move(onActivity))
{
    QCoreApplication::instance()->installEventFilter(this);
}

ActivityMonitor::~ActivityMonitor()
{
    // The application object may already be gone when the monitor is destroyed, so it is checked
    // first.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool ActivityMonitor::isActivity(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto button = static_cast<const QMouseEvent *>(event)->button();
        // Middle and extra buttons are not counted as activity.
        return button == Qt::LeftButton || button == Qt::RightButton;
    }
    case QEvent::MouseMove: {
        const auto buttons = static_cast<const QMouseEvent *>(event)->buttons();
        // `buttons()` is the whole set held at once and is compared exactly. A move with left and
        // right held together does not count.
        return buttons == Qt::NoButton || buttons == Qt::LeftButton;
    }
    case QEvent::KeyPress:
        return true;
    default:
        return false;
    }
}

bool ActivityMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (isActivity(event) && m_onActivity)
        m_onActivity();
    return QObject::eventFilter(watched, event);
}
