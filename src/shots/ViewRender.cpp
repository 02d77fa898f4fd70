#include "shots/ViewRender.h"

#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <QWidget>

std::optional<QImage> renderView(QWidget &view, QSize size, double scale)
{
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(size);
    view.show();
    // Layout and loading that the views finish on the event loop (thumbnails, key fields).
    for (int round = 0; round < 6; ++round) {
        QEventLoop settle;
        QTimer::singleShot(100, &settle, &QEventLoop::quit);
        settle.exec();
    }
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.setDevicePixelRatio(scale);
    image.fill(view.palette().color(QPalette::Window));
    view.render(&image);
    view.hide();
    return image;
}
