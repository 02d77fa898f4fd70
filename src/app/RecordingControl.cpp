/*
 * Toggles screen recording and reports how it ends through toasts. toggleRecording starts the
 * toggle coroutine, which either stops the running recording or starts one on the screen under the
 * pointer. The saved and failed toasts come from the Recorder's videoFiled and failed signals,
 * which the constructor connects.
 */
#include "app/RecordingControl.h"

#include "app/Capture.h"
#include "recording/Recorder.h"
#include "services/Duration.h"
#include "services/Sounds.h"
#include "services/ui/Toast.h"

#include <QPointer>

namespace {
const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");
}

RecordingControl::RecordingControl(Recorder &recorder, Toast &toast, Sounds &sounds, QObject *parent)
    : QObject(parent)
    , m_recorder(recorder)
    , m_toast(toast)
    , m_sounds(sounds)
{
    connect(&m_recorder, &Recorder::videoFiled, this, &RecordingControl::filed);
    connect(&m_recorder, &Recorder::failed, this, &RecordingControl::failed);
}

void RecordingControl::toggleRecording()
{
    // The returned Task is not awaited; the coroutine runs on after this call returns.
    toggle();
}

QCoro::Task<> RecordingControl::toggle()
{
    if (m_recorder.isRecording()) {
        m_recorder.stop();
        co_return;
    }
    // A start under way (the last recording may still be being filed) answers for this press
    // too; a second start would report "recording" before anything records.
    if (m_recorder.isStarting())
        co_return;
    m_toast.hide(); // not part of the recording
    RecordingTarget target;
    if (const std::optional<Capture::Screen> screen = Capture::screenUnderMouse()) {
        target.displayId = screen->displayId;
        // The frame's top-left corner is scaled into device pixels, so a frame at (1920, 0) with
        // scale 2 starts at (3840, 0). With no screen under the pointer, the target keeps its
        // defaults.
        target.pixelRect = QRect((QPointF(screen->frame.topLeft()) * screen->scale).toPoint(), screen->pixelSize());
    }
    QPointer<RecordingControl> self(this);
    const std::optional<RecorderFailure> failure = co_await m_recorder.start(target);
    // The control may be destroyed while start is awaited, and then no toast is shown.
    if (!self)
        co_return;
    if (failure)
        m_toast.show(failure->description(), kWarning);
    else
        m_toast.show(QStringLiteral("Gravando… use o atalho ou o menu para parar"), QStringLiteral("record.circle"));
}

void RecordingControl::filed(double duration)
{
    m_sounds.play(QStringLiteral("Glass"));
    m_toast.show(QStringLiteral("Gravação salva na biblioteca (") + formatDuration(duration) + QLatin1Char(')'),
                 QStringLiteral("video.fill"));
}

void RecordingControl::failed(const RecorderFailure &failure)
{
    m_toast.show(failure.description(), kWarning);
}
