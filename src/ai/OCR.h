#pragma once

#include "ai/Detection.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

// On-device text recognition and the offline description used when no AI provider is set
// up. Neither reports errors: a failure gives an empty result, or a description without the
// failed section. The work runs on a pool of worker threads that keep warm engines.
namespace OCR {

// The lines recognised in the image file, joined by "\n", untrimmed; "" on any failure.
QCoro::Task<QString> recognize(QString path);

// The heading, then "Elementos detectados: ..." when a detector found something, then the
// recognised text. Never empty.
QCoro::Task<QString> nativeDescription(QString path);

// Starts the engines of a worker thread in the background, so the first recognition is quick.
void warmUp();

// Labels to show: confidence strictly above 0.2, strongest first (ties by identifier), at most
// six, each identifier with its "_" turned into spaces.
QStringList labels(const Detections &detections);

// The description text from its labels and the recognised text (trimmed here).
QString composeDescription(const QStringList &labels, const QString &text);

inline constexpr float labelThreshold = 0.2f;
inline constexpr int maximumLabels = 6;
QString descriptionHeading();

} // namespace OCR
