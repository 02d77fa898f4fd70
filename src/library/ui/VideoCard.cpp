/*
 * Works out where each part of a video card goes and paints it. `layout` splits the card's rect
 * into a preview, a bottom row with four action buttons at the right, and two caption lines that
 * take the width the buttons leave. `paint` takes that layout and draws the background and the
 * preview. It then draws the play symbol and the length badge, both clipped to the preview's
 * rounded corners, and finally the captions and the buttons. `cardHeight` adds up the same
 * vertical pieces that `layout` stacks, so the grid's rows fit the cards. Releasing the mouse on
 * the preview maps to the play action.
 */
#include "library/ui/VideoCard.h"

#include "library/ui/CardGrid.h"
#include "library/ui/CardTexts.h"
#include "services/Duration.h"

#include <QPainter>
#include <QPainterPath>

QString VideoCard::badgeText(const Item &item)
{
    // A missing duration is formatted as zero seconds, so the badge always has text.
    return formatDuration(item.duration.value_or(0));
}

int VideoCard::cardHeight(const Item &) const
{
    // This must stay in step with `layout`: top margin, preview, spacing, the 30-pixel caption
    // row, bottom margin. If one changes without the other, the buttons get clipped or leave a
    // gap.
    return margin + previewHeight + stackSpacing + rowHeight + margin;
}

std::optional<CardAction> VideoCard::previewAction(QEvent::Type type) const
{
    // Only the release plays the video. A press, a double click or a move gives no action, so
    // pressing and dragging off the preview plays nothing.
    return type == QEvent::MouseButtonRelease ? std::optional(CardAction::play) : std::nullopt;
}

CardLayout VideoCard::layout(const QRect &rect, const Item &) const
{
    CardLayout result;
    result.card = rect;
    // `inner` is the card minus `margin` on all four sides. The preview and the bottom row both
    // span its full width.
    const QRect inner = rect.adjusted(margin, margin, -margin, -margin);
    result.preview = QRect(inner.left(), inner.top(), inner.width(), previewHeight);
    // `QRect::bottom()` is top + height − 1, so the +1 starts the row just past the preview, and
    // then `stackSpacing` is added.
    const QRect bottom(inner.left(), result.preview.bottom() + 1 + stackSpacing, inner.width(), rowHeight);
    result.buttons = {
        {QStringLiteral("play.fill"), QStringLiteral("Reproduzir"), CardAction::play, {}},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("Exportar…"), CardAction::exportItem, {}},
        {QStringLiteral("folder"), QStringLiteral("Mostrar na pasta"), CardAction::reveal, {}},
        {QStringLiteral("trash"), QStringLiteral("Apagar"), CardAction::remove, {}},
    };
    // The buttons are placed against the row's right edge (one past `bottom.right()`). The
    // returned x is taken as where the free space for text ends.
    const int left = placeButtons(result.buttons, bottom.right() + 1, bottom);
    // This leaves a 4-pixel gap before the first button. If the buttons fill the row, the width
    // clamps to 0 and the captions elide to nothing.
    const int textWidth = qMax(0, left - bottom.left() - 4);
    // With rowHeight 30, half = 14. The caption covers rows 0–13 and the subcaption rows 15–28,
    // with one pixel between them.
    const int half = (rowHeight - 1) / 2;
    result.caption = QRect(bottom.left(), bottom.top(), textWidth, half);
    result.subcaption = QRect(bottom.left(), bottom.top() + half + 1, textWidth, half);
    return result;
}

void VideoCard::paintPlaySymbol(QPainter *painter, const QRect &preview) const
{
    // A 36-point filled circle with the triangle cut out, white at 0.9 over a soft shadow.
    const QPointF centre = QRectF(preview).center();
    const qreal radius = 18;
    // Three shadow discs of radius 21, 20 and 19, each with alpha int(255·0.33/3) = 28. They
    // overlap, so the shadow darkens towards the 18-point circle drawn over them.
    for (int ring = 3; ring >= 1; --ring) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, int(255 * 0.33 / 3)));
        painter->drawEllipse(centre, radius + ring, radius + ring);
    }
    QPainterPath symbol;
    symbol.addEllipse(centre, radius, radius);
    QPainterPath triangle;
    // The triangle points right: from (−5.5, −9) and (−5.5, 9) to (10, 0) around the centre.
    // Subtracting it from the circle leaves a hole that shows the preview through.
    triangle.moveTo(centre + QPointF(-5.5, -9));
    triangle.lineTo(centre + QPointF(10, 0));
    triangle.lineTo(centre + QPointF(-5.5, 9));
    triangle.closeSubpath();
    painter->setBrush(QColor(255, 255, 255, int(255 * 0.9)));
    painter->drawPath(symbol.subtracted(triangle));
}

void VideoCard::paintBadge(QPainter *painter, const QRect &preview, const QString &text, const QFont &base) const
{
    QFont font = base;
    // The badge uses three quarters of the item font and asks for a monospace face, so the digits
    // keep a steady width.
    font.setPointSizeF(base.pointSizeF() * 0.75);
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    const QFontMetrics metrics(font);
    // Padding is 5 pixels on each side and 2 above and below the text.
    const QSize size(metrics.horizontalAdvance(text) + 10, metrics.height() + 4);
    // The badge sits 6 pixels inside the preview's bottom-right corner. The +1 offsets `right()`
    // being left + width − 1. Example: preview right 199 and badge width 50 give left 144, so the
    // badge covers 144–193 and leaves 194–199 free.
    const QRect badge(preview.right() - 6 - size.width() + 1, preview.bottom() - 6 - size.height() + 1, size.width(),
                      size.height());
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, int(255 * 0.65)));
    painter->drawRoundedRect(QRectF(badge), 4, 4);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(badge, Qt::AlignCenter, text);
}

void VideoCard::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Item &item = itemAt(index);
    const CardLayout cardLayout = layout(option.rect, item);
    const QPalette &palette = option.palette;
    // This outer save pairs with the final restore, so the font, pen and brush set below do not
    // leak to the next cell.
    painter->save();
    paintBackground(painter, cardLayout.card, palette);
    paintPreview(painter, cardLayout.preview, item, palette);
    // The inner save limits the rounded clip to the symbol and the badge. The restore before the
    // captions keeps the text and buttons from being cut.
    painter->save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(cardLayout.preview), 8, 8);
    painter->setClipPath(clip);
    paintPlaySymbol(painter, cardLayout.preview);
    paintBadge(painter, cardLayout.preview, badgeText(item), option.font);
    painter->restore();

    const QFont caption = captionFont(option.font);
    const QFontMetrics metrics(caption);
    painter->setFont(caption);
    painter->setPen(secondary(palette));
    // The caption is bottom-aligned and the subcaption top-aligned, so the two lines meet at the
    // middle of the row. Both are elided to the width `layout` gave them.
    painter->drawText(cardLayout.caption, Qt::AlignBottom | Qt::AlignLeft,
                      metrics.elidedText(CardTexts::videoCaption(item), Qt::ElideRight, cardLayout.caption.width()));
    painter->setPen(tertiary(palette));
    painter->drawText(cardLayout.subcaption, Qt::AlignTop | Qt::AlignLeft,
                      metrics.elidedText(item.source.value_or(QString()), Qt::ElideRight, cardLayout.subcaption.width()));
    paintButtons(painter, cardLayout, palette);
    painter->restore();
}
