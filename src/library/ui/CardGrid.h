#pragma once

#include <QListView>
#include <QPoint>

class ItemListModel;
class ThumbnailCache;

// The virtualised grid of the images and videos tabs: cards of at least 220 points, as
// many columns as fit, 14 points apart and from the edges. Only the cards in sight are
// painted (and so only their thumbnails requested).
class CardGrid : public QListView
{
    Q_OBJECT

public:
    static constexpr int minimumCardWidth = 220;
    static constexpr int gap = 14;

    CardGrid(ItemListModel *model, ThumbnailCache *thumbnails, QWidget *parent = nullptr);

    ItemListModel *itemModel() const { return m_model; }
    ThumbnailCache *thumbnails() const { return m_thumbnails; }

    int columnCount() const { return m_columns; }
    int cardWidth() const { return m_cardWidth; }
    // The pointer over the viewport, or none (-1, -1): cards highlight the button under it.
    QPoint hoverPosition() const { return m_hover; }

    // Repaints the card of the item with `id` if it is in sight.
    void updateItem(const QUuid &id);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;

private:
    void updateColumns();
    void dropHiddenRequests();

    ItemListModel *m_model;
    ThumbnailCache *m_thumbnails;
    int m_columns = 1;
    int m_cardWidth = minimumCardWidth;
    QPoint m_hover{-1, -1};
};
