/*
 * Builds the settings' caption labels and recolours them: label() makes a small wrapping
 * plain-text label in the placeholder colour, and setColored() later turns one into a coloured
 * status line.
 */
#include "services/ui/Caption.h"

#include <QLabel>

namespace Caption {

QLabel *label(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    // The size is 85% of the label's default, so a 10-point default becomes 8.5 points.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

void setColored(QLabel *label, const QString &text, const QColor &color)
{
    label->setText(text);
    // label() set the PlaceholderText role, so the role must go back to WindowText before the
    // palette colour set below can show.
    label->setForegroundRole(QPalette::WindowText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace Caption
