#include "library/ui/CardGrid.h"

#include "library/ui/ItemListModel.h"
#include "library/ui/ThumbnailCache.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QStyle>

CardGrid::CardGrid(ItemListModel *model, ThumbnailCache *thumbnails, QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_thumbnails(thumbnails)
{
    setModel(model);
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setLayoutMode(QListView::Batched); // large libraries are laid out in steps
    setBatchSize(200);
    setSpacing(gap / 2); // around each card: 14 between cards, 7 + the margin at the edges
    setViewportMargins(gap / 2, gap / 2, gap / 2, gap / 2);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setSingleStep(24);
    viewport()->setAutoFillBackground(false);

    connect(m_thumbnails, &ThumbnailCache::loaded, this, &CardGrid::updateItem);
    // A card that changed in place (shared, revoked) may change height.
    connect(m_model, &ItemListModel::itemsUpdated, this, [this] { scheduleDelayedItemsLayout(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { dropHiddenRequests(); });
    updateColumns();
}

void CardGrid::updateItem(const QUuid &id)
{
    const int row = m_model->row(id);
    if (row >= 0)
        viewport()->update(visualRect(m_model->index(row)));
}

void CardGrid::updateColumns()
{
    // The width the list lays cards out in: the viewport without its margins, less the
    // scroll bar's room, which it keeps free whether or not the bar shows. Each card takes
    // its width plus `gap` of spacing, and a row wraps once it would reach the last pixel.
    const int available = maximumViewportSize().width()
        - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) - 1;
    const int columns = qMax(1, available / (minimumCardWidth + gap));
    const int width = qMax(minimumCardWidth, available / columns - gap);
    if (columns == m_columns && width == m_cardWidth)
        return;
    m_columns = columns;
    m_cardWidth = width;
    scheduleDelayedItemsLayout();
}

void CardGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    updateColumns();
}

void CardGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint previous = m_hover;
    m_hover = event->position().toPoint();
    const QModelIndex before = indexAt(previous);
    const QModelIndex now = indexAt(m_hover);
    if (before.isValid() && before != now)
        viewport()->update(visualRect(before));
    if (now.isValid())
        viewport()->update(visualRect(now));
    QListView::mouseMoveEvent(event);
}

void CardGrid::leaveEvent(QEvent *event)
{
    const QModelIndex before = indexAt(m_hover);
    m_hover = QPoint(-1, -1);
    if (before.isValid())
        viewport()->update(visualRect(before));
    QListView::leaveEvent(event);
}

void CardGrid::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    dropHiddenRequests();
}

void CardGrid::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QListView::rowsInserted(parent, start, end);
    dropHiddenRequests();
}

// Decodes wait in a queue; the ones for cards that are no longer in sight are dropped, so a
// fast scroll through the library does not decode everything it passed.
void CardGrid::dropHiddenRequests()
{
    if (m_thumbnails->pendingCount() == 0)
        return;
    const QRect sight = viewport()->rect().adjusted(0, -viewport()->height() / 2, 0, viewport()->height() / 2);
    QSet<QUuid> wanted;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (visualRect(m_model->index(row)).intersects(sight))
            wanted.insert(m_model->item(row).id);
    m_thumbnails->keepOnly(wanted);
}
