#pragma once

#include "ai/Detection.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

// On-device text recognition (languages Portuguese and English, lines in reading order).
// Each calling thread keeps its own warm engine; call from worker threads only. A page is
// laid out once, and its parts are then read independently, so that several threads can
// share one page.
namespace TextEngine {

// A part of a page read on its own: a run of lines of one text block, or a whole block the
// layout analysis did not find horizontal lines in.
struct Region {
    QRect rect;
    bool lines = true; // a run of horizontal lines; otherwise laid out again when read
};

struct Layout {
    std::vector<Region> regions; // in reading order
    Detections kinds;            // "table", "picture": their share of the page
};

// What reading a region gives.
struct Reading {
    QString text;            // its lines joined by "\n"; "" when nothing was read
    double confidenceSum = 0; // over the words read, 0...100 each
    int words = 0;
};

// Grey levels as the engine reads them: dark text on a light background.
QImage grayscale(const QImage &image);
// The layout of a grey page, its text cut into about `parts` regions of whole lines.
Layout layOut(const QImage &gray, int parts);
Reading read(const QImage &gray, const Region &region);
// The writing system (and a turned page) found by orientation-and-script detection.
Detections orientationAndScript(const QImage &gray);
// Makes the calling thread's engine ready, so the first recognition does not pay for it.
bool warmUp();
// How many engines are loaded, over all threads.
int loadedEngines();

} // namespace TextEngine
