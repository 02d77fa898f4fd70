#pragma once

#include <QPointer>
#include <QWidget>

// The borderless top-level window of a capture overlay: covers one screen, stays above
// every other window (panels and full-screen windows included) and takes the keyboard.
// Its only child is the content view.
class OverlayWindow : public QWidget
{
    Q_OBJECT

public:
    explicit OverlayWindow(const QRect &screenFrame);
    ~OverlayWindow() override;

    QWidget *view() const { return m_content; }
    // Installs the view filling the window; none detaches the current view, which is then
    // deleted once control is back in the event loop (it may be running an event handler).
    void setView(QWidget *view);

    // Releases the keyboard grab and hides the window at once.
    void hideNow();

    // Whether any overlay window of the application is visible.
    static bool anyVisible();
    // Hides every overlay window of the application and detaches its content.
    static void closeAll();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_content;
};
