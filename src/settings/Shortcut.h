#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

class QKeyEvent;

// A key combination: the key's position (stored key code), a Carbon-style modifier mask and
// the key's label as shown to the user.
struct Shortcut {
    int keyCode = 0;
    int modifiers = 0;
    QString key;

    // "⌃⌥⇧⌘" in that order for the modifiers held, then the key label.
    QString display() const;

    QByteArray toJson() const;
    static std::optional<Shortcut> fromJson(const QByteArray &json);

    bool operator==(const Shortcut &) const = default;
};

// The six global actions, in the order they are listed and registered (hot-key id = index + 1).
enum class ShortcutAction { region, full, ocr, describe, record, history };

inline constexpr std::array<ShortcutAction, 6> allShortcutActions = {
    ShortcutAction::region,   ShortcutAction::full,   ShortcutAction::ocr,
    ShortcutAction::describe, ShortcutAction::record, ShortcutAction::history,
};

namespace Shortcuts {

inline constexpr const char *changed = "ZivozoduShortcutsChanged";

QString storedValue(ShortcutAction action);
QString title(ShortcutAction action);
// The program's command-line option that runs the action ("--capture-region"), in the running
// instance when there is one.
QString commandOption(ShortcutAction action);
Shortcut defaultShortcut(ShortcutAction action);
quint32 hotKeyId(ShortcutAction action);

// The current combination: the stored one when it decodes, else the default.
Shortcut shortcut(ShortcutAction action);

// The label of a pressed key: symbols for the named keys, "F1".."F12", otherwise the
// key's character as typed (Shift still applies), upper-cased; "?" when it has none.
QString keyLabel(int keyCode, int qtKey);

// The combination for a key press, or none unless Super (command), Ctrl or Alt is held or
// the key has no stored position. `qtKey` is the key as typed (Shift applied, e.g. '%').
std::optional<Shortcut> combination(int qtKey, Qt::KeyboardModifiers modifiers);
std::optional<Shortcut> combination(const QKeyEvent &event);

} // namespace Shortcuts

// The writer of the stored shortcuts: every write or reset goes through the program's one
// instance, made by the composition root, which announces it ("ZivozoduShortcutsChanged").
// GUI thread only.
class ShortcutSettings : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Stores the combination and announces the change.
    void setShortcut(ShortcutAction action, const Shortcut &shortcut);
    // Forgets the stored combination, so the default applies again, and announces the change.
    void reset(ShortcutAction action);

signals:
    void shortcutsChanged();
};
