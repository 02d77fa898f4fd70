/*
 * Keeps the six global actions' fixed data and their stored key combinations. A table of
 * ActionInfo rows, indexed by the ShortcutAction value, gives each action's preference name,
 * title, command option and default. Shortcut converts to and from compact JSON. shortcut() reads
 * the stored JSON and falls back to the default. combination() turns a key press into a Shortcut,
 * and ShortcutSettings writes or removes the stored value and then emits shortcutsChanged.
 */
#include "settings/Shortcut.h"

#include "platform/KeyCodes.h"
#include "services/Preferences.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>

#include <cmath>

namespace {

// One row per action: the name its preference is stored under, its title, its command-line option
// and its default combination.
struct ActionInfo {
    const char *storedValue;
    const char *title;
    const char *commandOption;
    Shortcut defaults;
};

const std::array<ActionInfo, 6> &actionTable()
{
    // The rows must follow the order of ShortcutAction, because info() picks a row by the enum's
    // value.
    static const std::array<ActionInfo, 6> table = {{
        {"region", "Capturar seleção", "--capture-region", {35, 2304, QStringLiteral("P")}},
        {"full", "Capturar tela inteira", "--capture-full", {3, 6144, QStringLiteral("F")}},
        {"ocr", "OCR de uma seleção", "--ocr", {17, 6144, QStringLiteral("T")}},
        {"describe", "Descrever seleção com IA", "--describe", {2, 6144, QStringLiteral("D")}},
        {"record", "Gravar tela (iniciar/parar)", "--record", {15, 6144, QStringLiteral("R")}},
        {"history", "Abrir biblioteca", "--library", {4, 6144, QStringLiteral("H")}},
    }};
    return table;
}

const ActionInfo &info(ShortcutAction action)
{
    // The enum's underlying value is the index, so region reads row 0 and history reads row 5.
    return actionTable()[size_t(action)];
}

// The US layout's shifted characters, by the character on the same key without Shift.
int unshiftedKey(int qtKey)
{
    // The two strings pair up by position: '%' sits at index 4 of the first and maps to '5', and
    // '?' maps to '/'.
    static const char shifted[] = "!@#$%^&*()_+{}:\"|<>?~";
    static const char plain[] = "1234567890-=[];'\\,./`";
    // Only printable characters after space are looked up; anything else, letters included, comes
    // back unchanged.
    if (qtKey > 0x20 && qtKey < 0x7f)
        for (int i = 0; shifted[i]; ++i)
            if (shifted[i] == qtKey)
                return plain[i];
    return qtKey;
}

bool isWholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // This rejects NaN, infinities, fractions and anything whose magnitude is 2^31 or more, so the
    // int() casts in fromJson stay in range. For example, 6144.0 passes, 6144.5 fails.
    return std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 2147483648.0;
}

} // namespace

QString Shortcut::display() const
{
    QString text;
    // The symbols always come in the order ⌃⌥⇧⌘, whatever order the keys were pressed in; with
    // Control and Shift held and key "P", the result is "⌃⇧P".
    if (modifiers & KeyCodes::controlKey)
        text += QChar(0x2303);
    if (modifiers & KeyCodes::optionKey)
        text += QChar(0x2325);
    if (modifiers & KeyCodes::shiftKey)
        text += QChar(0x21E7);
    if (modifiers & KeyCodes::cmdKey)
        text += QChar(0x2318);
    return text + key;
}

QByteArray Shortcut::toJson() const
{
    QJsonObject object;
    // fromJson reads back these same three field names.
    object.insert(QStringLiteral("keyCode"), keyCode);
    object.insert(QStringLiteral("modifiers"), modifiers);
    object.insert(QStringLiteral("key"), key);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Shortcut> Shortcut::fromJson(const QByteArray &json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Malformed JSON or a top level other than an object yields no shortcut.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue keyCode = object.value(QLatin1String("keyCode"));
    const QJsonValue modifiers = object.value(QLatin1String("modifiers"));
    const QJsonValue key = object.value(QLatin1String("key"));
    // A missing field reads as undefined, which fails these checks too.
    if (!isWholeNumber(keyCode) || !isWholeNumber(modifiers) || !key.isString())
        return std::nullopt;
    return Shortcut {int(keyCode.toDouble()), int(modifiers.toDouble()), key.toString()};
}

namespace Shortcuts {

QString storedValue(ShortcutAction action) { return QString::fromLatin1(info(action).storedValue); }
QString title(ShortcutAction action) { return QString::fromUtf8(info(action).title); }
QString commandOption(ShortcutAction action) { return QString::fromLatin1(info(action).commandOption); }
Shortcut defaultShortcut(ShortcutAction action) { return info(action).defaults; }
quint32 hotKeyId(ShortcutAction action) { return quint32(action) + 1; }

Shortcut shortcut(ShortcutAction action)
{
    // A stored value that is missing or fails to decode falls back to the default without being
    // removed.
    if (const std::optional<QByteArray> stored = Preferences::data(Preferences::shortcutKey(storedValue(action))))
        if (const std::optional<Shortcut> decoded = Shortcut::fromJson(*stored))
            return *decoded;
    return defaultShortcut(action);
}

QString keyLabel(int keyCode, int qtKey)
{
    // Named keys are matched by their stored key code before any character is considered.
    switch (keyCode) {
    case 36: return QStringLiteral("↩");
    case 48: return QStringLiteral("⇥");
    case 49: return QStringLiteral("Space");
    case 51: return QStringLiteral("⌫");
    case 123: return QStringLiteral("←");
    case 124: return QStringLiteral("→");
    case 125: return QStringLiteral("↓");
    case 126: return QStringLiteral("↑");
    default: break;
    }
    // The position in this list gives the F-number: the code at index 0 is "F1" and the one at
    // index 11 is "F12".
    static const int functionKeys[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};
    for (int i = 0; i < 12; ++i)
        if (functionKeys[i] == keyCode)
            return QStringLiteral("F%1").arg(i + 1);
    // Keys with a character have Qt key values equal to their (upper-case) code point.
    if (qtKey > 0x20 && qtKey < 0x110000 && !(qtKey >= 0xd800 && qtKey < 0xe000))
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(&qtKey), 1).toUpper();
    return QStringLiteral("?");
}

std::optional<Shortcut> combination(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Shift alone is not enough; without Super, Ctrl or Alt the press is not a combination.
    if (!(modifiers & (Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier)))
        return std::nullopt;
    // The lookup uses the unshifted character, so Shift+5 typed as '%' finds the '5' key. Escape
    // is never accepted.
    const std::optional<KeyCodes::KeyEntry> entry = KeyCodes::forQtKey(unshiftedKey(qtKey));
    if (!entry || entry->keyCode == KeyCodes::escapeKeyCode)
        return std::nullopt;
    // Shift stays in the mask even though it was taken out of the key lookup; any other modifier
    // flags are dropped.
    const quint32 mask = KeyCodes::carbonModifiers(modifiers & (Qt::MetaModifier | Qt::ControlModifier
                                                                | Qt::AltModifier | Qt::ShiftModifier));
    // The label uses the key as typed, not the unshifted one, so Shift+5 shows '%'.
    return Shortcut {entry->keyCode, int(mask), keyLabel(entry->keyCode, qtKey)};
}

std::optional<Shortcut> combination(const QKeyEvent &event)
{
    return combination(event.key(), event.modifiers());
}

} // namespace Shortcuts

void ShortcutSettings::setShortcut(ShortcutAction action, const Shortcut &shortcut)
{
    // It is stored under the same key that Shortcuts::shortcut() reads.
    Preferences::set(Preferences::shortcutKey(Shortcuts::storedValue(action)), shortcut.toJson());
    emit shortcutsChanged();
}

void ShortcutSettings::reset(ShortcutAction action)
{
    // Once the stored value is gone, Shortcuts::shortcut() returns the action's default again.
    Preferences::remove(Preferences::shortcutKey(Shortcuts::storedValue(action)));
    emit shortcutsChanged();
}
