// A desktop to capture: shows the desktop-like picture over the whole screen, below any
// window mapped later, until it is killed. Prints "ready" once the picture is on screen.
#include "DesktopPicture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

class PictureWindow : public QRasterWindow
{
public:
    explicit PictureWindow(QImage picture) : m_picture(std::move(picture)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).drawImage(0, 0, m_picture);
        if (!m_ready) {
            m_ready = true;
            QTimer::singleShot(300, [] {
                std::puts("ready");
                std::fflush(stdout);
            });
        }
    }

private:
    QImage m_picture;
    bool m_ready = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QSize size = QGuiApplication::primaryScreen()->size();
    PictureWindow window(desktopPicture(size));
    window.setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    window.setGeometry(QRect(QPoint(0, 0), size));
    window.show();
    return app.exec();
}
