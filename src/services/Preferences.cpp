/*
 * Resolves rows of the settings table by name and reads or writes their values in the user's
 * native-format settings file. Every operation opens a fresh QSettings for one key, and writes
 * sync at once. The composed-name helpers find their row by a linear search of a fixed table. A
 * row with an empty name turns reads into absent values and makes set and remove do nothing.
 */
#include "services/Preferences.h"

#include <QSettings>

#include <array>

namespace Preferences {

namespace {

// These are copies of the Keys rows. find() and the composed-name helpers return references into
// this array, not to the Keys constants themselves, and a row left out here cannot be reached by
// name.
const std::array<Key, 21> kKeys = {
    Keys::activeProvider, Keys::modelAnthropic, Keys::modelOpenAI,    Keys::modelDeepSeek,
    Keys::modelCustom,    Keys::baseAnthropic,  Keys::baseOpenAI,     Keys::baseDeepSeek,
    Keys::baseCustom,     Keys::shareServer,    Keys::shareExpiry,    Keys::recSystem,
    Keys::recMic,         Keys::recScreenCastToken, Keys::clipboardNoticeShown,
    Keys::shortcutRegion, Keys::shortcutFull,   Keys::shortcutOCR,    Keys::shortcutDescribe,
    Keys::shortcutRecord, Keys::shortcutHistory,
};

// What a composed name that is not in the table resolves to: nothing is ever stored under it.
constexpr Key unknownKey{"", ValueType::String};

const Key &row(const QString &name)
{
    const Key *key = find(name);
    Q_ASSERT_X(key, "Preferences", "key missing from the preferences table");
    // Q_ASSERT_X stops a debug build. A release build falls back to unknownKey, whose empty name
    // makes every reader see nothing stored.
    return key ? *key : unknownKey;
}

// A fresh object per operation: QSettings objects are not shared between threads, and the
// file is re-read when another process changed it.
QSettings settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zivozodu"),
                     QStringLiteral("Zivozodu"));
}

QVariant read(const Key &key)
{
    return *key.name ? settings().value(key.qName()) : QVariant();
}

} // namespace

const Key &modelKey(const QString &providerRawValue) { return row(QStringLiteral("model.") + providerRawValue); }
const Key &baseKey(const QString &providerRawValue) { return row(QStringLiteral("base.") + providerRawValue); }
const Key &shortcutKey(const QString &actionRawValue) { return row(QStringLiteral("shortcut.") + actionRawValue); }

std::span<const Key> allKeys() { return kKeys; }

const Key *find(const QString &name)
{
    // The search is linear, exact and case-sensitive, so "Model.openai" finds no row.
    for (const Key &key : kKeys)
        if (name == QLatin1String(key.name))
            return &key;
    return nullptr;
}

std::optional<QString> string(const Key &key)
{
    const QVariant value = read(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // A byte array is taken as UTF-8 text. When nothing is stored the answer is nullopt, because
    // this reader does not consult the row's whenAbsent.
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    if (!value.canConvert<QString>())
        return std::nullopt;
    return value.toString();
}

bool boolean(const Key &key)
{
    const QVariant value = read(key);
    if (!value.isValid())
        return key.whenAbsent.value_or(0) != 0;
    // The native format keeps booleans as "true"/"false"; numbers count as in C.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("yes"))
        return true;
    bool isNumber = false;
    // Any other text counts only if it parses as a number: "2.5" is true, while "0", "no", "false"
    // and an empty string are false.
    const double number = text.toDouble(&isNumber);
    return isNumber && number != 0;
}

qint64 integer(const Key &key)
{
    const QVariant value = read(key);
    if (!value.isValid())
        return key.whenAbsent.value_or(0);
    const QString text = value.toString().trimmed();
    bool ok = false;
    // Whole numbers are tried first, then decimals truncated toward zero ("3.9" gives 3, "-3.9"
    // gives -3), then "true" as 1. Any other text reads as 0.
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double number = text.toDouble(&ok);
    if (ok)
        return qint64(number);
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    return 0;
}

std::optional<QByteArray> data(const Key &key)
{
    const QVariant value = read(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    if (value.typeId() == QMetaType::QString)
        return value.toString().toUtf8();
    // Only byte arrays and strings are returned; a stored value of any other type reads as absent.
    return std::nullopt;
}

bool contains(const Key &key)
{
    return *key.name && settings().contains(key.qName());
}

void set(const Key &key, const QVariant &value)
{
    if (!*key.name)
        return;
    QSettings store = settings();
    store.setValue(key.qName(), value);
    // sync() writes the file now, so the next fresh QSettings, in this or another process, sees
    // the change.
    store.sync();
}

void remove(const Key &key)
{
    if (!*key.name)
        return;
    QSettings store = settings();
    store.remove(key.qName());
    store.sync();
}

} // namespace Preferences
