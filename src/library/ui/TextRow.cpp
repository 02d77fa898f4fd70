/*
 * Builds one row of the texts tab from a copy of its item: a kind symbol, a folding label, a
 * caption and three tool buttons. The copy and export buttons call the host's callbacks, and the
 * delete button goes straight to the store. TextList calls setItem when the store changes. refresh
 * redraws everything from m_item and reapplies the fold state. An event filter on the text and the
 * caption turns plain clicks into fold toggles.
 */
#include "library/ui/TextRow.h"

#include "library/Store.h"
#include "library/ui/CardDelegate.h"
#include "library/ui/CardTexts.h"
#include "library/ui/FoldingLabel.h"
#include "services/ui/SymbolIcons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

// Any kind other than ocr and ai gets the clipboard symbol.
QString TextRow::symbol(ItemKind kind)
{
    switch (kind) {
    case ItemKind::ocr:
        return QStringLiteral("text.viewfinder");
    case ItemKind::ai:
        return QStringLiteral("sparkles");
    default:
        return QStringLiteral("doc.on.clipboard");
    }
}

TextRow::TextRow(const Item &item, Store &store, std::function<void(const QString &)> onCopy,
                 std::function<void(const Item &)> onExport, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_store(store)
    , m_onCopy(std::move(onCopy))
    , m_onExport(std::move(onExport))
    , m_symbol(new QLabel(this))
    , m_text(new FoldingLabel(this))
    , m_caption(new QLabel(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(10);

    m_symbol->setFixedWidth(20);
    m_symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    row->addWidget(m_symbol, 0, Qt::AlignTop);

    auto *stack = new QVBoxLayout;
    stack->setSpacing(3);
    stack->addWidget(m_text);
    QFont caption = font();
    // The caption uses 85 % of the row's font size; for example, 12 pt becomes 10.2 pt.
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_caption->setFont(caption);
    // Plain text, so an item's caption is never read as rich text.
    m_caption->setTextFormat(Qt::PlainText);
    stack->addWidget(m_caption);
    row->addLayout(stack, 1);

    const struct {
        const char *symbol;
        const char *help;
        std::function<void()> action;
    } buttons[] = {
        {"doc.on.doc", "Copiar", [this] {
             // The callbacks may be empty; a missing one makes its button do nothing.
             if (m_onCopy)
                 m_onCopy(m_item.text.value_or(QString()));
         }},
        {"square.and.arrow.up", "Exportar como .txt", [this] {
             if (m_onExport)
                 m_onExport(m_item);
         }},
        {"trash", "Apagar", [this] { m_store.remove(m_item); }},
    };
    for (const auto &spec : buttons) {
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setIcon(Symbols::icon(QString::fromUtf8(spec.symbol)));
        // The tooltip doubles as the accessible name and as the key that button() looks up.
        button->setToolTip(QString::fromUtf8(spec.help));
        button->setAccessibleName(QString::fromUtf8(spec.help));
        // Reached by Tab but not focused by a mouse click.
        button->setFocusPolicy(Qt::TabFocus);
        // A deleted row must not run on: the action may remove this very row.
        connect(button, &QToolButton::clicked, this, spec.action, Qt::QueuedConnection);
        row->addWidget(button, 0, Qt::AlignTop);
        m_buttons.append(button);
    }

    m_text->installEventFilter(this);
    m_caption->installEventFilter(this);
    refresh();
}

QToolButton *TextRow::button(const QString &help) const
{
    // Matches the tooltip exactly, so callers pass the same Portuguese help text; no match gives
    // nullptr.
    for (QToolButton *button : m_buttons)
        if (button->toolTip() == help)
            return button;
    return nullptr;
}

void TextRow::setItem(const Item &item)
{
    // Equal items skip refresh, leaving the pixmap and labels untouched.
    if (item == m_item)
        return;
    m_item = item;
    refresh();
}

void TextRow::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_text->setFolded(!expanded);
}

void TextRow::refresh()
{
    QPalette secondary = palette();
    QColor colour = secondary.color(QPalette::WindowText);
    // A 55 % alpha copy of the text colour serves as the secondary colour for both the caption and
    // the symbol tint.
    colour.setAlphaF(0.55);
    secondary.setColor(QPalette::WindowText, colour);
    m_caption->setPalette(secondary);
    m_symbol->setPixmap(tintedSymbol(symbol(m_item.kind), 16, colour, devicePixelRatioF()));
    m_text->setFullText(m_item.text.value_or(QString()));
    // Replacing the text must not change the fold, so the current state is reapplied.
    m_text->setFolded(!m_expanded);
    m_caption->setText(CardTexts::textCaption(m_item));
}

// A click on the text or its caption folds or unfolds it; a drag selects text instead.
bool TextRow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressedAt = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Less than 4 px of Manhattan movement counts as a click. For example, a press at
        // (100,100) and a release at (102,101) give 3 px and toggle the fold.
        const bool click = (mouse->globalPosition().toPoint() - m_pressedAt).manhattanLength() < 4;
        if (mouse->button() == Qt::LeftButton && click && !m_text->hasSelectedText())
            setExpanded(!m_expanded);
    }
    // Events are not consumed, so the label still handles presses and selection itself.
    return QWidget::eventFilter(watched, event);
}
