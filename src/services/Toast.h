#pragma once

#include <QString>

class QWidget;

// The short confirmation or error shown at the top centre of the primary screen for about
// two and a half seconds, with a symbol. One toast at a time: a new one replaces the current
// one at once. GUI thread only.
namespace Toast {

// Timings, in milliseconds.
inline constexpr int fadeInDuration = 150;
inline constexpr int fadeOutDelay = 2200; // from show to the start of the fade-out
inline constexpr int fadeOutDuration = 300;
inline constexpr int topMargin = 24;      // below the top of the screen's available area

// Shows `text` with the icon of `symbol` (a system symbol name, see Symbols::iconName; an
// unknown name leaves the icon area empty). Returns at once.
void show(const QString &text, const QString &symbol);

// Removes the current toast at once, without fading, so that it stays out of a screen grab.
void hide();

// The panel of the toast shown or last shown, until hide(); for inspection.
QWidget *panel();

} // namespace Toast
