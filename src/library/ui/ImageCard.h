#pragma once

#include "library/ui/CardDelegate.h"

// The card of a screenshot or clipboard image: preview, share row when the image has a
// public link, caption and the row of actions.
class ImageCard : public CardDelegate
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 22;

    using CardDelegate::CardDelegate;
    using CardDelegate::layout;

    CardLayout layout(const QRect &rect, const Item &item) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    int cardHeight(const Item &item) const override;
    std::optional<CardAction> previewAction(QEvent::Type type) const override;
};
