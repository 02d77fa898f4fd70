#pragma once

#include "recording/RecordingPipeline.h"

#include <memory>

// GStreamer: ximagesrc -> H.264 (x264) -> MP4, with PulseAudio/PipeWire sources for the
// system audio (the default output's monitor) and the microphone, mixed into AAC.
class GstRecordingPipeline : public RecordingPipeline
{
    Q_OBJECT

public:
    explicit GstRecordingPipeline(QObject *parent = nullptr);
    ~GstRecordingPipeline() override;

    QCoro::Task<QString> start(PipelineConfig config) override;
    void stop() override;
    void reset() override;
    bool hasMicrophone() override;

    // The pipeline description for a configuration (exposed for tests and diagnostics).
    static QString describe(const PipelineConfig &config, const QByteArray &display);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
