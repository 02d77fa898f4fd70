#pragma once

#include <QString>

#include <optional>

// What a key press on the overlay does. Key codes are the stored key positions (US ANSI
// virtual key codes); the Command key of the stored form is Control or Super here.
enum class KeyCommand { none, finishCopy, finishSave, escape, nudgeLeft, nudgeRight, nudgeDown, nudgeUp, undo };

namespace OverlayKeys {
inline constexpr int returnKey = 36;
inline constexpr int keypadEnter = 76;
inline constexpr int escape = 53;
inline constexpr int left = 123;
inline constexpr int right = 124;
inline constexpr int down = 125;
inline constexpr int up = 126;
} // namespace OverlayKeys

// `characters` is the key's text ignoring modifiers, lower case ("z", "c", "s").
KeyCommand keyCommand(std::optional<int> keyCode, bool commandHeld, const QString &characters, bool hasSelection);
