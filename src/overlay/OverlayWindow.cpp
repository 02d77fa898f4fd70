/*
 * Gives one screen a frameless, always-on-top window whose single child is the content view,
 * resized with it. setView swaps that child and schedules the old one for deletion, while hideNow
 * releases the keyboard grab and hides. The static helpers find every such window by scanning the
 * application's top-level widgets. Because closing never deletes a window, those helpers still
 * find it after it has been hidden.
 */
#include "overlay/OverlayWindow.h"

#include "platform/WindowSystem.h"
#include "services/Trace.h"

#include <QApplication>
#include <QWindow>

namespace {

QList<OverlayWindow *> overlayWindows()
{
    // qobject_cast skips every top-level widget that is not an OverlayWindow, such as the
    // toolbar's menus or dialogs.
    QList<OverlayWindow *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<OverlayWindow *>(widget))
            windows.append(window);
    return windows;
}

} // namespace

OverlayWindow::OverlayWindow(const QRect &screenFrame)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | (platform::runningWindowSystem() == platform::WindowSystem::X11
                                  ? Qt::BypassWindowManagerHint
                                  : Qt::WindowFlags()))
{
    // On X11, bypassing the window manager keeps the window above panels and full-screen
    // windows and exactly on the screen's rectangle; the keyboard is then taken explicitly.
    // Under Wayland such a window would never be mapped: it is shown full screen instead.
    setObjectName(QStringLiteral("OverlayWindow")); // how code above this library recognises it
    // The content view paints the whole area, so Qt neither erases nor fills the background before
    // painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Closing only hides the window; the object survives, and overlayWindows keeps finding it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(false);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    // Mouse move events arrive even with no button held.
    setMouseTracking(true);
    setGeometry(screenFrame);
}

OverlayWindow::~OverlayWindow() = default;

void OverlayWindow::setView(QWidget *view)
{
    if (m_content == view)
        return;
    if (m_content) {
        QWidget *old = m_content;
        // Cleared before the old view is hidden, so that resizeEvent or any other code reached
        // meanwhile sees no content.
        m_content = nullptr;
        old->hide();
        old->deleteLater();
    }
    m_content = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
    }
}

void OverlayWindow::hideNow()
{
    if (QWindow *handle = windowHandle())
        handle->setKeyboardGrabEnabled(false);
    hide();
}

void OverlayWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The native window exists once the widget is shown; the name is copied to it so that code
    // working at that level recognises it too.
    if (QWindow *handle = windowHandle())
        handle->setObjectName(objectName());
}

void OverlayWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
}

bool OverlayWindow::anyVisible()
{
    for (OverlayWindow *window : overlayWindows())
        if (window->isVisible())
            return true;
    return false;
}

void OverlayWindow::closeAll()
{
    const QList<OverlayWindow *> windows = overlayWindows();
    // The count only feeds the trace line; all windows are hidden and detached, visible or not.
    const auto visible = std::count_if(windows.begin(), windows.end(), [](OverlayWindow *w) { return w->isVisible(); });
    if (visible > 0)
        TRACE(QStringLiteral("OverlayWindow.closeAll: %1 janela(s) visível(is)").arg(visible));
    for (OverlayWindow *window : windows) {
        window->hideNow();
        window->setView(nullptr);
    }
}
