#include "platform/EventSounds.h"

#include <canberra.h>

#include <mutex>

namespace platform {
namespace {

std::mutex contextMutex;
ca_context *context = nullptr; // kept for the process's life: it holds the server connection

} // namespace

int playEventSound(const QString &eventId)
{
    std::lock_guard lock(contextMutex);
    if (!context) {
        if (const int result = ca_context_create(&context); result != CA_SUCCESS) {
            context = nullptr;
            return result;
        }
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Zivozodu", CA_PROP_APPLICATION_ID,
                                "com.ridoziz.zivozodu", nullptr);
    }
    const QByteArray id = eventId.toUtf8();
    const int result = ca_context_play(context, 0, CA_PROP_EVENT_ID, id.constData(),
                                       CA_PROP_CANBERRA_XDG_THEME_NAME, "freedesktop", nullptr);
    if (result == CA_ERROR_DISCONNECTED || result == CA_ERROR_STATE) {
        // The server went away (or never was): start afresh with the next sound.
        ca_context_destroy(context);
        context = nullptr;
    }
    return result;
}

} // namespace platform
