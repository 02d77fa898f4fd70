#pragma once

#include "ai/ui/OCRResultWindow.h"
#include "library/Item.h"

#include <QCoroTask>
#include <QObject>

class ClipboardHistory;
class OCR;
class Sounds;
class Store;
class Toast;

// Turning a library image into text: on-device recognition shown in the result window, and a
// description by the active AI provider or, without one, the offline description. GUI thread.
class TextFlows : public QObject
{
    Q_OBJECT

public:
    TextFlows(Store &store, ClipboardHistory &clipboard, Toast &toast, Sounds &sounds, OCR &ocr,
              QObject *parent = nullptr);

    QCoro::Task<> runOCR(Item item);
    QCoro::Task<> runDescribe(Item item);

    // The result window of the last recognition, or null.
    QWidget *resultWindow() const { return m_resultWindow.window(); }

private:
    Store &m_store;
    ClipboardHistory &m_clipboard;
    Toast &m_toast;
    Sounds &m_sounds;
    OCR &m_ocr;
    OCRResultWindow m_resultWindow;
};
