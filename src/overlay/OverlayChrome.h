#pragma once

#include "overlay/Annotation.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class QRegion;

namespace OverlayTexts {
inline const QString cancelButton = QStringLiteral("✕  Cancelar  (Esc)");
inline const QString hint = QStringLiteral("Arraste para selecionar · botão direito refaz · Esc cancela");
inline const QString countdownPrefix = QStringLiteral(" · fecha sozinho em ");
} // namespace OverlayTexts

namespace ChromeMetrics {
inline constexpr double hintTop = 64;
inline constexpr double labelLift = 24;   // the size label sits this far above the selection
inline constexpr double labelMinTop = 4;
inline constexpr double boxPaddingX = 8;
inline constexpr double boxPaddingY = 3;
inline constexpr double boxRadius = 6;
inline constexpr double boxAlpha = 0.7;
inline constexpr int labelPixelSize = 12;
} // namespace ChromeMetrics

// The frozen image prepared once for the screen, at the display's pixel size in the
// display's native format, so that a repaint copies pixels without scaling or converting.
class FrozenBackdrop
{
public:
    FrozenBackdrop() = default;
    FrozenBackdrop(const QImage &image, QSizeF viewSize, qreal devicePixelRatio);

    qreal devicePixelRatio() const { return m_ratio; }
    bool isNull() const { return m_plain.isNull(); }
    // Copies the view rectangle `area` (points) of the image, dimmed outside the selection.
    void paint(QPainter &painter, const QRectF &area, bool dimmed) const;

private:
    QImage m_plain;
    qreal m_ratio = 1;
};

// What the overlay paints, besides the backdrop.
struct ChromeState {
    QRectF bounds;
    std::optional<QRectF> selection;
    const QList<Annotation> *annotations = nullptr;
    std::optional<int> idleCountdown;
};

// The hint text, with the countdown while it runs.
QString hintText(std::optional<int> idleCountdown);

// Paints the whole overlay picture into `region` (view points).
void paintOverlay(QPainter &painter, const FrozenBackdrop &backdrop, const ChromeState &state, const QRegion &region);

// A label box: 12-point medium white text on a rounded black box at alpha 0.7; its top-left
// corner at `at`, or centred horizontally on it. Returns the box.
QRectF drawTextBox(QPainter &painter, const QString &text, QPointF at, bool centered);
QRectF textBoxRect(const QString &text, QPointF at, bool centered);

// Everything painted because of a selection: frame, handles and size label.
QRectF selectionChromeRect(const QRectF &selection);
// What must be repainted when the selection goes from `before` to `after`: the frames,
// handles and labels of both, and the band between them; not the part inside both, whose
// pixels do not change.
QRegion selectionChangeRegion(const QRectF &before, const QRectF &after);
QRectF hintRect(const QRectF &bounds, std::optional<int> idleCountdown);
