/*
 * Keeps a filtered copy of the store's items. It turns each store change into the fewest row
 * removals, insertions and in-place changes, and falls back to a full reset when kept items change
 * order. sync does the work and reindex rebuilds the id-to-row map after it. The constructor and
 * setFilter both run sync at once.
 */
#include "library/ui/ItemListModel.h"

#include "library/Store.h"

#include <QSet>

ItemListModel::ItemListModel(Store &store, Filter filter, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
    , m_filter(std::move(filter))
{
    connect(&m_store, &Store::itemsChanged, this, &ItemListModel::sync);
    sync();
}

void ItemListModel::setFilter(Filter filter)
{
    m_filter = std::move(filter);
    sync();
}

int ItemListModel::rowCount(const QModelIndex &parent) const
{
    // Flat list: no child rows exist under any valid parent.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Item &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Gives the text when the item has one, else the file path, else an empty string.
        return item.text.value_or(item.file.value_or(QString()));
    case Qt::UserRole:
        return item.id;
    default:
        return {};
    }
}

void ItemListModel::reindex()
{
    m_rows.clear();
    m_rows.reserve(m_items.size());
    for (int i = 0; i < m_items.size(); ++i)
        m_rows.insert(m_items[i].id, i);
}

// Removals first (runs from the end), then insertions in order; what is left must keep its
// relative order (the store only prepends, removes and edits in place), otherwise reset.
void ItemListModel::sync()
{
    QList<Item> wanted;
    for (const Item &item : m_store.items())
        if (m_filter(item))
            wanted.append(item);

    QSet<QUuid> wantedIds;
    wantedIds.reserve(wanted.size());
    for (const Item &item : std::as_const(wanted))
        wantedIds.insert(item.id);

    // Works from the end, so removing a run never shifts rows not yet visited. For example, with
    // items A, B, C, D and only A and D wanted, rows 1–2 go in one removal.
    for (int last = int(m_items.size()) - 1; last >= 0;) {
        if (wantedIds.contains(m_items[last].id)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !wantedIds.contains(m_items[first - 1].id))
            --first;
        beginRemoveRows({}, first, last);
        m_items.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }

    // Each kept item must appear in `wanted` in the same relative order.
    for (int i = 0, j = 0; i < m_items.size(); ++i, ++j) {
        // j never moves back, so this checks that the kept items form a subsequence of wanted; any
        // swap forces the reset.
        while (j < wanted.size() && wanted[j].id != m_items[i].id)
            ++j;
        if (j == wanted.size()) {
            beginResetModel();
            m_items = wanted;
            reindex();
            endResetModel();
            emit itemsUpdated();
            return;
        }
    }

    bool updated = false;
    int i = 0;
    while (i < wanted.size()) {
        if (i < m_items.size() && m_items[i].id == wanted[i].id) {
            if (!(m_items[i] == wanted[i])) {
                m_items[i] = wanted[i];
                emit dataChanged(index(i), index(i));
                updated = true;
            }
            ++i;
            continue;
        }
        // Collects the new items up to the next kept one. For example, with A and D kept and X, A,
        // Y, D wanted, X is inserted at 0 and then Y at 2.
        int end = i; // wanted[i, end) are new
        while (end < wanted.size() && (i >= m_items.size() || wanted[end].id != m_items[i].id))
            ++end;
        beginInsertRows({}, i, end - 1);
        for (int k = i; k < end; ++k)
            m_items.insert(k, wanted[k]);
        endInsertRows();
        i = end;
    }
    reindex();
    // Plain insertions and removals do not emit itemsUpdated; only in-place edits do, since they
    // may change a row's size.
    if (updated)
        emit itemsUpdated();
}
