#pragma once

#include <QFuture>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// The displays of the window system and still images of them. Every function here may run
// on any thread; each keeps an X connection of its own (not Qt's), used one call at a time,
// so listing the displays never waits for a grab in progress.
namespace platform {

// What the user is told when the screen cannot be read: the grab failed, or the desktop
// refused its screenshot or screen cast.
inline QString screenUnreadableMessage()
{
    return QStringLiteral("Não foi possível ler a tela — verifique a sessão gráfica e tente de novo");
}

struct DisplayInfo {
    quint32 id = 0;    // stable while the display is connected: its first RandR output
    QString name;      // e.g. "DP-1"; the name Qt gives the matching screen
    QRect geometry;    // in native pixels of the root window
    bool primary = false;
    bool operator==(const DisplayInfo &) const = default;
};

// The active displays in the server's order; empty when there is no X11 display.
QList<DisplayInfo> listDisplays();

// The display `id`'s top-left `size` pixels of the root window as the screen shows them,
// without the pointer; absent when the display is gone or the grab fails. Uses shared
// memory when the server offers it: the image then lives in a shared segment, which is kept
// for the next grab once the image's last copy is gone.
std::optional<QImage> grabDisplay(quint32 id, QSize size);

// Gives up the segment kept for the next grab (a screen's worth of memory); the next grab
// makes a fresh one.
void releaseIdleGrabBuffers();

// Under Wayland: the whole desktop as the compositor shows it, from the desktop portal's
// Screenshot interface without its dialog (the desktop may ask for permission the first
// time). The portal's file is read and removed. GUI thread; the future finishes there, with
// none when the portal is missing or refuses, or its file cannot be read.
QFuture<std::optional<QImage>> portalScreenshot();

} // namespace platform
