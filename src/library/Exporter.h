#pragma once

#include "library/Item.h"

#include <QDateTime>
#include <QString>

#include <optional>

class Store;

// Copies library items out of the library folder: the file-writing half of export. The
// panels and toasts that drive it live with the library window (library/ui/ExportDialogs.h).
namespace Exporter {

// "yyyy-MM-dd HH.mm.ss" in the local time zone, the stamp of every exported name.
QString stamp(const QDateTime &when);
QString stamp(Timestamp when);

// The name proposed in the save panel for one item.
QString proposedName(const Item &item);

// "OCR", "IA" or "Clipboard": the label of a text item's entry in "Textos.txt".
QString entryLabel(ItemKind kind);
inline constexpr const char *entrySeparator = "\n\n----------------------------------------\n\n";
// One entry of "Textos.txt": "[<stamp> · <label>]\n", the text, the separator.
QString textsEntry(const Item &item);

// Writes one item to `destination`. Texts are written as UTF-8; images are converted to JPEG
// or TIFF when the destination's extension names such a type, otherwise (and for videos)
// the library file is copied. Gives the failure's description, or none on success.
std::optional<QString> write(const Item &item, const QString &destination, const Store &store);

struct LibraryExport {
    QString folder;                 // the export folder, once it is named
    int count = 0;                  // items written (or attempted without a library file)
    std::optional<QString> failure; // the first failure, which stopped the export
};

// Exports the whole library, oldest item first, into "Zivozodu Export <stamp of now>" inside
// `parent`: "Screenshots/", "Vídeos/" and "Textos.txt". Items of one kind created within the
// same second get distinct names (" 2", " 3", … before the extension) instead of replacing
// each other.
LibraryExport writeLibrary(const Store &store, const QString &parent, const QDateTime &now);

} // namespace Exporter
