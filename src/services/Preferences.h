#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>
#include <span>

// The user's settings, in $XDG_CONFIG_HOME/Zivozodu/Zivozodu.conf. Every value is read at
// the moment it is needed and never cached, so a change applies to the next reader on any
// thread. Secrets never go here.
namespace Preferences {

enum class ValueType { String, Boolean, Integer, Data };

// One row of the table of every key the program reads or writes.
struct Key {
    const char *name;
    ValueType type;
    QVariant whenAbsent; // what an absent key means; invalid = "none" or the owner's default
};

namespace Keys {
inline constexpr const char *activeProvider = "activeProvider";
inline constexpr const char *modelAnthropic = "model.anthropic";
inline constexpr const char *modelOpenAI = "model.openai";
inline constexpr const char *modelDeepSeek = "model.deepseek";
inline constexpr const char *modelCustom = "model.custom";
inline constexpr const char *baseAnthropic = "base.anthropic";
inline constexpr const char *baseOpenAI = "base.openai";
inline constexpr const char *baseDeepSeek = "base.deepseek";
inline constexpr const char *baseCustom = "base.custom";
inline constexpr const char *shareServer = "share.server";
inline constexpr const char *shareExpiry = "share.expiry";
inline constexpr const char *recSystem = "rec.system";
inline constexpr const char *recMic = "rec.mic";
inline constexpr const char *shortcutRegion = "shortcut.region";
inline constexpr const char *shortcutFull = "shortcut.full";
inline constexpr const char *shortcutOCR = "shortcut.ocr";
inline constexpr const char *shortcutDescribe = "shortcut.describe";
inline constexpr const char *shortcutRecord = "shortcut.record";
inline constexpr const char *shortcutHistory = "shortcut.history";
} // namespace Keys

// "model." + provider, "base." + provider, "shortcut." + action: the composed names.
QString modelKey(const QString &providerRawValue);
QString baseKey(const QString &providerRawValue);
QString shortcutKey(const QString &actionRawValue);

// The whole table, in the order above.
std::span<const Key> allKeys();
// The row for `name`, or none for a name the program does not use.
const Key *find(const QString &name);

std::optional<QString> string(const QString &key);
bool boolean(const QString &key);        // false when absent
qint64 integer(const QString &key);      // 0 when absent
std::optional<QByteArray> data(const QString &key);
bool contains(const QString &key);       // whether any value is stored

// Values are written at once. Writing a key outside the table is a programming error.
void set(const QString &key, const QVariant &value);
void remove(const QString &key);

} // namespace Preferences
