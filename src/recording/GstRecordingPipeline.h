#pragma once

#include "platform/ScreenCast.h"
#include "recording/RecordingPipeline.h"

#include <functional>
#include <memory>

// GStreamer: the screen -> H.264 (x264) -> MP4, with PulseAudio/PipeWire sources for the
// system audio (the default output's monitor) and the microphone, mixed into AAC. The screen
// comes from the X server (ximagesrc) or, under Wayland, from the desktop portal's ScreenCast
// stream over PipeWire (pipewiresrc); the portal's restore token is kept in the settings so
// the desktop asks which screen to share only once.
class GstRecordingPipeline : public RecordingPipeline
{
    Q_OBJECT

public:
    enum class ScreenSource { X11, ScreenCast };

    explicit GstRecordingPipeline(ScreenSource source = ScreenSource::X11, QObject *parent = nullptr);
    ~GstRecordingPipeline() override;

    QCoro::Task<QString> start(PipelineConfig config) override;
    void stop() override;
    void reset() override;
    bool hasMicrophone() override;
    bool screenRefused() const override { return m_screenRefused; }

    // The pipeline description for a configuration (exposed for tests and diagnostics).
    static QString describe(const PipelineConfig &config, const QByteArray &display);
    // The same for a ScreenCast stream: node `node` reached through the PipeWire connection
    // `fd`, of `size` pixels (empty when unknown).
    static QString describeScreenCast(const PipelineConfig &config, int fd, quint32 node, QSize size);

    // Where a ScreenCast source gets its stream: the desktop portal unless replaced (tests hand
    // in a PipeWire stream of their own where no compositor can cast).
    using ScreenCastOpener = std::function<QCoro::Task<platform::ScreenCast>(QString restoreToken)>;
    void setScreenCastOpener(ScreenCastOpener opener) { m_openScreenCast = std::move(opener); }

private:
    static QString describeFrom(const QString &screenSource, const PipelineConfig &config);
    QCoro::Task<QString> openScreenCast(PipelineConfig config, QByteArray *description);
    void endScreenCast();

    struct State;
    std::shared_ptr<State> m_state;
    ScreenSource m_source;
    ScreenCastOpener m_openScreenCast = platform::openScreenCast;
    bool m_screenRefused = false;
    int m_pipeWireFd = -1;
    QString m_screenCastSession;
};
