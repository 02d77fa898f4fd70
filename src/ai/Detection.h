#pragma once

#include <QList>
#include <QString>

// One thing an on-device detector found in an image, with the detector's own confidence
// mapped to 0...1. Identifiers are English words joined by "_".
struct Detection {
    QString identifier;
    float confidence = 0;

    friend bool operator==(const Detection &, const Detection &) = default;
};

using Detections = QList<Detection>;
