#pragma once

#include "library/Item.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <functional>

class Store;

// The store's items that pass a filter, in store order, as a list model. It follows the
// store's change signal with row insertions, removals and changes, so that views keep
// their unchanged rows (and what they hold for them) instead of being reset.
class ItemListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using Filter = std::function<bool(const Item &)>;

    ItemListModel(Store &store, Filter filter, QObject *parent = nullptr);

    Store &store() const { return m_store; }
    const QList<Item> &items() const { return m_items; }
    const Item &item(int row) const { return m_items.at(row); }
    // The row of the item with `id`, or -1.
    int row(const QUuid &id) const { return m_rows.value(id, -1); }

    // Replaces the filter and brings the rows in line with it.
    void setFilter(Filter filter);
    // Brings the rows in line with the store.
    void sync();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

signals:
    // Rows whose item changed in place (its share link, say): their size may differ.
    void itemsUpdated();

private:
    void reindex();

    Store &m_store;
    Filter m_filter;
    QList<Item> m_items;
    QHash<QUuid, int> m_rows;
};
