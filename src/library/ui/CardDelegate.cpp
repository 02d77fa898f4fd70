/*
 * Paints library cards and turns clicks and tooltips on them into actions. A single layout,
 * computed from the card's current rectangle and item, serves painting, hit-testing and tooltips,
 * so what is drawn is also what gets clicked. A press records the card, the button and whether it
 * landed on the preview; a matching release or a double click then emits triggered with a copy of
 * the item. Symbol and thumbnail pixmaps are kept in QPixmapCache under keys built from every
 * input that changes them.
 */
#include "library/ui/CardDelegate.h"

#include "library/Store.h"
#include "library/ui/CardGrid.h"
#include "library/ui/ItemListModel.h"
#include "services/ui/SymbolIcons.h"
#include "library/ui/ThumbnailCache.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QToolTip>

#include <utility>

const CardButton *CardLayout::buttonAt(const QPoint &point) const
{
    // The first button containing the point wins; null means the point is on no button.
    for (const CardButton &button : buttons)
        if (button.rect.contains(point))
            return &button;
    return nullptr;
}

const CardButton *CardLayout::button(CardAction action) const
{
    for (const CardButton &button : buttons)
        if (button.action == action)
            return &button;
    return nullptr;
}

QPixmap tintedSymbol(const QString &symbol, int size, const QColor &color, qreal devicePixelRatio)
{
    // The key holds the symbol, size, colour and pixel ratio, so each combination has its own
    // cached pixmap.
    const QString key = QStringLiteral("symbol:%1:%2:%3:%4").arg(symbol).arg(size).arg(color.rgba()).arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = Symbols::icon(symbol).pixmap(QSize(size, size), devicePixelRatio);
    if (!pixmap.isNull()) {
        QPainter painter(&pixmap);
        // SourceIn keeps the icon's alpha and replaces its colour, so the symbol becomes a flat
        // silhouette in `color`.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRect(QPoint(), pixmap.size()), color);
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

CardDelegate::CardDelegate(CardGrid *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

const Item &CardDelegate::itemAt(const QModelIndex &index) const
{
    // The index's row is looked up in the grid's item model, so the row order must match the
    // model's.
    return m_grid->itemModel()->item(index.row());
}

CardLayout CardDelegate::layout(const QModelIndex &index) const
{
    // visualRect gives the card's current place in the view, so the layout follows scrolling and
    // resizing.
    return layout(m_grid->visualRect(index), itemAt(index));
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Every card has the grid's width; only the height depends on the item.
    return QSize(m_grid->cardWidth(), cardHeight(itemAt(index)));
}

int CardDelegate::placeButtons(QList<CardButton> &buttons, int right, const QRect &row)
{
    // Buttons are placed from the right in reverse order, so the last one sits at `right`. With
    // two buttons of size s and spacing g, the last starts at right−s, the first at right−2s−g,
    // and right−2s−2g is returned as the free edge to their left.
    int x = right;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        x -= buttonSize;
        it->rect = QRect(x, row.center().y() - buttonSize / 2 + 1, buttonSize, buttonSize);
        x -= buttonSpacing;
    }
    return x;
}

QColor CardDelegate::secondary(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.55);
    return color;
}

QColor CardDelegate::tertiary(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.3);
    return color;
}

QFont CardDelegate::captionFont(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

void CardDelegate::paintBackground(QPainter *painter, const QRect &card, const QPalette &palette) const
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette.color(QPalette::Base));
    painter->drawRoundedRect(QRectF(card), 12, 12);
}

void CardDelegate::paintPreview(QPainter *painter, const QRect &preview, const Item &item, const QPalette &palette) const
{
    QPainterPath clip;
    clip.addRoundedRect(QRectF(preview), 8, 8);
    painter->save();
    painter->setClipPath(clip);
    QColor fill = secondary(palette);
    // The fill ends at about 0.55 × 0.12 ≈ 0.066 alpha of the window text colour, a faint tint
    // behind the picture.
    fill.setAlphaF(fill.alphaF() * 0.12);
    painter->fillRect(preview, fill);

    // Without a usable file path only the tinted rounded area is drawn.
    const std::optional<QString> path = m_grid->itemModel()->store().url(item);
    if (path) {
        if (const std::optional<QImage> thumb = m_grid->thumbnails()->thumbnail(item.id, *path)) {
            // Scaled once per size; later paints reuse the pixmap.
            const qreal dpr = painter->device()->devicePixelRatioF();
            // The thumbnail is fitted inside the preview with its aspect ratio kept; for example,
            // 200×150 in a 180×120 preview becomes 160×120.
            const QSize fitted = thumb->size().scaled(preview.size(), Qt::KeepAspectRatio);
            const QString key = QStringLiteral("thumb:%1:%2x%3@%4")
                                    .arg(item.id.toString())
                                    .arg(fitted.width())
                                    .arg(fitted.height())
                                    .arg(dpr);
            QPixmap pixmap;
            if (!QPixmapCache::find(key, &pixmap)) {
                // The image is scaled to device pixels, for example 320×240 for 160×120 at ratio
                // 2; setting the ratio makes it draw at 160×120 logical pixels.
                pixmap = QPixmap::fromImage(thumb->scaled(fitted * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                pixmap.setDevicePixelRatio(dpr);
                QPixmapCache::insert(key, pixmap);
            }
            const QSize shown = pixmap.deviceIndependentSize().toSize();
            // The pixmap is centred in the preview using its logical size.
            painter->drawPixmap(QRect(QPoint(preview.center().x() - shown.width() / 2 + 1,
                                             preview.center().y() - shown.height() / 2 + 1),
                                      shown),
                                pixmap);
        }
    }
    painter->restore();
}

void CardDelegate::paintButtons(QPainter *painter, const CardLayout &layout, const QPalette &palette) const
{
    const QPoint hover = m_grid->hoverPosition();
    const qreal dpr = painter->device()->devicePixelRatioF();
    for (const CardButton &button : layout.buttons) {
        // Only the button under the hover position gets the highlight behind it.
        if (button.rect.contains(hover)) {
            QColor highlight = palette.color(QPalette::Highlight);
            highlight.setAlphaF(0.15);
            painter->setPen(Qt::NoPen);
            painter->setBrush(highlight);
            painter->drawRoundedRect(QRectF(button.rect), 5, 5);
        }
        const QColor color = button.destructive ? QColor(0xd7, 0x2d, 0x2d) : palette.color(QPalette::WindowText);
        const QPixmap symbol = tintedSymbol(button.symbol, 14, color, dpr);
        painter->drawPixmap(button.rect.center() - QPoint(6, 6), symbol);
    }
}

bool CardDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &,
                               const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    // Every other event, key presses included, goes to the view's default handling.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const CardLayout cardLayout = layout(index);
    const QPoint point = mouse->position().toPoint();
    const CardButton *button = cardLayout.buttonAt(point);

    const bool onPreview = !button && cardLayout.preview.contains(point);
    if (type == QEvent::MouseButtonPress) {
        m_pressedIndex = index;
        m_pressedAction = button ? std::optional(button->action) : std::nullopt;
        m_pressedPreview = onPreview;
        // A press on a button is consumed so the view does not act on it; a press anywhere else
        // still reaches the view.
        return button != nullptr;
    }
    const bool pressedHere = m_pressedIndex == index;
    // exchange clears the preview flag on every release or double click, so a stale press cannot
    // fire later.
    const bool pressedPreview = std::exchange(m_pressedPreview, false);
    // Release and press must fall on the same button of the same card; dragging off the button
    // before releasing cancels the action.
    if (type == QEvent::MouseButtonRelease && button && pressedHere && m_pressedAction == button->action) {
        m_pressedAction.reset();
        // The item is copied before the signal, since a handler may replace or remove it in the
        // store.
        const Item item = itemAt(index); // the action may change the store
        emit triggered(button->action, item);
        return true;
    }
    // The preview acts on a double click, or on a release over it after a press on the same card's
    // preview; previewAction may give no action for that event type.
    if (onPreview && (type == QEvent::MouseButtonDblClick || (pressedHere && pressedPreview))) {
        if (const std::optional<CardAction> action = previewAction(type)) {
            const Item item = itemAt(index);
            emit triggered(*action, item);
            return true;
        }
    }
    return false;
}

bool CardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &,
                             const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return false;
    const CardLayout cardLayout = layout(index);
    if (const CardButton *button = cardLayout.buttonAt(event->pos())) {
        QToolTip::showText(event->globalPos(), button->help, view->viewport(), button->rect);
        return true;
    }
    // Returning true after hiding the tip keeps the view from showing a default tooltip over the
    // rest of the card.
    QToolTip::hideText();
    return true;
}
