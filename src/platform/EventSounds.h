#pragma once

#include <QString>

namespace platform {

// Plays the event sound `eventId` of the freedesktop sound theme ("complete", "message"...)
// through the desktop's sound server. Returns 0 once the server has the sound, otherwise the
// sound library's (negative) error code, e.g. when there is no sound server. Blocks while it
// talks to the server: call it off the GUI thread. Calls are serialised.
int playEventSound(const QString &eventId);

} // namespace platform
