/*
 * Computes the geometry and the painting of an image card. cardHeight and layout stack the same
 * pieces from top to bottom: the preview, a share row only for shared items, then the bottom row
 * with the caption and the actions. Because of that, the two must change together. paint takes
 * every rectangle it draws into from layout, so what it draws lines up with the layout's buttons.
 */
#include "library/ui/ImageCard.h"

#include "library/ui/CardGrid.h"
#include "library/ui/CardTexts.h"
#include "share/ShareResult.h"

#include <QPainter>

int ImageCard::cardHeight(const Item &item) const
{
    // Must add up exactly to what layout stacks; a shared card is rowHeight plus stackSpacing
    // taller, that is 22 + stackSpacing pixels, to make room for its share row.
    return margin + previewHeight + stackSpacing + (item.isShared() ? rowHeight + stackSpacing : 0) + rowHeight + margin;
}

std::optional<CardAction> ImageCard::previewAction(QEvent::Type type) const
{
    // Only a double click on the preview opens the image; a single click on it gives no action.
    return type == QEvent::MouseButtonDblClick ? std::optional(CardAction::open) : std::nullopt;
}

CardLayout ImageCard::layout(const QRect &rect, const Item &item) const
{
    CardLayout result;
    result.card = rect;
    const QRect inner = rect.adjusted(margin, margin, -margin, -margin);
    result.preview = QRect(inner.left(), inner.top(), inner.width(), previewHeight);
    // bottom() is inclusive, hence the + 1 before the gap.
    int y = result.preview.bottom() + 1 + stackSpacing;

    if (item.isShared()) {
        result.shareRow = QRect(inner.left() + 2, y, inner.width() - 4, rowHeight);
        QList<CardButton> share = {
            {QStringLiteral("doc.on.doc"), QStringLiteral("Copiar link"), CardAction::copyLink, {}},
            {QStringLiteral("safari"), QStringLiteral("Abrir no navegador"), CardAction::openLink, {}},
            {QStringLiteral("link.badge.plus"), QStringLiteral("Revogar link"), CardAction::revoke, {}, true},
        };
        // placeButtons fits the buttons against the row's right end and gives back the x where
        // they begin; the share row's text area is cut to end there.
        const int left = placeButtons(share, result.shareRow.right() + 1, result.shareRow);
        result.shareRow.setRight(left);
        result.buttons += share;
        y += rowHeight + stackSpacing;
    }

    const QRect bottom(inner.left(), y, inner.width(), rowHeight);
    QList<CardButton> actions;
    actions.append({QStringLiteral("doc.on.doc"), QStringLiteral("Copiar imagem"), CardAction::copyImage, {}});
    // A shared image offers no second share; its link is revoked from the share row instead.
    if (!item.isShared())
        actions.append({QStringLiteral("link"), QStringLiteral("Compartilhar por link público"), CardAction::share, {}});
    actions.append({QStringLiteral("sparkles"), QStringLiteral("Descrever com IA"), CardAction::describe, {}});
    actions.append({QStringLiteral("text.viewfinder"), QStringLiteral("Extrair texto (OCR)"), CardAction::ocr, {}});
    actions.append({QStringLiteral("square.and.arrow.up"), QStringLiteral("Exportar…"), CardAction::exportItem, {}});
    actions.append({QStringLiteral("folder"), QStringLiteral("Mostrar na pasta"), CardAction::reveal, {}});
    actions.append({QStringLiteral("trash"), QStringLiteral("Apagar"), CardAction::remove, {}});
    const int left = placeButtons(actions, bottom.right() + 1, bottom);
    // The caption takes what the buttons leave, minus a 4 px gap. It is clamped at zero, so a
    // narrow card gets an empty caption rather than a negative rectangle.
    result.caption = QRect(bottom.left(), bottom.top(), qMax(0, left - bottom.left() - 4), bottom.height());
    result.buttons += actions;
    return result;
}

void ImageCard::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Item &item = itemAt(index);
    const CardLayout cardLayout = layout(option.rect, item);
    const QPalette &palette = option.palette;
    // Saved and restored around everything, so the font and pens set here do not carry into the
    // next card the view paints.
    painter->save();
    paintBackground(painter, cardLayout.card, palette);
    paintPreview(painter, cardLayout.preview, item, palette);

    const QFont caption = captionFont(option.font);
    painter->setFont(caption);
    const QFontMetrics metrics(caption);

    if (item.isShared()) {
        QRect row = cardLayout.shareRow;
        const qreal dpr = painter->device()->devicePixelRatioF();
        // The 13 px link symbol is centred on the row by starting 6 px above the row's middle.
        painter->drawPixmap(QPoint(row.left(), row.center().y() - 6),
                            tintedSymbol(QStringLiteral("link"), 13, palette.color(QPalette::Highlight), dpr));
        row.setLeft(row.left() + 13 + 6);
        const QString expiry = QStringLiteral("· ") + expiryText(item.shareExpires);
        const int expiryWidth = metrics.horizontalAdvance(expiry);
        // The expiry is measured whole and the link gets the rest. For example, a row width of 200
        // and an expiry width of 60 leave the link 134 px, elided in the middle so both ends of
        // the URL stay visible.
        const int linkWidth = qMax(0, row.width() - expiryWidth - 6);
        const QString link = metrics.elidedText(CardTexts::shownLink(*item.shareURL), Qt::ElideMiddle, linkWidth);
        painter->setPen(palette.color(QPalette::WindowText));
        painter->drawText(QRect(row.left(), row.top(), linkWidth, row.height()), Qt::AlignVCenter | Qt::AlignLeft, link);
        painter->setPen(secondary(palette));
        // The expiry starts right after the elided link as drawn, not after the space the link was
        // given, so a short link is not followed by a gap; when space runs out, the expiry is
        // elided at its end.
        const int expiryLeft = row.left() + metrics.horizontalAdvance(link) + 6;
        painter->drawText(QRect(expiryLeft, row.top(), row.right() - expiryLeft, row.height()),
                          Qt::AlignVCenter | Qt::AlignLeft,
                          metrics.elidedText(expiry, Qt::ElideRight, row.right() - expiryLeft));
    }

    painter->setPen(secondary(palette));
    painter->drawText(cardLayout.caption, Qt::AlignVCenter | Qt::AlignLeft,
                      metrics.elidedText(CardTexts::imageCaption(item), Qt::ElideRight, cardLayout.caption.width()));
    paintButtons(painter, cardLayout, palette);
    painter->restore();
}
