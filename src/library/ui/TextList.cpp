/*
 * Builds the texts tab as a scroll area of TextRow widgets kept in a per-item map. While the list
 * is hidden, store changes and query changes only mark it stale. sync then runs when the list is
 * shown, or at once if it is visible. It reuses rows, deletes the ones whose items left, and
 * re-seats the rest in store order.
 */
#include "library/ui/TextList.h"

#include "library/Store.h"
#include "library/ui/TextRow.h"

#include <QBoxLayout>
#include <QFrame>
#include <QSet>

TextList::TextList(Store &store, std::function<void(const QString &)> onCopy, std::function<void(const Item &)> onExport,
                   QWidget *parent)
    : QScrollArea(parent)
    , m_store(store)
    , m_onCopy(std::move(onCopy))
    , m_onExport(std::move(onExport))
    , m_content(new QWidget)
    , m_layout(new QVBoxLayout(m_content))
{
    // The content follows the viewport's width; with horizontal scrolling off, rows wrap their
    // text instead.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_layout->setContentsMargins(14, 6, 14, 6);
    m_layout->setSpacing(6);
    // The trailing stretch keeps rows packed at the top; rows are inserted at indexes before it.
    m_layout->addStretch(1);
    setWidget(m_content);

    connect(&m_store, &Store::itemsChanged, this, [this] {
        m_stale = true;
        if (isVisible())
            sync();
    });
}

bool TextList::matches(const Item &item, const QString &query)
{
    if (!isText(item.kind))
        return false;
    return query.isEmpty() || item.text.value_or(QString()).contains(query, Qt::CaseInsensitive);
}

void TextList::setQuery(const QString &query)
{
    // An unchanged query neither marks the list stale nor re-runs sync.
    if (query == m_query)
        return;
    m_query = query;
    m_stale = true;
    if (isVisible())
        sync();
}

QList<TextRow *> TextList::rows() const
{
    return m_order;
}

void TextList::showEvent(QShowEvent *event)
{
    if (m_stale)
        sync();
    QScrollArea::showEvent(event);
}

void TextList::sync()
{
    m_stale = false;
    QList<TextRow *> order;
    QSet<QUuid> kept;
    for (const Item &item : m_store.items()) {
        if (!matches(item, m_query))
            continue;
        TextRow *row = m_rows.value(item.id);
        if (row) {
            // setItem returns early on an equal item, so unchanged rows are not refreshed.
            row->setItem(item);
        } else {
            row = new TextRow(item, m_store, m_onCopy, m_onExport, m_content);
            m_rows.insert(item.id, row);
        }
        order.append(row);
        kept.insert(item.id);
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        // Hidden at once so it leaves the layout now, though it is deleted later.
        it.value()->hide();
        it.value()->deleteLater(); // it may be the sender of the click that removed it
        it = m_rows.erase(it);
    }
    if (order == m_order)
        return;
    // Re-seat the rows in order; they keep their state, only their places change.
    for (TextRow *row : std::as_const(m_order))
        m_layout->removeWidget(row);
    for (int i = 0; i < order.size(); ++i) {
        m_layout->insertWidget(i, order[i]);
        // A child added to an already visible widget stays hidden until it is shown.
        order[i]->show();
    }
    m_order = order;
}
