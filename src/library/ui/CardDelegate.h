#pragma once

#include "library/Item.h"

#include <QEvent>
#include <QList>
#include <QPersistentModelIndex>
#include <QRect>
#include <QStyledItemDelegate>

#include <optional>

class CardGrid;

// What a click on a card asks for.
enum class CardAction {
    copyImage, share, describe, ocr, exportItem, reveal, remove, // image card
    copyLink, openLink, revoke,                                  // share row
    play, open,                                                  // previews
};

struct CardButton {
    QString symbol;
    QString help;
    CardAction action;
    QRect rect;
    bool destructive = false;
};

// Where the parts of one card sit, in viewport coordinates.
struct CardLayout {
    QRect card;
    QRect preview;
    QRect shareRow;   // empty without a share link
    QRect caption;    // first caption line
    QRect subcaption; // second caption line (videos)
    QList<CardButton> buttons;

    const CardButton *buttonAt(const QPoint &point) const;
    const CardButton *button(CardAction action) const;
};

// The common part of the image and video cards: the rounded container, borderless icon
// buttons with their help texts, clicks turned into `triggered`.
class CardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int margin = 8;
    static constexpr int stackSpacing = 6;
    static constexpr int previewHeight = 140;
    static constexpr int buttonSize = 20;
    static constexpr int buttonSpacing = 1;

    explicit CardDelegate(CardGrid *grid);

    virtual CardLayout layout(const QRect &rect, const Item &item) const = 0;
    CardLayout layout(const QModelIndex &index) const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    void triggered(CardAction action, const Item &item);

protected:
    virtual int cardHeight(const Item &item) const = 0;
    // The preview's own click: `open` on a double click (images), `play` on a click (videos).
    virtual std::optional<CardAction> previewAction(QEvent::Type type) const = 0;

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    const Item &itemAt(const QModelIndex &index) const;
    // Lays out `buttons` right to left, ending at `right`, centred on `row`; gives the left edge.
    static int placeButtons(QList<CardButton> &buttons, int right, const QRect &row);

    void paintBackground(QPainter *painter, const QRect &card, const QPalette &palette) const;
    // The secondary-colour fill and, when decoded, the thumbnail fitted inside; radius 8.
    void paintPreview(QPainter *painter, const QRect &preview, const Item &item, const QPalette &palette) const;
    void paintButtons(QPainter *painter, const CardLayout &layout, const QPalette &palette) const;

    static QColor secondary(const QPalette &palette);
    static QColor tertiary(const QPalette &palette);
    static QFont captionFont(const QFont &base);

    CardGrid *m_grid;

private:
    QPersistentModelIndex m_pressedIndex;
    std::optional<CardAction> m_pressedAction;
    bool m_pressedPreview = false; // a click on the preview is a press and a release on it
};

// A symbol drawn in one colour.
QPixmap tintedSymbol(const QString &symbol, int size, const QColor &color, qreal devicePixelRatio);
