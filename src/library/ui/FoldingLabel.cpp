/*
 * Keeps the full text apart from what the QLabel shows. While folded, refresh lays the text out at
 * the current width and shows only the first lines, joined by line breaks, with the last one
 * elided; unfolded, the label shows the full text and wraps it itself. Changing the text, the
 * folded state or the width reruns refresh.
 */
#include "library/ui/FoldingLabel.h"

#include <QTextLayout>

FoldingLabel::FoldingLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Ignoring the horizontal size hint lets the layout choose the width instead of the longest
    // line, so the text wraps to the space it is given.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void FoldingLabel::setFullText(const QString &text)
{
    m_text = text;
    m_laidOutWidth = -1;
    refresh();
}

void FoldingLabel::setFolded(bool folded)
{
    m_folded = folded;
    m_laidOutWidth = -1;
    refresh();
}

void FoldingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Only a width change moves the line breaks, so a resize that changes only the height does not
    // rebuild the text.
    if (width() != m_laidOutWidth)
        refresh();
}

// The first lines as the label would wrap them at this width, each ended by a line break,
// the last one elided.
void FoldingLabel::refresh()
{
    m_laidOutWidth = width();
    const int available = qMax(1, contentsRect().width() - 2 * margin());
    QString display = m_text;
    m_truncated = false;
    if (m_folded) {
        QString wrapped = m_text;
        // The swap is one character for one, so positions in the layout match positions in m_text,
        // and the line separator forces a break where a newline stood.
        wrapped.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(wrapped, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        int lastStart = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(available);
            // A fifth line appearing while four are kept means text is left over: six wrapped
            // lines give four shown and m_truncated true.
            if (lines.size() == foldedLines) {
                m_truncated = true;
                break;
            }
            lastStart = line.textStart();
            QString shown = m_text.mid(line.textStart(), line.textLength());
            while (!shown.isEmpty() && shown.back().isSpace())
                shown.chop(1);
            lines.append(shown);
        }
        layout.endLayout();
        if (m_truncated) {
            const QFontMetrics metrics = fontMetrics();
            const QString ellipsis = QStringLiteral("…");
            if (metrics.horizontalAdvance(lines.last() + ellipsis) <= available)
                lines.last() += ellipsis;
            else
                lines.last() = metrics.elidedText(m_text.mid(lastStart).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                                  Qt::ElideRight, available);
            display = lines.join(QLatin1Char('\n'));
        }
    }
    if (display != text())
        setText(display);
}
