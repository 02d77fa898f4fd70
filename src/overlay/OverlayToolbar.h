#pragma once

#include "overlay/Annotation.h"
#include "overlay/ShotAction.h"

#include <QFrame>
#include <QList>

#include <optional>

class QToolButton;

// The floating toolbar beside the selection: tools, colours, undo and the finishing
// actions, left to right, in a rounded dark panel.
class OverlayToolbar : public QFrame
{
    Q_OBJECT

public:
    static constexpr int buttonSize = 28;
    static constexpr int iconSize = 20;
    static constexpr int colorButtonWidth = 20;
    static constexpr int separatorHeight = 18;
    static constexpr int spacing = 4;
    static constexpr int cornerRadius = 10;

    explicit OverlayToolbar(QWidget *parent = nullptr);

    const QList<QToolButton *> &toolButtons() const { return m_toolButtons; }
    const QList<QToolButton *> &colorButtons() const { return m_colorButtons; }
    // Every element in order; separators are plain QFrames.
    QList<QWidget *> elements() const;
    // The button with this tooltip (actions and undo), or null.
    QToolButton *buttonWithTooltip(const QString &tooltip) const;

    // Highlights the active tool and draws the swatches, the current colour larger.
    void refresh(std::optional<Tool> tool, const QColor &color);

signals:
    void toolPicked(int tag);
    void colorPicked(int tag);
    void undoRequested();
    void actionRequested(ShotAction action);
    void reselectRequested();
    void cancelRequested();

private:
    QToolButton *addSymbolButton(const QString &symbol, const QString &tooltip, int tag);
    void addSeparator();

    QList<QToolButton *> m_toolButtons;
    QList<QToolButton *> m_colorButtons;
    QList<QToolButton *> m_otherButtons;
};
