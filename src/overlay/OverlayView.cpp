/*
 * Implements the overlay editor widget. It turns mouse and key events into selection changes,
 * repaints only what each change touches, and hands the result to onFinish. A press chooses a Mode
 * (creating, moving, resizing or drawing), drags update m_selection according to that mode, and a
 * release either drops a too-small selection or shows the toolbar, or runs the automatic action at
 * once. Each change keeps the previous selection and passes it to updateAround, which picks the
 * repaint region. Painting builds the FrozenBackdrop lazily and delegates to paintOverlay with the
 * current ChromeState.
 */
#include "overlay/OverlayView.h"

#include "overlay/OverlayWindow.h"

#include "overlay/AnnotationTextField.h"
#include "overlay/KeyMap.h"
#include "overlay/OverlayToolbar.h"
#include "platform/KeyCodes.h"
#include "platform/Memory.h"
#include "services/Trace.h"

#include <QBackingStore>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int cancelButtonTop = 16;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The key's letter ignoring modifiers, as the Command shortcuts match it.
QString unmodifiedCharacters(const QKeyEvent *event)
{
    // Letter keys are mapped from the key code rather than taken from the event text, because the
    // text can change when modifiers such as Control are held. Other keys fall back to the
    // lowercased text.
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    return event->text().toLower();
}

} // namespace

OverlayView::OverlayView(const QRectF &frame, const QImage &image, std::optional<ShotAction> autoAction, QWidget *parent)
    : QWidget(parent)
    , m_frozenImage(image)
    , m_autoAction(autoAction)
{
    setGeometry(frame.toRect());
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted: no background fill per frame
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);

    m_cancelButton = new QPushButton(OverlayTexts::cancelButton, this);
    m_cancelButton->setFocusPolicy(Qt::NoFocus);
    m_cancelButton->setCursor(Qt::ArrowCursor);
    m_cancelButton->adjustSize();
    // The cancel button is centred horizontally near the top, after adjustSize has given it its
    // text width.
    m_cancelButton->move(int(frame.width() / 2 - m_cancelButton->width() / 2.0), cancelButtonTop);
    connect(m_cancelButton, &QPushButton::clicked, this, &OverlayView::doCancel);
}

OverlayView::~OverlayView()
{
    // The field loses the focus while the widget tree is torn down: it must not commit into
    // a view that is half destroyed.
    if (m_textField)
        m_textField->disconnect(this);
}

OverlayToolbar *OverlayView::toolbar() const
{
    return m_toolbar;
}

QLineEdit *OverlayView::textField() const
{
    return m_textField;
}

void OverlayView::setIdleCountdown(std::optional<int> seconds)
{
    // An unchanged value returns before any repaint. Otherwise the old and new hint boxes are both
    // repainted, since their widths differ. This happens only while no selection exists, because
    // the hint is painted only then.
    if (seconds == m_idleCountdown)
        return;
    const auto before = m_idleCountdown;
    m_idleCountdown = seconds;
    if (!m_selection)
        update(QRegion(hintRect(bounds(), before).toAlignedRect()) + hintRect(bounds(), seconds).toAlignedRect());
}

// MARK: painting

void OverlayView::paintEvent(QPaintEvent *event)
{
    if (!m_paintedOnce) {
        m_paintedOnce = true;
        // The window's backing store is fresh screen-sized memory every time an overlay
        // opens: mapped all at once it costs far less than a fault per page while the first
        // frame is drawn into it.
        if (QBackingStore *store = backingStore(); store && store->paintDevice()
            && store->paintDevice()->devType() == QInternal::Image) {
            // The store's image is not shared, so bits() hands out its own memory, uncopied.
            auto *image = static_cast<QImage *>(store->paintDevice());
            platform::populatePages(image->bits(), size_t(image->sizeInBytes()));
        }
    }
    const qreal ratio = devicePixelRatioF();
    // The backdrop is built on first paint and rebuilt whenever the device pixel ratio changes,
    // such as on a screen with another ratio. Otherwise the prepared image is reused.
    if (m_backdrop.isNull() || m_backdrop.devicePixelRatio() != ratio)
        m_backdrop = FrozenBackdrop(m_frozenImage, size(), ratio);
    QPainter painter(this);
    // Only the event's region is repainted, which matches the regions that updateAround and
    // setIdleCountdown request.
    paintOverlay(painter, m_backdrop, ChromeState{bounds(), m_selection, &m_annotations, m_idleCountdown},
                 event->region());
    painter.end();
    emit framePainted();
}

void OverlayView::updateAround(const std::optional<QRectF> &before)
{
    // Gaining or losing a selection changes the dimming everywhere, so the whole view is
    // repainted. With no selection both before and after, nothing visible changed.
    if (before.has_value() != m_selection.has_value()) {
        update(); // dimming, hint and label all change
        return;
    }
    if (!m_selection)
        return;
    // While drawing, the selection itself does not move, so its chrome rectangle alone covers the
    // change.
    if (m_mode.kind == Mode::drawing) {
        update(selectionChromeRect(*m_selection).toAlignedRect()); // annotations live inside it
        return;
    }
    update(selectionChangeRegion(*before, *m_selection));
}

// MARK: mouse

QPointF OverlayView::clampedPosition(const QMouseEvent *event) const
{
    // Points outside the widget are clamped into its bounds, so a drag beyond the edge still
    // yields a selection inside the view.
    return clampedToBounds(event->position(), size());
}

void OverlayView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown(clampedPosition(event));
    else if (event->button() == Qt::RightButton)
        rightMouseDown();
    event->accept();
}

void OverlayView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        mouseDragged(clampedPosition(event));
    event->accept();
}

void OverlayView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mouseUp();
    event->accept();
}

void OverlayView::mouseDown(QPointF p)
{
    TRACE(QStringLiteral("mouseDown p=%1,%2 sel=%3 tool=%4 mode=%5")
              .arg(qint64(p.x()))
              .arg(qint64(p.y()))
              .arg(sizeText(m_selection), m_tool ? toolName(*m_tool) : QStringLiteral("nil"), m_mode.description()));
    // Presses are tested in order: text tool inside, another tool inside, a handle, then the body.
    // Any other press starts a new selection and drops the old one together with its annotations.
    if (m_selection) {
        const QRectF selection = *m_selection;
        if (m_tool == Tool::text && containsPoint(selection, p)) {
            beginText(p);
            return;
        }
        if (m_tool && containsPoint(selection, p)) {
            startShape(p);
            return;
        }
        if (const auto h = handle(p)) {
            m_mode = Mode::resizingBy(*h);
            hideToolbar();
            return;
        }
        if (containsPoint(selection, p)) {
            // The grab offset from the top-left corner is kept, so the selection follows the
            // pointer instead of snapping its corner to it.
            m_mode = Mode::movingWith(p - selection.topLeft());
            hideToolbar();
            return;
        }
    }
    const auto before = m_selection;
    m_selection.reset();
    m_annotations.clear();
    hideToolbar();
    m_mode = Mode::creatingFrom(p);
    updateAround(before);
}

void OverlayView::mouseDragged(QPointF p)
{
    const auto before = m_selection;
    switch (m_mode.kind) {
    case Mode::creating:
        // The selection spans from the press point to the current point in whichever direction the
        // drag goes.
        m_selection = spanned(m_mode.point, p);
        break;
    case Mode::moving:
        if (m_selection)
            m_selection = movedInside(*m_selection, p - m_mode.point, size());
        break;
    case Mode::resizing:
        if (m_selection)
            m_selection = ::resize(*m_selection, m_mode.handle, p); // from the current selection
        break;
    case Mode::idle:
        break;
    case Mode::drawing:
        dragShape(p);
        break;
    }
    updateAround(before);
}

void OverlayView::mouseUp()
{
    TRACE(QStringLiteral("mouseUp mode=%1 sel=%2").arg(m_mode.description(), sizeText(m_selection)));
    const auto before = m_selection;
    if (m_selection) {
        // A selection narrower or shorter than minimumSize is treated as a click and dropped. A
        // release after drawing leaves the toolbar as it is.
        if (m_selection->width() < SelectionMetrics::minimumSize || m_selection->height() < SelectionMetrics::minimumSize) {
            m_selection.reset(); // the annotations stay until the next selection clears them
        } else if (m_mode.kind != Mode::drawing) {
            // With an automatic action, the toolbar never appears. The action runs as soon as a
            // valid selection is released.
            if (!m_autoAction) {
                buildToolbar();
                showToolbar();
            } else {
                finish(*m_autoAction);
            }
        }
    }
    // The mode returns to its default after every release, whatever branch ran.
    m_mode = Mode();
    updateAround(before);
}

void OverlayView::rightMouseDown()
{
    // A right click steps back one level: it clears the selection if there is one, and otherwise
    // cancels the capture.
    if (m_selection)
        resetSelection();
    else
        cancelCapture();
}

void OverlayView::resetSelection()
{
    // Open text is committed first, so the field is closed before the annotations are cleared.
    commitText();
    m_selection.reset();
    m_annotations.clear();
    hideToolbar();
    m_mode = Mode();
    update();
}

void OverlayView::nudge(Nudge direction, bool shift)
{
    if (!m_selection)
        return;
    const auto before = m_selection;
    m_selection = nudged(*m_selection, direction, shift, size());
    // The toolbar is moved along with the nudged selection before the repaint.
    positionToolbar();
    updateAround(before);
}

// MARK: keyboard

void OverlayView::keyPressEvent(QKeyEvent *event)
{
    // Key positions are reported in the stored form where the table knows them.
    const auto entry = KeyCodes::forQtKey(event->key());
    // Keys the table knows report its stored code. Others fall back to the native virtual key,
    // which is used only for the trace.
    const qint64 code = entry ? entry->keyCode : qint64(event->nativeVirtualKey());
    TRACE(QStringLiteral("keyDown code=%1 mods=%2").arg(code).arg(event->nativeModifiers()));

    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Escape is never offered as a global shortcut, so it always reaches the overlay. A shortcut
    // that ran consumes the key.
    if (entry && entry->keyCode != KeyCodes::escapeKeyCode && onShortcutKey
        && onShortcutKey(quint32(entry->keyCode), KeyCodes::carbonModifiers(modifiers))) {
        event->accept();
        return;
    }
    const bool command = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = modifiers & Qt::ShiftModifier;
    const std::optional<int> keyCode = entry ? std::optional<int>(entry->keyCode) : std::nullopt;
    // The command depends on the key code, the Command state, the unmodified letter and whether a
    // selection exists. Every key is accepted whether or not it matched.
    switch (keyCommand(keyCode, command, unmodifiedCharacters(event), m_selection.has_value())) {
    case KeyCommand::finishCopy: finish(ShotAction::copy); break;
    case KeyCommand::finishSave: finish(ShotAction::save); break;
    case KeyCommand::escape: handleEscape(); break;
    case KeyCommand::nudgeLeft: nudge(Nudge::left, shift); break;
    case KeyCommand::nudgeRight: nudge(Nudge::right, shift); break;
    case KeyCommand::nudgeDown: nudge(Nudge::down, shift); break;
    case KeyCommand::nudgeUp: nudge(Nudge::up, shift); break;
    case KeyCommand::undo: undo(); break;
    case KeyCommand::none: break;
    }
    event->accept();
}

// MARK: finishing

void OverlayView::handleEscape()
{
    TRACE(QStringLiteral("handleEscape textField=%1").arg(boolText(m_textField)));
    // With a text field open, Escape clears it and commits, which closes it without cancelling the
    // capture. Only without an open field does Escape cancel.
    if (m_textField) {
        m_textField->clear();
        commitText();
        return;
    }
    cancelCapture();
}

void OverlayView::finish(ShotAction action)
{
    TRACE(QStringLiteral("finish(%1) sel=%2 annotations=%3")
              .arg(shotActionName(action), sizeText(m_selection))
              .arg(m_annotations.size()));
    // Open text is committed before rendering, so it can appear in the bytes. Without onFinish,
    // nothing is rendered.
    commitText();
    if (!onFinish)
        return;
    // includesAnnotations decides, per action, whether annotations are drawn into the rendered
    // bytes.
    const auto bytes = renderSelection(includesAnnotations(action));
    const FinishHandler handler = onFinish; // the handler may tear this view down
    handler(action, bytes);
}

void OverlayView::doCancel()
{
    cancelCapture();
}

void OverlayView::cancelCapture()
{
    if (!onFinish)
        return;
    // As in finish, a copy of the handler is called. A cancel reports copy with no bytes, and the
    // missing bytes, not the action, are what mark it as cancelled.
    const FinishHandler handler = onFinish;
    handler(ShotAction::copy, std::nullopt);
}
