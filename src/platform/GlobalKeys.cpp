/*
 * Picks the global-shortcut backend: portal under Wayland, X11 key grabs in every other session.
 */
#include "platform/GlobalKeys.h"

#include "platform/WindowSystem.h"

namespace platform {

std::unique_ptr<GlobalKeys> createGlobalKeys(KeyDescriber describe)
{
    if (runningWindowSystem() == WindowSystem::Wayland)
        return createPortalGlobalKeys(std::move(describe));
    return createX11GlobalKeys();
}

} // namespace platform
