/*
 * A borderless line edit styled to look like a text annotation while it is typed. It uses the
 * annotation font, a transparent background and the chosen colour. Return or Enter emits
 * `commitRequested`, Escape emits `discardRequested`, and losing the focus also commits. The
 * receiver may therefore get a commit request more than once for one edit, for example Return
 * followed by the loss of focus.
 */
#include "overlay/AnnotationTextField.h"

#include "overlay/Annotation.h"

#include <QKeyEvent>

AnnotationTextField::AnnotationTextField(const QColor &color, QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFont(annotationFont());
    setPlaceholderText(QStringLiteral("Digite…"));
    QPalette colors = palette();
    // The colour is set in the palette and again in the style sheet, which uses HexArgb so that
    // the colour's alpha is kept.
    colors.setColor(QPalette::Text, color);
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Window, Qt::transparent);
    setPalette(colors);
    setStyleSheet(QStringLiteral("background: transparent; border: none; color: %1;").arg(color.name(QColor::HexArgb)));
}

void AnnotationTextField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit commitRequested();
        break;
    case Qt::Key_Escape:
        emit discardRequested();
        break;
    default:
        // Only keys other than Return, Enter and Escape reach the line edit's own handling, so
        // those three never change the text.
        QLineEdit::keyPressEvent(event);
        break;
    }
    // Keys the field does not use (arrows at an end, shortcuts) must not reach the overlay.
    event->accept();
}

void AnnotationTextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The base handler runs first, so the line edit finishes its own focus-out work before the
    // commit request.
    emit commitRequested();
}
