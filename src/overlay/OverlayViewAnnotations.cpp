// The annotation part of the overlay view: tools, colours, shapes, text entry and undo.
#include "overlay/OverlayView.h"

#include "overlay/AnnotationTextField.h"
#include "overlay/OverlayToolbar.h"

void OverlayView::pickTool(int tag)
{
    const std::optional<Tool> picked = toolFromRaw(tag);
    if (m_tool && (!picked || picked == m_tool))
        m_tool.reset(); // the active tool's button switches drawing off
    else
        m_tool = picked;
    refreshToolbarState();
}

void OverlayView::pickColor(int tag)
{
    if (tag < 0 || tag >= annotationPalette().size())
        return;
    m_color = annotationPalette().at(tag);
    if (!m_tool)
        m_tool = Tool::arrow;
    refreshToolbarState();
}

void OverlayView::startShape(QPointF p)
{
    // In the list from the start: a click without a drag leaves a zero-size mark undo removes.
    m_annotations.append(Annotation{*m_tool, m_color, p, p, {p}, QString()});
    m_mode.kind = Mode::drawing;
    if (m_selection)
        update(selectionChromeRect(*m_selection).toAlignedRect());
}

void OverlayView::dragShape(QPointF p)
{
    if (m_annotations.isEmpty())
        return;
    Annotation &last = m_annotations.last();
    last.end = p;
    if (last.tool == Tool::pen)
        last.points.append(p);
}

void OverlayView::beginText(QPointF p)
{
    commitText();
    using namespace AnnotationStyle;
    auto *field = new AnnotationTextField(m_color, this);
    field->setGeometry(QRectF(p.x(), p.y() - textFieldLift, textFieldWidth, textFieldHeight).toRect());
    connect(field, &AnnotationTextField::commitRequested, this, &OverlayView::commitText);
    connect(field, &AnnotationTextField::discardRequested, this, [this] {
        if (m_textField)
            m_textField->clear();
        commitText();
    });
    m_textField = field;
    field->show();
    field->setFocus(Qt::MouseFocusReason);
}

void OverlayView::commitText()
{
    if (!m_textField)
        return;
    AnnotationTextField *field = m_textField;
    m_textField = nullptr; // before anything that could move the focus and call back here
    const QString text = field->text().trimmed();
    const QPointF anchor(field->geometry().x(), field->geometry().y() + AnnotationStyle::textFieldLift);
    field->disconnect(this);
    setFocus(Qt::OtherFocusReason);
    field->hide();
    field->deleteLater();
    if (!text.isEmpty())
        m_annotations.append(Annotation{Tool::text, m_color, anchor, anchor, {}, text});
    update();
}

void OverlayView::undo()
{
    if (!m_annotations.isEmpty())
        m_annotations.removeLast();
    update();
}
