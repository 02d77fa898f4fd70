#pragma once

#include "recording/RecordingPipeline.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class Store;

// The screen to record: its display (absent when the window system does not know it) and its
// rectangle of the X root window in pixels.
struct RecordingTarget {
    std::optional<quint32> displayId;
    QRect pixelRect;
};

// Why a recording could not start, or how one ended without a video.
struct RecorderFailure {
    enum Kind {
        noPermission, // no screen to record
        noMic,        // the microphone is on and there is none
        platform,     // the engine could not start
        noFile,       // the recording ended and its file was never created
        output,       // writing the file failed while recording
    };
    Kind kind;
    QString message; // the engine's own description, for `platform` and `output`

    // The text shown to the user.
    QString description() const;
};

// Records the screen under the pointer to MP4 in the library's videos folder and files the
// video when the recording ends. The program has one, made by its composition root. It shows
// nothing itself: it reports what happened through its signals. GUI thread only.
class Recorder : public QObject
{
    Q_OBJECT

public:
    Recorder(std::unique_ptr<RecordingPipeline> pipeline, Store &store, QObject *parent = nullptr);
    ~Recorder() override;

    // "áudio do sistema", "microfone", both joined by " + ", or "sem áudio".
    static QString sourceLabelFor(bool systemAudio, bool microphone);

    // Starts recording; none on success (or when already recording), else the failure. While
    // the last recording is still being finished, the new one starts once that one is filed.
    QCoro::Task<std::optional<RecorderFailure>> start(RecordingTarget target);
    // Ends the recording; the video is filed when the file is complete (at most 4 s later).
    void stop();

    bool isRecording() const { return m_isRecording; }
    // Whether a start is under way: waiting for the engine, or for the last recording to be
    // filed first.
    bool isStarting() const { return m_starting; }
    std::optional<QDateTime> startDate() const { return m_startDate; }
    const QString &fileName() const { return m_fileName; }
    const QString &sourceLabel() const { return m_sourceLabel; }

    // How long the recorder waits for the file to be completed after a stop.
    static constexpr int finishFallbackMs = 4000;
    // Starts that wait: calls `fire` once, finishFallbackMs later, on the GUI thread. Tests
    // hand in their own, to fire it when they choose.
    using FallbackTimer = std::function<void(QObject *context, std::function<void()> fire)>;
    void setFallbackTimer(FallbackTimer timer);

signals:
    // "ZivozoduRecordingChanged": recording started, stopped, video filed.
    void stateChanged();
    // A recording's video is in the library, `duration` seconds long.
    void videoFiled(double duration);
    // A recording failed while under way or ended without a video.
    void failed(const RecorderFailure &failure);
    // A stopped recording is done with: its video filed, or its failure reported.
    void closed();

private:
    QCoro::Task<> finalize();
    void close();
    void outputFailed(const QString &message);
    void streamStopped();

    std::unique_ptr<RecordingPipeline> m_pipeline;
    Store &m_store;
    bool m_isRecording = false;
    std::optional<QDateTime> m_startDate;
    QString m_fileName;
    QString m_sourceLabel;
    bool m_finishing = false; // stopped, waiting for the end of the file
    bool m_closing = false;   // stopped and not yet filed: the engine is still in use
    bool m_starting = false;
    quint64 m_recordingNumber = 0; // which recording a pending fallback belongs to
    FallbackTimer m_fallbackTimer;
};
