/*
 * Maps the toolbar's symbol names to freedesktop icon-theme names and loads them, falling back to
 * the breeze theme when none is set. tintedIcon recolours a loaded icon to one flat colour.
 */
#include "overlay/SymbolIcons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

const QHash<QString, QString> &themeNames()
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("rectangle"), QStringLiteral("draw-rectangle")},
        {QStringLiteral("circle"), QStringLiteral("draw-ellipse")},
        {QStringLiteral("line.diagonal"), QStringLiteral("draw-line")},
        {QStringLiteral("arrow.up.right"), QStringLiteral("draw-arrow")},
        {QStringLiteral("pencil.tip"), QStringLiteral("draw-freehand")},
        {QStringLiteral("textformat"), QStringLiteral("draw-text")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo")},
        {QStringLiteral("sparkles"), QStringLiteral("tools-wizard")},
        {QStringLiteral("text.viewfinder"), QStringLiteral("scanner")},
        {QStringLiteral("link"), QStringLiteral("link")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-save")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("rectangle.dashed"), QStringLiteral("select-rectangular")},
        {QStringLiteral("xmark"), QStringLiteral("window-close")},
    };
    return names;
}

} // namespace

QIcon symbolIcon(const QString &symbol)
{
    // Without a desktop session (offscreen, bare X server) no theme is configured.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
    const QString name = themeNames().value(symbol);
    // An unknown symbol maps to an empty name and gives a null icon, without a theme lookup.
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

QIcon tintedIcon(const QIcon &icon, const QColor &color, int size, qreal devicePixelRatio)
{
    // A null icon is returned unchanged and not painted.
    if (icon.isNull())
        return icon;
    QPixmap pixmap = icon.pixmap(QSize(size, size), devicePixelRatio);
    QPainter painter(&pixmap);
    // SourceIn keeps each pixel's alpha from the icon and takes the colour from the fill, so the
    // shape survives in the single tint colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    return QIcon(pixmap);
}
