/*
 * Serializes the library's item list as a JSON array and reads it back. encode writes the JSON by
 * hand, one key at a time in a fixed order, and gives nothing when a date or expiry is not finite.
 * decode parses with QJsonDocument and rejects the whole input when any element lacks a valid id,
 * date or kind, or has an optional field of the wrong type. Absent optional fields are left out on
 * write and accepted as either missing or null on read.
 */
#include "library/HistoryIndex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>

namespace HistoryIndex {

namespace {

// Standard escapes, the solidus escaped too, everything outside ASCII as raw UTF-8.
void appendString(QByteArray &out, const QString &text)
{
    // Each byte of the UTF-8 form is handled on its own; bytes of multi-byte characters are all
    // 0x80 or above, so they pass through unchanged.
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out.append('"');
    for (const char c : utf8) {
        switch (c) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '/': out.append("\\/", 2); break;
        case '\b': out.append("\\b", 2); break;
        case '\f': out.append("\\f", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '\t': out.append("\\t", 2); break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                const char escape[6] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xF], hex[c & 0xF]};
                out.append(escape, 6);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

// Shortest text that reads back as the same double.
bool appendNumber(QByteArray &out, double value)
{
    if (!std::isfinite(value))
        return false;
    char buffer[32];
    // std::to_chars with no format gives the shortest form that reads back exactly; for example,
    // 0.1 becomes "0.1".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
    return true;
}

void appendKey(QByteArray &out, const char *key)
{
    // The leading comma means this is used only after id, which appendItem writes inline as the
    // first key.
    out.append(',').append('"').append(key).append("\":", 2);
}

void appendOptionalString(QByteArray &out, const char *key, const std::optional<QString> &value)
{
    if (!value)
        return;
    appendKey(out, key);
    appendString(out, *value);
}

bool appendItem(QByteArray &out, const Item &item)
{
    out.append("{\"id\":");
    appendString(out, uuidText(item.id));
    appendKey(out, "date");
    // A NaN or infinite date makes the whole encode fail, since JSON has no literal for it.
    if (!appendNumber(out, item.date))
        return false;
    appendKey(out, "kind");
    appendString(out, storedValue(item.kind));
    appendOptionalString(out, "text", item.text);
    appendOptionalString(out, "file", item.file);
    appendOptionalString(out, "source", item.source);
    if (item.duration) {
        appendKey(out, "duration");
        // A length that cannot be measured is stored as 0.
        appendNumber(out, std::isfinite(*item.duration) ? *item.duration : 0.0);
    }
    appendOptionalString(out, "shareID", item.shareID);
    appendOptionalString(out, "shareURL", item.shareURL);
    if (item.shareExpires) {
        appendKey(out, "shareExpires");
        if (!appendNumber(out, *item.shareExpires))
            return false;
    }
    appendOptionalString(out, "shareToken", item.shareToken);
    out.append('}');
    return true;
}

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Only the canonical 8-4-4-4-12 form, either case.
std::optional<QUuid> parseUuid(const QString &text)
{
    // QUuid::fromString on its own also accepts braced forms, so checking the length and the dash
    // positions first admits only the bare 36-character form.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != QLatin1Char('-') : !isHex(text[i]))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

// A missing key and null both mean absent; any other type than expected fails the file.
bool readString(const QJsonObject &object, const char *key, std::optional<QString> &into)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    into = value.toString();
    return true;
}

bool readNumber(const QJsonObject &object, const char *key, std::optional<double> &into)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    into = value.toDouble();
    return true;
}

std::optional<Item> readItem(const QJsonValue &element)
{
    if (!element.isObject())
        return std::nullopt;
    const QJsonObject object = element.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue date = object.value(QLatin1String("date"));
    const QJsonValue kind = object.value(QLatin1String("kind"));
    // These fields are required: a missing or mistyped id, date or kind rejects the element, and
    // with it the whole input.
    if (!id.isString() || !date.isDouble() || !kind.isString())
        return std::nullopt;
    const std::optional<QUuid> uuid = parseUuid(id.toString());
    const std::optional<ItemKind> itemKind = itemKindFromStoredValue(kind.toString());
    if (!uuid || !itemKind)
        return std::nullopt;

    Item item;
    item.id = *uuid;
    item.date = date.toDouble();
    item.kind = *itemKind;
    // The && chain stops at the first mistyped field; any fields already read are discarded along
    // with the item.
    const bool ok = readString(object, "text", item.text) && readString(object, "file", item.file)
        && readString(object, "source", item.source) && readNumber(object, "duration", item.duration)
        && readString(object, "shareID", item.shareID) && readString(object, "shareURL", item.shareURL)
        && readNumber(object, "shareExpires", item.shareExpires)
        && readString(object, "shareToken", item.shareToken);
    if (!ok)
        return std::nullopt;
    return item;
}

} // namespace

std::optional<QByteArray> encode(const QList<Item> &items)
{
    QByteArray out;
    // Reserves a rough 200 bytes per item, plus the two brackets, to limit reallocations while
    // appending.
    out.reserve(items.size() * 200 + 2);
    out.append('[');
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.append(',');
        // One item that cannot be encoded fails the whole encode instead of leaving a partial
        // array.
        if (!appendItem(out, items[i]))
            return std::nullopt;
    }
    out.append(']');
    return out;
}

std::optional<QList<Item>> decode(const QByteArray &bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON that is not an array, such as an object, is rejected as well.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    QList<Item> items;
    items.reserve(array.size());
    for (const QJsonValue &element : array) {
        std::optional<Item> item = readItem(element);
        // One bad element rejects the whole list rather than being dropped.
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}

} // namespace HistoryIndex
