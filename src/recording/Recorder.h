#pragma once

#include "recording/RecordingPipeline.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <memory>
#include <optional>

class Store;

// The screen to record: its display (absent when the window system does not know it) and its
// rectangle of the X root window in pixels.
struct RecordingTarget {
    std::optional<quint32> displayId;
    QRect pixelRect;
};

// Why a recording could not start.
struct RecorderFailure {
    enum Kind { noPermission, noMic, platform };
    Kind kind;
    QString message; // the engine's own description, for `platform`

    // The text shown to the user.
    QString description() const;
};

// Records the screen under the pointer to MP4 in the library's videos folder and files the
// video when the recording ends. One instance serves the program. GUI thread only.
class Recorder : public QObject
{
    Q_OBJECT

public:
    Recorder(std::unique_ptr<RecordingPipeline> pipeline, Store &store, QObject *parent = nullptr);
    ~Recorder() override;

    static Recorder &shared();
    // "rec.system": true when missing.
    static bool systemAudio();
    // "áudio do sistema", "microfone", both joined by " + ", or "sem áudio".
    static QString sourceLabelFor(bool systemAudio, bool microphone);

    // Starts recording; none on success (or when already recording), else the failure.
    QCoro::Task<std::optional<RecorderFailure>> start(RecordingTarget target);
    // Ends the recording; the video is filed when the file is complete (at most 4 s later).
    void stop();

    bool isRecording() const { return m_isRecording; }
    std::optional<QDateTime> startDate() const { return m_startDate; }
    const QString &fileName() const { return m_fileName; }
    const QString &sourceLabel() const { return m_sourceLabel; }

    // How long the recorder waits for the file to be completed after a stop.
    static constexpr int finishFallbackMs = 4000;

signals:
    // "ZivozoduRecordingChanged": recording started, stopped, video filed.
    void stateChanged();

private:
    QCoro::Task<> finalize();
    void outputFailed(const QString &message);
    void streamStopped();

    std::unique_ptr<RecordingPipeline> m_pipeline;
    Store &m_store;
    bool m_isRecording = false;
    std::optional<QDateTime> m_startDate;
    QString m_fileName;
    QString m_sourceLabel;
    bool m_finishing = false;
    bool m_starting = false;
    QPointer<QTimer> m_finishFallback;
};
