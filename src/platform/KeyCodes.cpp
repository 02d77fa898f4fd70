/*
 * Translates between stored key codes, Qt keys and X keysyms through one fixed table, and between
 * Qt modifier flags and the Carbon-style mask. Each lookup walks the same table in order and
 * returns the first entry whose chosen field matches, so the three directions cannot disagree. The
 * modifier conversions map four flags one to one and drop anything else.
 */
#include "platform/KeyCodes.h"

#include <array>

namespace KeyCodes {

namespace {

// Seventy entries: 26 letters, 10 digits, 11 punctuation keys, 10 editing and arrow keys, F1 to
// F12 and keypad Enter. Codes not listed, such as 10, have no entry, so every lookup of them
// yields none.
constexpr std::array<KeyEntry, 70> kTable = {{
    {0, Qt::Key_A, 0x61},  {1, Qt::Key_S, 0x73},  {2, Qt::Key_D, 0x64},  {3, Qt::Key_F, 0x66},
    {4, Qt::Key_H, 0x68},  {5, Qt::Key_G, 0x67},  {6, Qt::Key_Z, 0x7a},  {7, Qt::Key_X, 0x78},
    {8, Qt::Key_C, 0x63},  {9, Qt::Key_V, 0x76},  {11, Qt::Key_B, 0x62}, {12, Qt::Key_Q, 0x71},
    {13, Qt::Key_W, 0x77}, {14, Qt::Key_E, 0x65}, {15, Qt::Key_R, 0x72}, {16, Qt::Key_Y, 0x79},
    {17, Qt::Key_T, 0x74}, {31, Qt::Key_O, 0x6f}, {32, Qt::Key_U, 0x75}, {34, Qt::Key_I, 0x69},
    {35, Qt::Key_P, 0x70}, {37, Qt::Key_L, 0x6c}, {38, Qt::Key_J, 0x6a}, {40, Qt::Key_K, 0x6b},
    {45, Qt::Key_N, 0x6e}, {46, Qt::Key_M, 0x6d},
    {18, Qt::Key_1, 0x31}, {19, Qt::Key_2, 0x32}, {20, Qt::Key_3, 0x33}, {21, Qt::Key_4, 0x34},
    {23, Qt::Key_5, 0x35}, {22, Qt::Key_6, 0x36}, {26, Qt::Key_7, 0x37}, {28, Qt::Key_8, 0x38},
    {25, Qt::Key_9, 0x39}, {29, Qt::Key_0, 0x30},
    {24, Qt::Key_Equal, 0x3d},        {27, Qt::Key_Minus, 0x2d},      {30, Qt::Key_BracketRight, 0x5d},
    {33, Qt::Key_BracketLeft, 0x5b},  {39, Qt::Key_Apostrophe, 0x27}, {41, Qt::Key_Semicolon, 0x3b},
    {42, Qt::Key_Backslash, 0x5c},    {43, Qt::Key_Comma, 0x2c},      {44, Qt::Key_Slash, 0x2f},
    {47, Qt::Key_Period, 0x2e},       {50, Qt::Key_QuoteLeft, 0x60},
    {36, Qt::Key_Return, 0xff0d},     {48, Qt::Key_Tab, 0xff09},      {49, Qt::Key_Space, 0x20},
    {51, Qt::Key_Backspace, 0xff08},  {53, Qt::Key_Escape, 0xff1b},   {117, Qt::Key_Delete, 0xffff},
    {123, Qt::Key_Left, 0xff51},      {124, Qt::Key_Right, 0xff53},   {125, Qt::Key_Down, 0xff54},
    {126, Qt::Key_Up, 0xff52},
    {122, Qt::Key_F1, 0xffbe},  {120, Qt::Key_F2, 0xffbf},  {99, Qt::Key_F3, 0xffc0},
    {118, Qt::Key_F4, 0xffc1},  {96, Qt::Key_F5, 0xffc2},   {97, Qt::Key_F6, 0xffc3},
    {98, Qt::Key_F7, 0xffc4},   {100, Qt::Key_F8, 0xffc5},  {101, Qt::Key_F9, 0xffc6},
    {109, Qt::Key_F10, 0xffc7}, {103, Qt::Key_F11, 0xffc8}, {111, Qt::Key_F12, 0xffc9},
    {76, Qt::Key_Enter, 0xff8d}, // keypad Enter
}};

// Linear scan with no index: the first match wins, so if two entries ever shared a field, the
// earlier one would always be returned.
template<typename Match>
std::optional<KeyEntry> find(Match match)
{
    for (const KeyEntry &entry : kTable)
        if (match(entry))
            return entry;
    return std::nullopt;
}

} // namespace

std::optional<KeyEntry> forKeyCode(int keyCode)
{
    return find([&](const KeyEntry &entry) { return entry.keyCode == keyCode; });
}

std::optional<KeyEntry> forQtKey(int qtKey)
{
    return find([&](const KeyEntry &entry) { return entry.qtKey == qtKey; });
}

// Only 0x41..0x5a is folded: 0x41 becomes 0x61 and finds the Qt::Key_A entry. Other keysyms are
// looked up as they come.
std::optional<KeyEntry> forKeysym(quint32 keysym)
{
    // Letters arrive as upper-case keysyms when Shift or Caps Lock is held.
    if (keysym >= 0x41 && keysym <= 0x5a)
        keysym += 0x20;
    return find([&](const KeyEntry &entry) { return entry.keysym == keysym; });
}

// Ctrl+Shift gives 0x1000 | 0x200 = 0x1200. Other Qt flags, such as the keypad flag, are dropped.
quint32 carbonModifiers(Qt::KeyboardModifiers modifiers)
{
    quint32 mask = 0;
    if (modifiers & Qt::MetaModifier)
        mask |= cmdKey;
    if (modifiers & Qt::ShiftModifier)
        mask |= shiftKey;
    if (modifiers & Qt::AltModifier)
        mask |= optionKey;
    if (modifiers & Qt::ControlModifier)
        mask |= controlKey;
    return mask;
}

// Inverse of carbonModifiers for the four bits; other bits are ignored, so 0x1201 still gives
// Ctrl+Shift.
Qt::KeyboardModifiers qtModifiers(quint32 mask)
{
    Qt::KeyboardModifiers modifiers;
    if (mask & cmdKey)
        modifiers |= Qt::MetaModifier;
    if (mask & shiftKey)
        modifiers |= Qt::ShiftModifier;
    if (mask & optionKey)
        modifiers |= Qt::AltModifier;
    if (mask & controlKey)
        modifiers |= Qt::ControlModifier;
    return modifiers;
}

} // namespace KeyCodes
