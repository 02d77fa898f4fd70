/*
 * Maps the program's symbol names to freedesktop icon-theme names through one fixed table, built
 * once on first use. The lookup is exact and case-sensitive. Several symbols share an icon: both
 * play symbols give media-playback-start, both record symbols give media-record, and "viewfinder"
 * and "rectangle.dashed" both give select-rectangular.
 */
#include "services/Symbols.h"

#include <QHash>

namespace Symbols {

// The static table is built on the first call; C++ makes that initialisation thread-safe, and the
// table is only read afterwards. A new symbol must get a row here, or its icon stays empty.
QString iconName(const QString &symbol)
{
    // Every symbol any window, menu or toast of the program uses.
    static const QHash<QString, QString> table{
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("edit-reset")},
        {QStringLiteral("arrow.up.right"), QStringLiteral("draw-arrow")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo")},
        {QStringLiteral("camera.viewfinder"), QStringLiteral("camera-photo")},
        {QStringLiteral("character.bubble"), QStringLiteral("languages")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("dialog-ok-apply")},
        {QStringLiteral("circle"), QStringLiteral("draw-ellipse")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("edit-paste")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("line.diagonal"), QStringLiteral("draw-line")},
        {QStringLiteral("link"), QStringLiteral("link")},
        {QStringLiteral("link.badge.plus"), QStringLiteral("insert-link")},
        {QStringLiteral("pencil.tip"), QStringLiteral("draw-freehand")},
        {QStringLiteral("play.circle.fill"), QStringLiteral("media-playback-start")},
        {QStringLiteral("play.fill"), QStringLiteral("media-playback-start")},
        {QStringLiteral("record.circle"), QStringLiteral("media-record")},
        {QStringLiteral("record.circle.fill"), QStringLiteral("media-record")},
        {QStringLiteral("rectangle"), QStringLiteral("draw-rectangle")},
        {QStringLiteral("rectangle.dashed"), QStringLiteral("select-rectangular")},
        {QStringLiteral("safari"), QStringLiteral("internet-web-browser")},
        {QStringLiteral("sparkles"), QStringLiteral("tools-wizard")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-save")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("document-share")},
        {QStringLiteral("square.and.arrow.up.on.square"), QStringLiteral("document-export")},
        {QStringLiteral("text.viewfinder"), QStringLiteral("edit-select-text")},
        {QStringLiteral("textformat"), QStringLiteral("draw-text")},
        {QStringLiteral("trash"), QStringLiteral("edit-delete")},
        {QStringLiteral("video.fill"), QStringLiteral("camera-video")},
        {QStringLiteral("viewfinder"), QStringLiteral("select-rectangular")},
        {QStringLiteral("xmark"), QStringLiteral("dialog-cancel")},
    };
    // A name with no row yields a default-constructed, empty QString, which callers receive as "no
    // icon"; "Doc.on.doc" finds nothing because case counts.
    return table.value(symbol);
}

} // namespace Symbols
