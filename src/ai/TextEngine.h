#pragma once

#include "ai/Detection.h"

#include <QImage>
#include <QString>

// On-device text recognition (languages Portuguese and English, lines in reading order).
// Each calling thread keeps its own warm engine; call from worker threads only.
namespace TextEngine {

// What one recognition pass of a page gives.
struct Page {
    QString text;          // the lines joined by "\n", untrimmed; "" when nothing was read
    Detections layout;     // "text_block", "table", "picture" regions found by the layout analysis
};

// The lines of text in `image`; "" when none or when the engine is unavailable.
QString recognize(const QImage &image);
// Recognition plus the kinds of regions the page-layout analysis found.
Page analyse(const QImage &image);
// The writing system (and a turned page) found by orientation-and-script detection.
Detections orientationAndScript(const QImage &image);
// Makes the calling thread's engine ready, so the first recognition does not pay for it.
bool warmUp();
// How many engines are loaded, over all threads.
int loadedEngines();

} // namespace TextEngine
