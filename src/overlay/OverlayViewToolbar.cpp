// The toolbar part of the overlay view, the finished image and the demo preview.
#include "overlay/OverlayView.h"

#include "overlay/OverlayToolbar.h"
#include "overlay/ResultRenderer.h"
#include "overlay/ToolbarPlacement.h"

// Connects each toolbar signal straight to the matching view slot, then hides the toolbar so that
// it stays hidden until showToolbar. The trailing refresh gives the new buttons the current tool
// and colour.
void OverlayView::buildToolbar()
{
    if (m_toolbar)
        return; // built once per overlay; afterwards only hidden, shown and moved
    auto *toolbar = new OverlayToolbar(this);
    connect(toolbar, &OverlayToolbar::toolPicked, this, &OverlayView::pickTool);
    connect(toolbar, &OverlayToolbar::colorPicked, this, &OverlayView::pickColor);
    connect(toolbar, &OverlayToolbar::undoRequested, this, &OverlayView::undo);
    connect(toolbar, &OverlayToolbar::actionRequested, this, &OverlayView::finish);
    connect(toolbar, &OverlayToolbar::reselectRequested, this, &OverlayView::doReselect);
    connect(toolbar, &OverlayToolbar::cancelRequested, this, &OverlayView::doCancel);
    toolbar->hide();
    m_toolbar = toolbar;
    refreshToolbarState();
}

// Does nothing until both the toolbar and a selection exist; toolbarOrigin then places the toolbar
// by the selection, kept inside the view's size.
void OverlayView::positionToolbar()
{
    if (!m_toolbar || !m_selection)
        return;
    const QPointF origin = toolbarOrigin(QSizeF(m_toolbar->size()), size(), *m_selection);
    m_toolbar->move(origin.toPoint());
}

void OverlayView::refreshToolbarState()
{
    if (m_toolbar)
        m_toolbar->refresh(m_tool, m_color);
}

void OverlayView::hideToolbar()
{
    if (m_toolbar)
        m_toolbar->hide();
}

// Raised so that it sits above the view's other children, and positioned only after it is shown,
// so that every call to show also moves it to the current selection.
void OverlayView::showToolbar()
{
    if (!m_toolbar)
        return;
    m_toolbar->show();
    m_toolbar->raise();
    positionToolbar();
}

std::optional<QByteArray> OverlayView::renderSelection(bool annotated) const
{
    // The leading :: calls the free renderer in ResultRenderer rather than this member. It passes
    // the frozen image, the view size, the selection and the annotations.
    return ::renderSelection(SelectionRender{m_frozenImage, size(), m_selection, m_annotations}, annotated);
}

void OverlayView::installPreview(const QRectF &selection)
{
    m_selection = selection;
    const double minX = selection.left(), minY = selection.top();
    const double maxX = selection.right(), maxY = selection.bottom();
    // For a selection at (100, 100, 600, 400): the box runs from (124, 160) to (400, 210), and the
    // arrow starts at (640, 460).
    const QPointF boxStart(minX + 24, minY + 60), arrowStart(maxX - 60, maxY - 40), textAt(maxX - 150, maxY - 36);
    m_annotations = {
        Annotation{Tool::rect, SystemColors::red, boxStart, QPointF(minX + 300, minY + 110), {boxStart}, QString()},
        Annotation{Tool::arrow, SystemColors::orange, arrowStart, QPointF(minX + 310, minY + 90), {arrowStart}, QString()},
        Annotation{Tool::text, SystemColors::orange, textAt, textAt, {}, QStringLiteral("Revisar aqui")},
    };
    m_tool = Tool::arrow;
    m_color = SystemColors::orange;
    buildToolbar();
    // Still needed after buildToolbar, which returns early without refreshing when the toolbar
    // already exists.
    refreshToolbarState();
    showToolbar();
    update();
}
