#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>

#include <optional>

// "m:ss" below an hour, "h:mm:ss" from an hour on; seconds rounded, halves away from zero.
QString formatDuration(double seconds);

// The frame at 0.2 s of a video file, at most 480 × 480 pixels; none when it cannot be read.
// Decodes on a worker thread.
QCoro::Task<std::optional<QImage>> loadVideoThumbnail(QString path);
std::optional<QImage> videoThumbnail(const QString &path); // the same, blocking

// The length of a video file in seconds; none when it cannot be read. Decodes on a worker thread.
QCoro::Task<std::optional<double>> loadVideoDuration(QString path);
