#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>
#include <span>

// The user's settings, in $XDG_CONFIG_HOME/Zivozodu/Zivozodu.conf. Every value is read at
// the moment it is needed and never cached, so a change applies to the next reader on any
// thread. Secrets never go here.
//
// Readers and writers name a row of the table below, never a string: an absent value reads
// as its row's default, so no reader keeps a default of its own.
namespace Preferences {

enum class ValueType { String, Boolean, Integer, Data };

// One row of the table of every key the program reads or writes.
struct Key {
    const char *name;
    ValueType type;
    std::optional<qint64> whenAbsent = std::nullopt; // booleans as 0/1; none = "nothing stored"

    QString qName() const { return QString::fromLatin1(name); }
};

namespace Keys {
inline constexpr Key activeProvider{"activeProvider", ValueType::String};
inline constexpr Key modelAnthropic{"model.anthropic", ValueType::String};
inline constexpr Key modelOpenAI{"model.openai", ValueType::String};
inline constexpr Key modelDeepSeek{"model.deepseek", ValueType::String};
inline constexpr Key modelCustom{"model.custom", ValueType::String};
inline constexpr Key baseAnthropic{"base.anthropic", ValueType::String};
inline constexpr Key baseOpenAI{"base.openai", ValueType::String};
inline constexpr Key baseDeepSeek{"base.deepseek", ValueType::String};
inline constexpr Key baseCustom{"base.custom", ValueType::String};
inline constexpr Key shareServer{"share.server", ValueType::String};
inline constexpr Key shareExpiry{"share.expiry", ValueType::Integer, 604800};
inline constexpr Key recSystem{"rec.system", ValueType::Boolean, 1};
inline constexpr Key recMic{"rec.mic", ValueType::Boolean, 0};
// Under Wayland: the desktop portal's token that lets the next recording share the same
// screen without asking again.
inline constexpr Key recScreenCastToken{"rec.screencastToken", ValueType::String};
// Whether the library has said that the clipboard history sees only the program's own focus.
inline constexpr Key clipboardNoticeShown{"library.clipboardNoticeShown", ValueType::Boolean, 0};
inline constexpr Key shortcutRegion{"shortcut.region", ValueType::Data};
inline constexpr Key shortcutFull{"shortcut.full", ValueType::Data};
inline constexpr Key shortcutOCR{"shortcut.ocr", ValueType::Data};
inline constexpr Key shortcutDescribe{"shortcut.describe", ValueType::Data};
inline constexpr Key shortcutRecord{"shortcut.record", ValueType::Data};
inline constexpr Key shortcutHistory{"shortcut.history", ValueType::Data};
} // namespace Keys

// The rows named "model." + provider, "base." + provider, "shortcut." + action. The raw
// values are the program's own enumerations; any other is a programming error.
const Key &modelKey(const QString &providerRawValue);
const Key &baseKey(const QString &providerRawValue);
const Key &shortcutKey(const QString &actionRawValue);

// The whole table, in the order above.
std::span<const Key> allKeys();
// The row for `name`, or none for a name the program does not use.
const Key *find(const QString &name);

// Each reader answers the row's default when nothing is stored.
std::optional<QString> string(const Key &key);
bool boolean(const Key &key);
qint64 integer(const Key &key);
std::optional<QByteArray> data(const Key &key);
bool contains(const Key &key); // whether any value is stored

// Values are written at once.
void set(const Key &key, const QVariant &value);
void remove(const Key &key);

} // namespace Preferences
