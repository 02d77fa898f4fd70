#pragma once

#include <Qt>

#include <optional>

// Shortcuts are stored as hardware-position key codes of the US ANSI layout (the classic
// Carbon virtual key codes) with a Carbon-style modifier mask, so stored settings mean the
// same on every desktop. This table translates them to Qt keys and X keysyms.
namespace KeyCodes {

// Carbon modifier mask bits.
inline constexpr quint32 cmdKey = 0x100;     // Super
inline constexpr quint32 shiftKey = 0x200;
inline constexpr quint32 optionKey = 0x800;  // Alt
inline constexpr quint32 controlKey = 0x1000;

inline constexpr int escapeKeyCode = 53;

struct KeyEntry {
    int keyCode;   // stored key code
    int qtKey;     // Qt::Key
    quint32 keysym; // X11 keysym (unshifted)
};

std::optional<KeyEntry> forKeyCode(int keyCode);
std::optional<KeyEntry> forQtKey(int qtKey);
std::optional<KeyEntry> forKeysym(quint32 keysym);

// Command stands for Super (Qt's Meta on X11), option for Alt.
quint32 carbonModifiers(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers qtModifiers(quint32 carbonModifiers);

} // namespace KeyCodes
