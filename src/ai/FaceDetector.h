#pragma once

#include "ai/Detection.h"

#include <QImage>

// Frontal human faces, by the cascade detector shipped with the system's computer-vision data.
namespace FaceDetector {

// One "human_face" detection for the strongest face found, or none.
Detections detect(const QImage &image);

} // namespace FaceDetector
