/*
 * Converts timestamps between the index's reference-date seconds and the Unix clock, maps each
 * ItemKind to its stored string through one shared table, writes UUIDs in upper case without
 * braces, and decides whether a name read from disk is a bare file name.
 */
#include "library/Item.h"

#include <array>

namespace {
// The position in this table is the enum value, so the order must stay that of ItemKind's cases.
const std::array<QLatin1String, 6> kStoredValues = {
    QLatin1String("screenshot"), QLatin1String("clipboardImage"), QLatin1String("clipboardText"),
    QLatin1String("ocr"),        QLatin1String("ai"),             QLatin1String("video"),
};
} // namespace

Timestamp timestampNow()
{
    return timestampFromUnix(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

QDateTime dateTimeFromTimestamp(Timestamp t)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(unixFromTimestamp(t) * 1000.0)));
}

QString storedValue(ItemKind kind)
{
    return kStoredValues[size_t(kind)];
}

std::optional<ItemKind> itemKindFromStoredValue(const QString &value)
{
    // A linear search over the six names; a string matching none of them yields no kind.
    for (size_t i = 0; i < kStoredValues.size(); ++i)
        if (value == kStoredValues[i])
            return ItemKind(i);
    return std::nullopt;
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1String(".."))
        && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(u'\0'));
}
