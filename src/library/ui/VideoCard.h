#pragma once

#include "library/ui/CardDelegate.h"

// The card of a recording: preview with the play symbol and the length badge, two caption
// lines and the row of actions. A click on the preview plays the video.
class VideoCard : public CardDelegate
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 30; // two caption lines

    using CardDelegate::CardDelegate;
    using CardDelegate::layout;

    CardLayout layout(const QRect &rect, const Item &item) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The badge's text: the length, "0:00" when it is unknown.
    static QString badgeText(const Item &item);

protected:
    int cardHeight(const Item &item) const override;
    std::optional<CardAction> previewAction(QEvent::Type type) const override;

private:
    void paintPlaySymbol(QPainter *painter, const QRect &preview) const;
    void paintBadge(QPainter *painter, const QRect &preview, const QString &text, const QFont &base) const;
};
