#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Timestamps are seconds since 2001-01-01 00:00:00 UTC, the reference date of the index
// format; keeping them in that form makes every stored value read back bit for bit.
using Timestamp = double;

inline constexpr double kReferenceDateUnixSeconds = 978307200.0;

Timestamp timestampNow();
inline Timestamp timestampFromUnix(double unixSeconds) { return unixSeconds - kReferenceDateUnixSeconds; }
inline double unixFromTimestamp(Timestamp t) { return t + kReferenceDateUnixSeconds; }
QDateTime dateTimeFromTimestamp(Timestamp t);

enum class ItemKind { screenshot, clipboardImage, clipboardText, ocr, ai, video };

inline bool isImage(ItemKind kind) { return kind == ItemKind::screenshot || kind == ItemKind::clipboardImage; }
inline bool isText(ItemKind kind)
{
    return kind == ItemKind::clipboardText || kind == ItemKind::ocr || kind == ItemKind::ai;
}

// The stored value of a kind is its case name.
QString storedValue(ItemKind kind);
std::optional<ItemKind> itemKindFromStoredValue(const QString &value);

// One library record.
struct Item {
    QUuid id;
    Timestamp date = 0;
    ItemKind kind = ItemKind::screenshot;
    std::optional<QString> text;
    std::optional<QString> file;
    std::optional<QString> source;
    std::optional<double> duration;
    std::optional<QString> shareID;
    std::optional<QString> shareURL;
    std::optional<Timestamp> shareExpires;
    std::optional<QString> shareToken;

    bool isShared() const { return shareURL.has_value(); }
    bool operator==(const Item &) const = default;
};

// Whether `name` may name a file in the library's folders: a plain file name, not empty,
// without a separator or "..". The index is read from disk, and a name that is a path would
// lead removal and export out of the library.
bool isPlainFileName(const QString &name);

// The text of a UUID as the program writes it: 36 characters, upper-case hexadecimal.
QString uuidText(const QUuid &id);
