/*
 * Holds the annotation tools' lookup tables and the shared drawing code. `toolFromRaw` turns a
 * button tag back into a `Tool`, and three switches give each tool a log name, a symbol name and a
 * tooltip. The palette and the font are shared with the toolbar and the text field.
 * `drawAnnotation` paints text at its anchor. Every other tool becomes one path stroked with a
 * round-capped, round-joined pen; arrows also get a filled head.
 */
#include "overlay/Annotation.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

std::optional<Tool> toolFromRaw(int raw)
{
    // The valid range comes from the size of `allTools`, 6, so 0…5 convert and everything else
    // gives none. This relies on the enum values matching the array's order.
    if (raw < 0 || raw >= int(allTools.size()))
        return std::nullopt;
    return Tool(raw);
}

QString toolName(Tool tool)
{
    switch (tool) {
    case Tool::rect: return QStringLiteral("rect");
    case Tool::ellipse: return QStringLiteral("ellipse");
    case Tool::line: return QStringLiteral("line");
    case Tool::arrow: return QStringLiteral("arrow");
    case Tool::pen: return QStringLiteral("pen");
    case Tool::text: return QStringLiteral("text");
    }
    // Reached only for a value outside the named cases, which then gives an empty string.
    return {};
}

QString toolSymbol(Tool tool)
{
    switch (tool) {
    case Tool::rect: return QStringLiteral("rectangle");
    case Tool::ellipse: return QStringLiteral("circle");
    case Tool::line: return QStringLiteral("line.diagonal");
    case Tool::arrow: return QStringLiteral("arrow.up.right");
    case Tool::pen: return QStringLiteral("pencil.tip");
    case Tool::text: return QStringLiteral("textformat");
    }
    return {};
}

QString toolTooltip(Tool tool)
{
    switch (tool) {
    case Tool::rect: return QStringLiteral("Retângulo");
    case Tool::ellipse: return QStringLiteral("Elipse");
    case Tool::line: return QStringLiteral("Linha");
    case Tool::arrow: return QStringLiteral("Seta");
    case Tool::pen: return QStringLiteral("Caneta");
    case Tool::text: return QStringLiteral("Texto");
    }
    return {};
}

const QList<QColor> &annotationPalette()
{
    // Built once, on first use. The list's order is the colour buttons' tags 0…6.
    static const QList<QColor> colors = {SystemColors::red,  SystemColors::orange,
                                         SystemColors::yellow, SystemColors::green,
                                         SystemColors::blue, QColor(Qt::white),
                                         QColor(Qt::black)};
    return colors;
}

QFont annotationFont()
{
    QFont font = QGuiApplication::font();
    // A pixel size rather than a point size keeps the text 20 units tall in the painter's
    // coordinates, on screen and in the scaled PNG.
    font.setPixelSize(AnnotationStyle::textPixelSize); // view points, whatever the screen's DPI
    font.setBold(true);
    return font;
}

namespace {

QPainterPath arrowHead(QPointF start, QPointF end)
{
    using namespace AnnotationStyle;
    // The head's two back corners lie `arrowHeadLength` back from the tip, turned ±π/7 from the
    // shaft. Example: start (0,0), end (100,0), so theta 0. The corners are ≈ (83.8, 7.8) and
    // (83.8, −7.8).
    const double theta = std::atan2(end.y() - start.y(), end.x() - start.x());
    QPainterPath head(end);
    head.lineTo(end.x() - arrowHeadLength * std::cos(theta - arrowHeadHalfAngle),
                end.y() - arrowHeadLength * std::sin(theta - arrowHeadHalfAngle));
    head.lineTo(end.x() - arrowHeadLength * std::cos(theta + arrowHeadHalfAngle),
                end.y() - arrowHeadLength * std::sin(theta + arrowHeadHalfAngle));
    head.closeSubpath();
    return head;
}

} // namespace

void drawAnnotation(QPainter &painter, const Annotation &annotation)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor &color = annotation.color;

    if (annotation.tool == Tool::text) {
        painter.setFont(annotationFont());
        painter.setPen(color);
        // The 1e6-sized rect and TextDontClip keep the text on one unclipped run. With top-left
        // alignment, `start` shifted 2 units right is the text's top-left.
        const QPointF topLeft(annotation.start.x() + AnnotationStyle::textOffsetX, annotation.start.y());
        painter.drawText(QRectF(topLeft, QSizeF(1e6, 1e6)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                         annotation.text);
        // The early return needs its own restore to balance the save above.
        painter.restore();
        return;
    }

    const QPointF &start = annotation.start;
    const QPointF &end = annotation.end;
    // Normalising lets a drag in any direction give a non-negative box. Example: start (50,40),
    // end (10,70) gives (10,40) with size 40×30. Only the rectangle and the ellipse use it.
    const QRectF box(std::min(start.x(), end.x()), std::min(start.y(), end.y()),
                     std::abs(start.x() - end.x()), std::abs(start.y() - end.y()));
    QPainterPath path;
    switch (annotation.tool) {
    case Tool::rect:
        path.addRect(box);
        break;
    case Tool::ellipse:
        path.addEllipse(box);
        break;
    case Tool::line:
        path.moveTo(start);
        path.lineTo(end);
        break;
    case Tool::arrow:
        // The head is filled first, and the shaft is stroked over it afterwards with the same
        // colour.
        painter.fillPath(arrowHead(start, end), color);
        path.moveTo(start);
        path.lineTo(end);
        break;
    case Tool::pen:
        // The pen draws from `points`, not from start and end. An empty list leaves the path
        // empty, and nothing is stroked.
        if (!annotation.points.isEmpty()) {
            path.moveTo(annotation.points.first());
            for (qsizetype i = 1; i < annotation.points.size(); ++i)
                path.lineTo(annotation.points[i]);
        }
        break;
    // Text has already returned above; this case only completes the switch.
    case Tool::text:
        break;
    }
    QPen pen(color, AnnotationStyle::strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(path, pen);
    painter.restore();
}
