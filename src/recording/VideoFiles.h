#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>

#include <optional>

// The frame at 0.2 s of a video file, at most 480 × 480 pixels; none when it cannot be read.
// Decodes on a worker thread.
QCoro::Task<std::optional<QImage>> loadVideoThumbnail(QString path);
std::optional<QImage> videoThumbnail(const QString &path); // the same, blocking

// The length of a video file in seconds; none when it cannot be read. Decodes on a worker thread.
QCoro::Task<std::optional<double>> loadVideoDuration(QString path);
