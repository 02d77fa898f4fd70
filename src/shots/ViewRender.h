#pragma once

#include <QImage>
#include <QSize>

#include <optional>

class QWidget;

// A view drawn into an image as its window would show it: laid out at `size` points, given
// a moment for what it loads on the event loop, then painted at `scale` pixels per point.
// Null when the view cannot be painted.
std::optional<QImage> renderView(QWidget &view, QSize size, double scale);
