#pragma once

#include <QString>

// The program's event sounds: "Tink" confirms a copy or save, "Pop" a finished recognition,
// description or share, "Glass" a filed recording. They come from the freedesktop sound
// theme; without a sound server they are silent.
namespace Sounds {

// Starts the named sound and returns at once; an unknown name plays nothing.
void play(const QString &name);

// The sound-theme event that stands for `name`, or empty for an unknown name.
QString eventId(const QString &name);

} // namespace Sounds
