#include "services/ui/ToastPanel.h"

#include "services/ui/SymbolIcons.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

ToastPanel::ToastPanel(const QString &text, const QString &symbol)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::NoDropShadowWindowHint)
    , m_icon(new QLabel(this))
    , m_label(new QLabel(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(text); // what window lists and accessibility tools read out

    // The icon keeps its place when the symbol is unknown.
    m_icon->setFixedSize(iconSize, iconSize);
    const QIcon icon = Symbols::icon(symbol);
    if (!icon.isNull()) {
        // Tinted with the accent colour, like a template symbol.
        QPixmap pixmap = icon.pixmap(QSize(iconSize, iconSize), devicePixelRatioF());
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), palette().color(QPalette::Highlight).lighter(130));
        tint.end();
        m_icon->setPixmap(pixmap);
    }

    m_label->setFont(labelFont());
    m_label->setTextFormat(Qt::PlainText); // texts come from providers and file names too
    m_label->setText(layoutLines(text, labelFont(), maxTextWidth, maxLines).join(QLatin1Char('\n')));
    setAccessibleName(text); // whole, even where the label cuts it short
    QPalette labelPalette = m_label->palette();
    labelPalette.setColor(QPalette::WindowText, QColor(255, 255, 255, 235));
    m_label->setPalette(labelPalette);

    auto *stack = new QHBoxLayout(this);
    stack->setSpacing(8);
    stack->setContentsMargins(14, 10, 16, 10);
    stack->addWidget(m_icon, 0, Qt::AlignVCenter);
    stack->addWidget(m_label, 0, Qt::AlignVCenter);
    stack->setSizeConstraint(QLayout::SetFixedSize);
}

QString ToastPanel::shownText() const
{
    return m_label->text();
}

bool ToastPanel::hasIcon() const
{
    return !m_icon->pixmap().isNull();
}

QFont ToastPanel::labelFont()
{
    QFont font;
    // Lengths of the panel are device-independent pixels throughout, the text size included.
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    return font;
}

QStringList ToastPanel::layoutLines(const QString &original, const QFont &font, int width, int lines)
{
    // A line feed in the message starts a new line, as in a label.
    QString text = original;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList result;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (result.size() == lines - 1) {
            // The last line allowed takes the rest of the text, cut at the width.
            const QString rest = text.mid(line.textStart()).simplified();
            result << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        result << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return result;
}

void ToastPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(background, QColor(28, 28, 30, 215));
    painter.setPen(QColor(255, 255, 255, 40));
    painter.drawPath(background);
}
