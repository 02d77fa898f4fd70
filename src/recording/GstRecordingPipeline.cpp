#include "recording/GstRecordingPipeline.h"

#include "recording/GstInit.h"
#include "services/Preferences.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>

#include <gst/gst.h>

#include <mutex>

#include <unistd.h>

namespace {

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

// Shared with the bus handler, which runs on GStreamer's threads.
struct GstRecordingPipeline::State {
    QPointer<GstRecordingPipeline> owner;
    GstElement *pipeline = nullptr;
    std::mutex mutex;
    QString lastError;
    bool failed = false;
    bool fromSource = false;
    // Counts the pipelines started and reset. A report carries the count of the pipeline that
    // sent it and is dropped once that pipeline is gone: a late end of one recording must
    // never be taken for the end of the next.
    quint64 generation = 0;

    bool isCurrent(quint64 sender)
    {
        std::lock_guard lock(mutex);
        return generation == sender;
    }

    // What the bus handler of one pipeline holds.
    struct BusHandle {
        std::weak_ptr<State> state;
        quint64 generation;
    };
};

GstRecordingPipeline::GstRecordingPipeline(ScreenSource source, QObject *parent)
    : RecordingPipeline(parent)
    , m_state(std::make_shared<State>())
    , m_source(source)
{
    // GStreamer itself starts with the first recording: loading its registry at start-up
    // would cost time and memory for every user who never records.
    m_state->owner = this;
}

GstRecordingPipeline::~GstRecordingPipeline()
{
    reset();
}

QString GstRecordingPipeline::describe(const PipelineConfig &config, const QByteArray &display)
{
    // x264 wants even dimensions for 4:2:0; an odd last column or row is left out.
    const QRect area(config.pixelRect.topLeft(),
                     QSize(config.pixelRect.width() & ~1, config.pixelRect.height() & ~1));
    // One pass, so that a "%" in the display is never taken for a marker.
    return describeFrom(QStringLiteral("ximagesrc name=screen display-name=%1 startx=%2 starty=%3 endx=%4 endy=%5 "
                                       "show-pointer=true use-damage=false ! video/x-raw,framerate=%6/1 ! ")
                            .arg(quoted(QString::fromLocal8Bit(display)), QString::number(area.left()),
                                 QString::number(area.top()), QString::number(area.right()),
                                 QString::number(area.bottom()), QString::number(qBound(1, config.frameRate, 60))),
                        config);
}

QString GstRecordingPipeline::describeScreenCast(const PipelineConfig &config, int fd, quint32 node, QSize size)
{
    // The compositor sends a frame only when the output changes; the last one is sent again
    // every 100 ms meanwhile, so a still screen still makes a video of the time it was shown.
    // The frame rate is the compositor's: it offers a range, and the encoder takes what comes.
    QString text = QStringLiteral("pipewiresrc name=screen fd=%1 path=%2 do-timestamp=true keepalive-time=100 ! ")
                       .arg(fd)
                       .arg(node);
    if (size.width() % 2 || size.height() % 2)
        text += QStringLiteral("videocrop right=%1 bottom=%2 ! ").arg(size.width() % 2).arg(size.height() % 2);
    return describeFrom(text, config);
}

QString GstRecordingPipeline::describeFrom(const QString &screenSource, const PipelineConfig &config)
{
    // Each frame keeps the time it was taken. When the encoder falls behind, the leaky queue
    // drops frames instead of holding up the capture, so the video runs as long as the
    // recording did (a frame-filling videorate here made the encoder's backlog grow until the
    // end of a recording was lost). Frames are converted on the capture's thread and the queue
    // holds one converted frame: at 4K a screen frame is 33 MB and its 4:2:0 form 12 MB, and
    // queueing screen frames made the peak memory a third larger than an ffmpeg recording.
    // The source's text is joined after the markers are filled, so nothing in it is taken for one.
    QString text = screenSource
                   + QStringLiteral("videoconvert n-threads=0 ! video/x-raw,format=I420 ! "
                                    "queue leaky=downstream max-size-buffers=1 max-size-bytes=0 max-size-time=0 ! "
                                    "x264enc tune=zerolatency speed-preset=veryfast ! h264parse ! queue ! "
                                    "mp4mux name=mux fragment-duration=1000 ! filesink location=%1 ")
                         .arg(quoted(config.filePath));
    if (config.systemAudio || config.microphone) {
        text += QStringLiteral("audiomixer name=mix ! audioconvert ! audio/x-raw,channels=2 ! avenc_aac ! "
                               "aacparse ! queue ! mux. ");
        if (config.systemAudio)
            text += QStringLiteral("pulsesrc name=system device=@DEFAULT_MONITOR@ client-name=Zivozodu ! "
                                   "audioconvert ! audioresample ! queue ! mix. ");
        if (config.microphone)
            text += QStringLiteral("pulsesrc name=microphone client-name=Zivozodu ! audioconvert ! "
                                   "audioresample ! queue ! mix. ");
    }
    return text;
}

QCoro::Task<QString> GstRecordingPipeline::openScreenCast(PipelineConfig config, QByteArray *description)
{
    const QString token = Preferences::string(Preferences::Keys::recScreenCastToken).value_or(QString());
    QCoro::Task<platform::ScreenCast> opening = m_openScreenCast(token);
    const platform::ScreenCast cast = co_await opening;
    if (!cast.ok()) {
        m_screenRefused = cast.refused;
        co_return QStringLiteral("o portal não entregou a tela (%1)").arg(cast.error);
    }
    // A token is good for one restore: the next session needs the one this session gave.
    if (cast.restoreToken != token)
        Preferences::set(Preferences::Keys::recScreenCastToken, cast.restoreToken);
    m_pipeWireFd = cast.pipeWireFd;
    m_screenCastSession = cast.session;
    *description = describeScreenCast(config, cast.pipeWireFd, cast.node, cast.size).toUtf8();
    co_return QString();
}

void GstRecordingPipeline::endScreenCast()
{
    if (m_pipeWireFd >= 0)
        ::close(m_pipeWireFd);
    m_pipeWireFd = -1;
    platform::closeScreenCast(m_screenCastSession);
    m_screenCastSession.clear();
}

QCoro::Task<QString> GstRecordingPipeline::start(PipelineConfig config)
{
    ensureGstreamer();
    reset();
    m_screenRefused = false;
    QByteArray description;
    if (m_source == ScreenSource::ScreenCast) {
        QPointer<GstRecordingPipeline> self(this);
        QCoro::Task<QString> opening = openScreenCast(config, &description);
        const QString failure = co_await opening;
        if (!self)
            co_return QStringLiteral("a gravação foi encerrada");
        if (!failure.isEmpty())
            co_return failure;
    } else {
        description = describe(config, qgetenv("DISPLAY")).toUtf8();
    }
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    if (error) {
        const QString message = QString::fromUtf8(error->message);
        g_error_free(error);
        if (pipeline)
            gst_object_unref(pipeline);
        endScreenCast();
        co_return message;
    }
    // Frames and samples are stamped by the system's monotonic clock. A sound source would
    // otherwise be chosen as the clock, and an output's monitor runs slow while nothing plays,
    // which squeezed the whole video into a fraction of the time it ran.
    GstClock *clock = gst_system_clock_obtain();
    gst_pipeline_use_clock(GST_PIPELINE(pipeline), clock);
    gst_object_unref(clock);
    m_state->pipeline = pipeline;
    quint64 generation = 0;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->lastError.clear();
        m_state->failed = false;
        generation = ++m_state->generation;
    }

    // Messages arrive on streaming threads; only a weak handle crosses to the GUI thread.
    GstBus *bus = gst_element_get_bus(pipeline);
    auto *busHandle = new State::BusHandle {m_state, generation};
    gst_bus_set_sync_handler(
        bus,
        [](GstBus *, GstMessage *message, gpointer data) -> GstBusSyncReply {
            const State::BusHandle &handle = *static_cast<State::BusHandle *>(data);
            const std::shared_ptr<State> state = handle.state.lock();
            if (!state || !state->isCurrent(handle.generation))
                return GST_BUS_DROP;
            const std::weak_ptr<State> weak = state;
            const quint64 generation = handle.generation;
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                GError *error = nullptr;
                gst_message_parse_error(message, &error, nullptr);
                const QString text = error ? QString::fromUtf8(error->message) : QString();
                if (error)
                    g_error_free(error);
                const QByteArray source = GST_OBJECT_NAME(GST_MESSAGE_SRC(message));
                const bool fromSource = source == "screen" || source == "system" || source == "microphone";
                {
                    // The first error ends the recording; the ones after it are its echoes
                    // from the elements up- and downstream.
                    std::lock_guard lock(state->mutex);
                    if (state->failed || state->generation != generation)
                        return GST_BUS_DROP;
                    state->failed = true;
                    state->lastError = text;
                    state->fromSource = fromSource;
                }
                QMetaObject::invokeMethod(state->owner, [owner = state->owner, weak, generation, text, fromSource] {
                    const std::shared_ptr<State> current = weak.lock();
                    if (!owner || !current || !current->isCurrent(generation))
                        return;
                    if (fromSource)
                        emit owner->streamStopped();
                    else
                        emit owner->outputFailed(text);
                }, Qt::QueuedConnection);
            } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
                QMetaObject::invokeMethod(state->owner, [owner = state->owner, weak, generation] {
                    const std::shared_ptr<State> current = weak.lock();
                    if (owner && current && current->isCurrent(generation))
                        emit owner->finished();
                }, Qt::QueuedConnection);
            }
            return GST_BUS_DROP;
        },
        busHandle, [](gpointer data) { delete static_cast<State::BusHandle *>(data); });
    gst_object_unref(bus);

    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        QString message;
        {
            std::lock_guard lock(m_state->mutex);
            message = m_state->lastError;
        }
        reset();
        co_return message.isEmpty() ? QStringLiteral("não foi possível iniciar a captura") : message;
    }
    // Live sources start asynchronously; wait off the GUI thread until frames flow or it fails.
    gst_object_ref(pipeline);
    const GstStateChangeReturn result = co_await QtConcurrent::run([pipeline] {
        const GstStateChangeReturn ret = gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND);
        gst_object_unref(pipeline);
        return ret;
    });
    QString message;
    bool failed = false;
    {
        std::lock_guard lock(m_state->mutex);
        message = m_state->lastError;
        failed = m_state->failed;
    }
    if (result == GST_STATE_CHANGE_FAILURE || result == GST_STATE_CHANGE_ASYNC || failed) {
        reset();
        co_return message.isEmpty() ? QStringLiteral("a captura não começou") : message;
    }
    co_return QString();
}

void GstRecordingPipeline::stop()
{
    if (m_state->pipeline)
        gst_element_send_event(m_state->pipeline, gst_event_new_eos());
}

void GstRecordingPipeline::reset()
{
    if (!m_state->pipeline) {
        endScreenCast();
        return;
    }
    {
        std::lock_guard lock(m_state->mutex);
        ++m_state->generation; // whatever this pipeline still reports is dropped
    }
    GstElement *pipeline = m_state->pipeline;
    m_state->pipeline = nullptr;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    endScreenCast();
}

bool GstRecordingPipeline::hasMicrophone()
{
    ensureGstreamer();
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    bool found = false;
    if (gst_device_monitor_start(monitor)) {
        GList *devices = gst_device_monitor_get_devices(monitor);
        for (GList *entry = devices; entry; entry = entry->next) {
            GstStructure *properties = gst_device_get_properties(GST_DEVICE(entry->data));
            const gchar *deviceClass = properties ? gst_structure_get_string(properties, "device.class") : nullptr;
            if (!deviceClass || g_strcmp0(deviceClass, "monitor") != 0)
                found = true;
            if (properties)
                gst_structure_free(properties);
        }
        g_list_free_full(devices, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    return found;
}
