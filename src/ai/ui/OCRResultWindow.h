#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The one floating window that shows an OCR result; the next result replaces it.
namespace OCRResultWindow {

// Closes the window shown, if any, and shows a new one for `text`. `onCopy` receives the text
// to copy when either copy button is pressed.
void show(const QString &text, std::function<void(const QString &)> onCopy);

// The window currently shown, or null.
QWidget *window();

} // namespace OCRResultWindow
