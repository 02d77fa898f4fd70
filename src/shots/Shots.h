#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>

class OverlayView;

// The demo pictures: the made-up desktop, the capture overlay over it, the library window
// over a sample library and the settings window, rendered by the program's own views into
// PNG files. Runs in a process of its own (`zivozodu --render-shots <folder>`), on an
// offscreen display, with its settings, library and keyring walled off from the user's.
namespace Shots {

// Writes "desktop.png", "overlay.png", "biblioteca.png" and "ajustes.png" into `folder` at
// `scale` pixels per point. Failures leave files out; nothing is reported.
void render(const QString &folder, double scale);

// The overlay over `desktop` in its preview state: a selection with three annotations, the
// arrow tool and the orange colour chosen, the toolbar shown.
std::unique_ptr<OverlayView> previewOverlay(const QImage &desktop);

inline constexpr QRectF previewSelection {300, 190, 840, 470};

} // namespace Shots
