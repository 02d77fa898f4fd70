#pragma once

#include <QString>
#include <QThreadPool>

// The program's event sounds: "Tink" confirms a copy or save, "Pop" a finished recognition,
// description or share, "Glass" a filed recording. They come from the freedesktop sound
// theme; without a sound server they are silent. One per program, made by the composition
// root; its destruction waits for a sound being started.
class Sounds
{
public:
    Sounds();
    ~Sounds();

    // Starts the named sound and returns at once; an unknown name plays nothing.
    void play(const QString &name);

    // The sound-theme event that stands for `name`, or empty for an unknown name.
    static QString eventId(const QString &name);

private:
    // One thread, kept alive: talking to the sound server (or finding there is none) never
    // happens on the GUI thread, and sounds start in the order they were asked for.
    QThreadPool m_thread;
};
