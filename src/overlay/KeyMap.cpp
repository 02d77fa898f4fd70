/*
 * Maps one overlay key press to a command. The fixed key codes are checked first, then Command
 * shortcuts by their character.
 */
#include "overlay/KeyMap.h"

KeyCommand keyCommand(std::optional<int> keyCode, bool commandHeld, const QString &characters, bool hasSelection)
{
    using namespace OverlayKeys;
    // A missing key code becomes −1, which matches no case, so only the Command shortcuts can
    // apply.
    switch (keyCode.value_or(-1)) {
    case returnKey:
    case keypadEnter:
        // Return or Enter without a selection does nothing.
        return hasSelection ? KeyCommand::finishCopy : KeyCommand::none;
    case escape: return KeyCommand::escape;
    case left: return KeyCommand::nudgeLeft;
    case right: return KeyCommand::nudgeRight;
    case down: return KeyCommand::nudgeDown;
    case up: return KeyCommand::nudgeUp;
    default: break;
    }
    if (!commandHeld)
        return KeyCommand::none;
    // Undo needs no selection; copy and save need one.
    if (characters == QLatin1String("z"))
        return KeyCommand::undo;
    if (characters == QLatin1String("c") && hasSelection)
        return KeyCommand::finishCopy;
    if (characters == QLatin1String("s") && hasSelection)
        return KeyCommand::finishSave;
    return KeyCommand::none;
}
