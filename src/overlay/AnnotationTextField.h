#pragma once

#include <QLineEdit>

// The single-line field a text annotation is typed into. Return commits, Escape discards,
// losing the keyboard focus commits; every other key stays in the field.
class AnnotationTextField : public QLineEdit
{
    Q_OBJECT

public:
    AnnotationTextField(const QColor &color, QWidget *parent);

signals:
    void commitRequested();
    void discardRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
