#pragma once

#include "overlay/Annotation.h"
#include "overlay/OverlayChrome.h"
#include "overlay/Selection.h"
#include "overlay/ShotAction.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AnnotationTextField;
class OverlayToolbar;
class QLineEdit;
class QPushButton;

// The overlay's editor: paints the frozen screen, dims everything outside the selection,
// and lets the user create, move, resize and nudge the selection, annotate it, and finish
// with an action. Geometry is in view points, origin top-left, y downwards.
class OverlayView : public QWidget
{
    Q_OBJECT

public:
    // Called with the action and the PNG bytes; no bytes means the capture was cancelled.
    using FinishHandler = std::function<void(ShotAction, std::optional<QByteArray>)>;

    OverlayView(const QRectF &frame, const QImage &image, std::optional<ShotAction> autoAction,
                QWidget *parent = nullptr);
    ~OverlayView() override;

    FinishHandler onFinish;
    // Offered every key press that could be one of the program's global shortcuts (the
    // overlay holds the keyboard, so the window system hands them here); true when it ran one.
    std::function<bool(quint32 keyCode, quint32 modifiers)> onShortcutKey;

    // The frozen screen image the selection is made on, at its own pixel size.
    const QImage &frozenImage() const { return m_frozenImage; }
    std::optional<ShotAction> autoAction() const { return m_autoAction; }
    const std::optional<QRectF> &selection() const { return m_selection; }
    const QList<Annotation> &annotations() const { return m_annotations; }
    std::optional<Tool> tool() const { return m_tool; }
    const QColor &color() const { return m_color; }
    const Mode &mode() const { return m_mode; }
    OverlayToolbar *toolbar() const;
    QLineEdit *textField() const;
    QPushButton *cancelButton() const { return m_cancelButton; }
    QRectF bounds() const { return QRectF(rect()); }

    // Seconds left before the overlay closes for inactivity, shown in the hint.
    std::optional<int> idleCountdown() const { return m_idleCountdown; }
    void setIdleCountdown(std::optional<int> seconds);

    std::optional<Handle> handle(QPointF p) const { return handleAt(m_selection, p); }
    void resetSelection();
    void nudge(Nudge direction, bool shift);

    // Annotations.
    void pickTool(int tag);
    void pickColor(int tag);
    void beginText(QPointF p);
    void commitText();
    void undo();

    // Toolbar.
    void buildToolbar();
    void positionToolbar();
    void refreshToolbarState();

    // Finishing.
    void handleEscape();
    void finish(ShotAction action);
    void doCancel();
    void doReselect() { resetSelection(); }
    std::optional<QByteArray> renderSelection(bool annotated) const;

    // A fixed selection with sample annotations and the toolbar, for the demo renderer.
    void installPreview(const QRectF &selection);

signals:
    // After every paint; lets callers wait for the first frame.
    void framePainted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void mouseDown(QPointF p);
    void mouseDragged(QPointF p);
    void mouseUp();
    void rightMouseDown();
    QPointF clampedPosition(const QMouseEvent *event) const;
    void hideToolbar();
    void showToolbar();
    void cancelCapture();
    // Repaints what changed between the old and the current selection state.
    void updateAround(const std::optional<QRectF> &before);
    void startShape(QPointF p);
    void dragShape(QPointF p);

    QImage m_frozenImage;
    FrozenBackdrop m_backdrop;
    bool m_paintedOnce = false;
    std::optional<ShotAction> m_autoAction;
    std::optional<QRectF> m_selection;
    std::optional<int> m_idleCountdown;
    QList<Annotation> m_annotations;
    std::optional<Tool> m_tool;
    QColor m_color = SystemColors::red;
    Mode m_mode;
    QPointer<OverlayToolbar> m_toolbar;
    QPointer<AnnotationTextField> m_textField;
    QPushButton *m_cancelButton = nullptr;
};
