#pragma once

#include "library/Item.h"

#include <QHash>
#include <QScrollArea>

#include <functional>

class QVBoxLayout;
class Store;
class TextRow;

// The texts tab: one TextRow per text item that matches the search, in store order. Rows
// are kept per item across store changes and searches (with their folded state); only
// new items get new rows. While hidden, changes are only noted and applied when shown.
class TextList : public QScrollArea
{
    Q_OBJECT

public:
    TextList(Store &store, std::function<void(const QString &)> onCopy, std::function<void(const Item &)> onExport,
             QWidget *parent = nullptr);

    void setQuery(const QString &query);
    const QString &query() const { return m_query; }

    // Whether an item belongs in the list: a text kind whose text (an absent one counts as
    // empty) contains the query, ignoring case.
    static bool matches(const Item &item, const QString &query);

    QList<TextRow *> rows() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sync();

    Store &m_store;
    std::function<void(const QString &)> m_onCopy;
    std::function<void(const Item &)> m_onExport;
    QString m_query;
    QWidget *m_content;
    QVBoxLayout *m_layout;
    QHash<QUuid, TextRow *> m_rows;
    QList<TextRow *> m_order;
    bool m_stale = true;
};
