#pragma once

#include "library/Item.h"

#include <QString>

#include <optional>

class Store;
class Toast;

// Export driven by the user: a save panel for one item, a folder panel for the whole
// library; the outcome is reported with a toast.
namespace Exporter {

// Save panel with the proposed name and the allowed types of the item's kind, then write.
// (This is the single-item export; `export` itself is a reserved word.)
void exportItem(const Item &item, const Store &store, Toast &toast);
// Folder panel, then the whole library into a new dated folder, revealed when done.
void exportAll(const Store &store, Toast &toast);

// The parts after the panels, for callers that already have the path.
void exportItemTo(const Item &item, const QString &destination, const Store &store, Toast &toast);
void exportAllInto(const QString &parent, const Store &store, Toast &toast);

// The save panel's filters for an item's kind.
QStringList nameFilters(ItemKind kind);

} // namespace Exporter
