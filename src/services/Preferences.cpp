#include "services/Preferences.h"

#include <QSettings>

#include <array>

namespace Preferences {

namespace {

const std::array<Key, 19> kKeys = {{
    {Keys::activeProvider, ValueType::String, {}},
    {Keys::modelAnthropic, ValueType::String, {}},
    {Keys::modelOpenAI, ValueType::String, {}},
    {Keys::modelDeepSeek, ValueType::String, {}},
    {Keys::modelCustom, ValueType::String, {}},
    {Keys::baseAnthropic, ValueType::String, {}},
    {Keys::baseOpenAI, ValueType::String, {}},
    {Keys::baseDeepSeek, ValueType::String, {}},
    {Keys::baseCustom, ValueType::String, {}},
    {Keys::shareServer, ValueType::String, {}},
    {Keys::shareExpiry, ValueType::Integer, QVariant(qint64(604800))},
    {Keys::recSystem, ValueType::Boolean, QVariant(true)},
    {Keys::recMic, ValueType::Boolean, QVariant(false)},
    {Keys::shortcutRegion, ValueType::Data, {}},
    {Keys::shortcutFull, ValueType::Data, {}},
    {Keys::shortcutOCR, ValueType::Data, {}},
    {Keys::shortcutDescribe, ValueType::Data, {}},
    {Keys::shortcutRecord, ValueType::Data, {}},
    {Keys::shortcutHistory, ValueType::Data, {}},
}};

// A fresh object per operation: QSettings objects are not shared between threads, and the
// file is re-read when another process changed it.
QSettings settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zivozodu"),
                     QStringLiteral("Zivozodu"));
}

} // namespace

QString modelKey(const QString &providerRawValue) { return QStringLiteral("model.") + providerRawValue; }
QString baseKey(const QString &providerRawValue) { return QStringLiteral("base.") + providerRawValue; }
QString shortcutKey(const QString &actionRawValue) { return QStringLiteral("shortcut.") + actionRawValue; }

std::span<const Key> allKeys() { return kKeys; }

const Key *find(const QString &name)
{
    for (const Key &key : kKeys)
        if (name == QLatin1String(key.name))
            return &key;
    return nullptr;
}

std::optional<QString> string(const QString &key)
{
    const QVariant value = settings().value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    if (!value.canConvert<QString>())
        return std::nullopt;
    return value.toString();
}

bool boolean(const QString &key)
{
    const QVariant value = settings().value(key);
    if (!value.isValid())
        return false;
    // The native format keeps booleans as "true"/"false"; numbers count as in C.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("yes"))
        return true;
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    return isNumber && number != 0;
}

qint64 integer(const QString &key)
{
    const QVariant value = settings().value(key);
    if (!value.isValid())
        return 0;
    const QString text = value.toString().trimmed();
    bool ok = false;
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

std::optional<QByteArray> data(const QString &key)
{
    const QVariant value = settings().value(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    if (value.typeId() == QMetaType::QString)
        return value.toString().toUtf8();
    return std::nullopt;
}

bool contains(const QString &key)
{
    return settings().contains(key);
}

void set(const QString &key, const QVariant &value)
{
    Q_ASSERT_X(find(key), "Preferences::set", "key missing from the preferences table");
    QSettings store = settings();
    store.setValue(key, value);
    store.sync();
}

void remove(const QString &key)
{
    QSettings store = settings();
    store.remove(key);
    store.sync();
}

} // namespace Preferences
