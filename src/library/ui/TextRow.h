#pragma once

#include "library/Item.h"

#include <QWidget>

#include <functional>

class FoldingLabel;
class QLabel;
class QToolButton;
class Store;

// One text of the texts tab: the symbol of its kind, the text (four lines until a click
// unfolds it), the caption, and the copy, export and delete buttons.
class TextRow : public QWidget
{
    Q_OBJECT

public:
    TextRow(const Item &item, Store &store, std::function<void(const QString &)> onCopy,
            std::function<void(const Item &)> onExport, QWidget *parent = nullptr);

    const Item &item() const { return m_item; }
    void setItem(const Item &item);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    FoldingLabel *textLabel() const { return m_text; }
    QLabel *captionLabel() const { return m_caption; }
    QToolButton *button(const QString &help) const;

    // The symbol shown for a text kind.
    static QString symbol(ItemKind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    Item m_item;
    Store &m_store;
    std::function<void(const QString &)> m_onCopy;
    std::function<void(const Item &)> m_onExport;
    bool m_expanded = false;
    QLabel *m_symbol;
    FoldingLabel *m_text;
    QLabel *m_caption;
    QList<QToolButton *> m_buttons;
    QPoint m_pressedAt;
};
