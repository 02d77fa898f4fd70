/*
 * Builds the floating dark toolbar: tool buttons, one colour swatch per palette entry, undo, the
 * finishing actions, reselect and cancel. The groups are separated by thin lines in a fixed-size
 * horizontal layout. Each click becomes a signal carrying a tool tag, a palette index or a
 * ShotAction, so the owner reacts without touching the buttons. Buttons carry "tag" and "symbol"
 * properties that refresh reads back to retint the active tool and redraw the swatches. The colour
 * buttons have no icon until refresh first runs.
 */
#include "overlay/OverlayToolbar.h"

#include "overlay/ColorSwatch.h"
#include "overlay/IconTint.h"
#include "services/ui/SymbolIcons.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QToolButton>

namespace {

// The panel is dark, so idle icons take a light label colour.
const QColor labelColor(0xe6, 0xe6, 0xe6);

} // namespace

OverlayToolbar::OverlayToolbar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("overlayToolbar"));
    setAttribute(Qt::WA_StyledBackground);
    // The stylesheet targets the panel by object name, so only the panel gets the rounded dark
    // background. Its buttons stay transparent until hovered.
    setStyleSheet(QStringLiteral("#overlayToolbar { background: rgba(32, 32, 34, 225); border-radius: %1px; }"
                                 "QToolButton { border: none; background: transparent; }"
                                 "QToolButton:hover { background: rgba(255, 255, 255, 30); border-radius: 5px; }")
                      .arg(cornerRadius));
    auto *stack = new QHBoxLayout(this);
    stack->setSpacing(spacing);
    stack->setContentsMargins(8, 4, 8, 4);
    // SetFixedSize pins the panel to its layout's size hint, so the adjustSize at the end gives
    // the final size.
    stack->setSizeConstraint(QLayout::SetFixedSize);

    // A tool button's tag is its enum value, which refresh compares with the active tool.
    for (Tool tool : allTools) {
        QToolButton *button = addSymbolButton(toolSymbol(tool), toolTooltip(tool), int(tool));
        connect(button, &QToolButton::clicked, this, [this, tool] { emit toolPicked(int(tool)); });
        m_toolButtons.append(button);
    }
    addSeparator();
    // A colour button's tag is its palette index. refresh uses that index to look up the swatch
    // colour.
    for (int index = 0; index < annotationPalette().size(); ++index) {
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(colorButtonWidth, buttonSize);
        button->setIconSize(QSize(int(ColorSwatch::size), int(ColorSwatch::size)));
        button->setProperty("tag", index);
        connect(button, &QToolButton::clicked, this, [this, index] { emit colorPicked(index); });
        stack->addWidget(button);
        m_colorButtons.append(button);
    }
    addSeparator();
    // Undo and the action buttons all take tag 0. Only their tooltips tell them apart, which is
    // what buttonWithTooltip relies on.
    QToolButton *undo = addSymbolButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Desfazer (⌘Z)"), 0);
    connect(undo, &QToolButton::clicked, this, &OverlayToolbar::undoRequested);
    m_otherButtons.append(undo);
    addSeparator();
    const struct {
        const char *symbol;
        QString tooltip;
        ShotAction action;
    } actions[] = {
        {"sparkles", QStringLiteral("Descrever com IA"), ShotAction::describe},
        {"text.viewfinder", QStringLiteral("Extrair texto (OCR)"), ShotAction::ocr},
        {"link", QStringLiteral("Compartilhar por link público"), ShotAction::share},
        {"square.and.arrow.down", QStringLiteral("Salvar (⌘S)"), ShotAction::save},
        {"doc.on.doc", QStringLiteral("Copiar (⌘C / Enter)"), ShotAction::copy},
    };
    for (const auto &entry : actions) {
        QToolButton *button = addSymbolButton(QString::fromLatin1(entry.symbol), entry.tooltip, 0);
        // The action is copied into a local so the lambda captures a value, not an entry of an
        // array that dies with the constructor.
        const ShotAction action = entry.action;
        connect(button, &QToolButton::clicked, this, [this, action] { emit actionRequested(action); });
        m_otherButtons.append(button);
    }
    QToolButton *reselect = addSymbolButton(QStringLiteral("rectangle.dashed"), QStringLiteral("Refazer seleção (botão direito)"), 0);
    connect(reselect, &QToolButton::clicked, this, &OverlayToolbar::reselectRequested);
    m_otherButtons.append(reselect);
    QToolButton *cancel = addSymbolButton(QStringLiteral("xmark"), QStringLiteral("Cancelar captura (Esc)"), 0);
    connect(cancel, &QToolButton::clicked, this, &OverlayToolbar::cancelRequested);
    m_otherButtons.append(cancel);

    adjustSize();
}

// Buttons are appended to the layout in call order, which is their left-to-right order. The icon
// is tinted with the label colour at the widget's current pixel ratio.
QToolButton *OverlayToolbar::addSymbolButton(const QString &symbol, const QString &tooltip, int tag)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus); // the overlay keeps the keyboard
    button->setFixedSize(buttonSize, buttonSize);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(tooltip);
    button->setAccessibleDescription(tooltip);
    button->setProperty("tag", tag);
    button->setProperty("symbol", symbol);
    button->setIcon(tintedIcon(Symbols::icon(symbol), labelColor, iconSize, devicePixelRatioF()));
    layout()->addWidget(button);
    return button;
}

// The separator is a 1-pixel line between groups. elements() returns separators along with the
// buttons.
void OverlayToolbar::addSeparator()
{
    auto *separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFixedSize(1, separatorHeight);
    separator->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 60);"));
    layout()->addWidget(separator);
}

// This walks the layout rather than the button lists, so separators are included and the order
// matches the screen.
QList<QWidget *> OverlayToolbar::elements() const
{
    QList<QWidget *> widgets;
    for (int i = 0; i < layout()->count(); ++i)
        if (QWidget *widget = layout()->itemAt(i)->widget())
            widgets.append(widget);
    return widgets;
}

// Only undo, the actions, reselect and cancel are searched, not the tools or colours. The first
// match wins.
QToolButton *OverlayToolbar::buttonWithTooltip(const QString &tooltip) const
{
    for (QToolButton *button : m_otherButtons)
        if (button->toolTip() == tooltip)
            return button;
    return nullptr;
}

void OverlayToolbar::refresh(std::optional<Tool> tool, const QColor &color)
{
    const qreal ratio = devicePixelRatioF();
    // Each tool icon is re-tinted from its stored symbol: accent for the active tool, the label
    // colour otherwise. With no tool, none is highlighted.
    for (QToolButton *button : m_toolButtons) {
        const int tag = button->property("tag").toInt();
        const bool active = tool && int(*tool) == tag;
        button->setProperty("highlighted", active);
        button->setIcon(tintedIcon(Symbols::icon(button->property("symbol").toString()),
                                   active ? SystemColors::accent : labelColor, iconSize, ratio));
    }
    for (QToolButton *button : m_colorButtons) {
        // A swatch is selected only when its palette colour equals color exactly. If none matches,
        // every swatch is drawn unselected.
        const QColor swatch = annotationPalette().at(button->property("tag").toInt());
        const bool selected = swatch == color;
        button->setProperty("selected", selected);
        button->setIcon(QIcon(QPixmap::fromImage(swatchImage(swatch, selected, SystemColors::accent, ratio))));
    }
}
