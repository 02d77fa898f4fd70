#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <numbers>
#include <optional>

class QPainter;

// Annotation tools; the raw value is also the tag of the tool's toolbar button.
enum class Tool { rect = 0, ellipse = 1, line = 2, arrow = 3, pen = 4, text = 5 };

inline constexpr std::array<Tool, 6> allTools = {Tool::rect, Tool::ellipse, Tool::line,
                                                 Tool::arrow, Tool::pen, Tool::text};

// None for a raw value outside 0...5.
std::optional<Tool> toolFromRaw(int raw);
QString toolName(Tool tool);    // case name, for the trace log
QString toolSymbol(Tool tool);  // named symbol of its toolbar button
QString toolTooltip(Tool tool);

// One mark drawn inside the selection, in view points (y downwards).
struct Annotation {
    Tool tool = Tool::rect;
    QColor color;
    QPointF start; // where drawing began; the text's anchor
    QPointF end;   // latest drag position; equal to start for text
    QList<QPointF> points; // the pen's path; the mouse-down point for other shapes; empty for text
    QString text;

    bool operator==(const Annotation &) const = default;
};

namespace AnnotationStyle {
inline constexpr double strokeWidth = 3;
inline constexpr double arrowHeadLength = 18;
inline constexpr double arrowHeadHalfAngle = std::numbers::pi / 7;
inline constexpr int textPixelSize = 20;
inline constexpr double textOffsetX = 2;
// The text field sits 4 points above the click, 240 × 28.
inline constexpr double textFieldLift = 4;
inline constexpr double textFieldWidth = 240;
inline constexpr double textFieldHeight = 28;
} // namespace AnnotationStyle

// Close equivalents of the desktop's named colours.
namespace SystemColors {
inline const QColor red{0xff, 0x3b, 0x30};
inline const QColor orange{0xff, 0x95, 0x00};
inline const QColor yellow{0xff, 0xcc, 0x00};
inline const QColor green{0x28, 0xcd, 0x41};
inline const QColor blue{0x00, 0x7a, 0xff};
inline const QColor accent = blue;
} // namespace SystemColors

// The seven colour choices; the index is the tag of the colour button.
const QList<QColor> &annotationPalette();

// The bold 20-point font of text annotations and of the text field.
QFont annotationFont();

// Paints one annotation into the painter's current coordinates. The same routine serves
// the screen (clipped to the selection) and the finished PNG (scaled to its pixels).
void drawAnnotation(QPainter &painter, const Annotation &annotation);
