#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The one floating window that shows an OCR result; the next result replaces it. Owned by the
// text flows; the window shown goes with its owner. GUI thread only.
class OCRResultWindow
{
public:
    OCRResultWindow() = default;
    ~OCRResultWindow();
    OCRResultWindow(const OCRResultWindow &) = delete;
    OCRResultWindow &operator=(const OCRResultWindow &) = delete;

    // Closes the window shown, if any, and shows a new one for `text`. `onCopy` receives the
    // text to copy when either copy button is pressed.
    void show(const QString &text, std::function<void(const QString &)> onCopy);

    // The window currently shown, or null.
    QWidget *window() const { return m_current; }

private:
    QPointer<QWidget> m_current;
};
