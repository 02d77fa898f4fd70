#pragma once

#include "ai/Detection.h"

#include <QString>
#include <QThreadPool>
#include <QStringList>

#include <QCoroTask>

// On-device text recognition and the offline description used when no AI provider is set
// up. Neither reports errors: a failure gives an empty result, or a description without the
// failed section. The work runs on this object's worker threads, which keep warm engines
// until they have been idle for a while; the program has one, made by its composition root,
// and destroying it waits for the work under way (the engines' threads end before the
// recogniser's own globals go).
class OCR
{
public:
    // How long unused engines are kept before their memory is given back.
    static constexpr int defaultIdleReleaseMs = 3 * 60 * 1000;

    explicit OCR(int idleReleaseMs = defaultIdleReleaseMs);
    ~OCR();
    OCR(const OCR &) = delete;
    OCR &operator=(const OCR &) = delete;

    // The lines recognised in the image file, joined by "\n", untrimmed; "" on any failure.
    QCoro::Task<QString> recognize(QString path);

    // The heading, then "Elementos detectados: ..." when a detector found something, then
    // the recognised text. Never empty.
    QCoro::Task<QString> nativeDescription(QString path);

    // Starts the engines of every worker thread in the background, so the recognition about
    // to be asked for (an OCR or describe shortcut has just opened the overlay) is quick.
    void warmUp();

    // Labels to show: confidence strictly above 0.2, strongest first (ties by identifier), at
    // most six, each identifier with its "_" turned into spaces.
    static QStringList labels(const Detections &detections);

    // The description text from its labels and the recognised text (trimmed here).
    static QString composeDescription(const QStringList &labels, const QString &text);

    static constexpr float labelThreshold = 0.2f;
    static constexpr int maximumLabels = 6;
    static QString descriptionHeading();

private:
    QThreadPool m_workers;
};
