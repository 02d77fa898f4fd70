#include "recording/Recorder.h"

#include "library/Store.h"
#include "platform/ScreenGrab.h"
#include "recording/VideoFiles.h"
#include "services/Preferences.h"

#include <QCoroSignal>
#include <QFile>
#include <QTimer>
#include <QUuid>

#include <cmath>

QString RecorderFailure::description() const
{
    switch (kind) {
    case noPermission:
        return platform::screenUnreadableMessage();
    case noMic:
        return QStringLiteral("Nenhum microfone encontrado — conecte um ou desative o microfone em Ajustes");
    case noFile:
        return QStringLiteral("A gravação falhou: arquivo não foi criado");
    case output:
        return QStringLiteral("Erro na gravação: ") + message;
    case platform:
        break;
    }
    return message;
}

Recorder::Recorder(std::unique_ptr<RecordingPipeline> pipeline, Store &store, QObject *parent)
    : QObject(parent)
    , m_pipeline(std::move(pipeline))
    , m_store(store)
{
    // The engine reports on the GUI thread; each report is handled as its own step.
    connect(m_pipeline.get(), &RecordingPipeline::finished, this, [this] { finalize(); });
    connect(m_pipeline.get(), &RecordingPipeline::outputFailed, this, &Recorder::outputFailed);
    connect(m_pipeline.get(), &RecordingPipeline::streamStopped, this, &Recorder::streamStopped);
    m_fallbackTimer = [](QObject *context, std::function<void()> fire) {
        QTimer::singleShot(finishFallbackMs, Qt::PreciseTimer, context, std::move(fire));
    };
}

Recorder::~Recorder() = default;

void Recorder::setFallbackTimer(FallbackTimer timer)
{
    m_fallbackTimer = std::move(timer);
}

QString Recorder::sourceLabelFor(bool systemAudio, bool microphone)
{
    QStringList parts;
    if (systemAudio)
        parts << QStringLiteral("áudio do sistema");
    if (microphone)
        parts << QStringLiteral("microfone");
    return parts.isEmpty() ? QStringLiteral("sem áudio") : parts.join(QStringLiteral(" + "));
}

QCoro::Task<std::optional<RecorderFailure>> Recorder::start(RecordingTarget target)
{
    // A second start while the first one waits for the engine counts as already recording.
    if (m_isRecording || m_starting)
        co_return std::nullopt;
    const bool system = Preferences::boolean(Preferences::Keys::recSystem);
    const bool microphone = Preferences::boolean(Preferences::Keys::recMic);
    if (microphone && !m_pipeline->hasMicrophone())
        co_return RecorderFailure {RecorderFailure::noMic, {}};
    if (!target.displayId || target.pixelRect.width() < 2 || target.pixelRect.height() < 2)
        co_return RecorderFailure {RecorderFailure::noPermission, {}};

    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".mp4");
    PipelineConfig config;
    config.pixelRect = target.pixelRect;
    config.filePath = m_store.videosDir() + QLatin1Char('/') + name;
    config.systemAudio = system;
    config.microphone = microphone;

    QPointer<Recorder> self(this);
    m_starting = true;
    // The engine records one file at a time: starting it now would cut the last recording
    // short before its end is written, and that video would never be filed. (Were the
    // recorder destroyed meanwhile, the wait would simply never end.)
    while (m_closing) {
        auto closed = qCoro(this, &Recorder::closed);
        co_await closed;
    }
    QCoro::Task<QString> starting = m_pipeline->start(config);
    const QString error = co_await starting;
    if (!self)
        co_return std::nullopt;
    m_starting = false;
    if (!error.isEmpty()) {
        QFile::remove(config.filePath); // nothing was recorded
        if (m_pipeline->screenRefused())
            co_return RecorderFailure {RecorderFailure::noPermission, {}};
        co_return RecorderFailure {RecorderFailure::platform, error};
    }

    m_fileName = name;
    m_sourceLabel = sourceLabelFor(system, microphone);
    m_startDate = QDateTime::currentDateTime();
    m_isRecording = true;
    m_finishing = false;
    ++m_recordingNumber;
    emit stateChanged();
    co_return std::nullopt;
}

void Recorder::stop()
{
    if (!m_isRecording)
        return;
    m_isRecording = false;
    m_finishing = true;
    m_closing = true;
    emit stateChanged();
    m_pipeline->stop();

    // Files whatever exists if the engine never reports the end of the file. A fallback that
    // comes after its recording was filed, or after a newer one started, does nothing.
    const quint64 number = m_recordingNumber;
    m_fallbackTimer(this, [self = QPointer<Recorder>(this), number] {
        if (self && self->m_recordingNumber == number)
            self->finalize();
    });
}

// Runs once per recording, whichever of its three triggers comes first.
QCoro::Task<> Recorder::finalize()
{
    if (!m_finishing)
        co_return;
    m_finishing = false;
    m_pipeline->reset();

    const QString path = m_store.videosDir() + QLatin1Char('/') + m_fileName;
    if (!QFile::exists(path)) {
        emit failed(RecorderFailure {RecorderFailure::noFile, {}});
        close();
        co_return;
    }
    const QString fileName = m_fileName;
    const QString source = m_sourceLabel;
    const std::optional<QDateTime> startDate = m_startDate;
    QPointer<Recorder> self(this);
    const std::optional<double> measured = co_await loadVideoDuration(path);
    if (!self)
        co_return;
    double duration = measured ? *measured
                               : (startDate ? double(startDate->msecsTo(QDateTime::currentDateTime())) / 1000.0 : 0.0);
    if (!std::isfinite(duration))
        duration = 0;

    m_store.addVideo(fileName, duration, source);
    emit videoFiled(duration);
    emit stateChanged();
    close();
}

// Lets a start that waits for this recording go on (in a later step of the event loop).
void Recorder::close()
{
    m_closing = false;
    emit closed();
}

void Recorder::outputFailed(const QString &message)
{
    emit failed(RecorderFailure {RecorderFailure::output, message});
    if (m_isRecording)
        stop();
}

void Recorder::streamStopped()
{
    if (!m_isRecording)
        return;
    m_isRecording = false;
    m_finishing = true;
    m_closing = true;
    emit stateChanged();
    finalize();
}
