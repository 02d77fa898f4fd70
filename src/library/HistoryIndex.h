#pragma once

#include "library/Item.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The byte format of history.json: a compact JSON array of item objects, newest first.
namespace HistoryIndex {

// None when an item holds a value JSON cannot carry (a date that is not a finite number).
std::optional<QByteArray> encode(const QList<Item> &items);

// All or nothing: none when any element breaks the format.
std::optional<QList<Item>> decode(const QByteArray &bytes);

} // namespace HistoryIndex
