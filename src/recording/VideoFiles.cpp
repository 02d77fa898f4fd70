/*
 * Reads two facts from a video file with GStreamer: its length through the discoverer, and a small
 * frame by prerolling a decode pipeline into an appsink. The blocking functions each build and
 * free their own GStreamer objects, so they share no state. The coroutine wrappers hand them to
 * QtConcurrent's thread pool and resume with the future's result. Any failed step yields an empty
 * optional instead of an error.
 */
#include "recording/VideoFiles.h"

#include "recording/GstInit.h"

#include <QCoroFuture>
#include <QUrl>
#include <QtConcurrent>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <cmath>
#include <mutex>

namespace {

std::optional<double> durationOf(const QString &path)
{
    ensureGstreamer();
    GError *error = nullptr;
    // The discoverer gives up on a single URI after 10 seconds.
    GstDiscoverer *discoverer = gst_discoverer_new(10 * GST_SECOND, &error);
    if (!discoverer) {
        if (error)
            g_error_free(error);
        return std::nullopt;
    }
    // The discoverer takes a URI, not a path: fromLocalFile builds a file URI and percent-encodes
    // it, so a space becomes %20.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GstDiscovererInfo *info = gst_discoverer_discover_uri(discoverer, uri.constData(), &error);
    std::optional<double> seconds;
    // Info can come back with a non-OK result, such as a missing plugin or a timeout, and then no
    // length is read.
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        const GstClockTime duration = gst_discoverer_info_get_duration(info);
        // An unknown time (GST_CLOCK_TIME_NONE) or a zero length gives none. A valid length
        // converts from nanoseconds: 2500000000 becomes 2.5 s.
        if (GST_CLOCK_TIME_IS_VALID(duration) && duration > 0)
            seconds = double(duration) / double(GST_SECOND);
    }
    // The error can be set even when info was returned, so it is freed on its own check.
    if (error)
        g_error_free(error);
    if (info)
        gst_discoverer_info_unref(info);
    g_object_unref(discoverer);
    return seconds;
}

} // namespace

std::optional<QImage> videoThumbnail(const QString &path)
{
    ensureGstreamer();
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    // videoflip applies the stream's rotation tag; the caps cap the size at 480 × 480.
    const QByteArray description =
        "uridecodebin name=source ! videoconvert ! videoflip video-direction=auto ! videoscale ! "
        "video/x-raw,format=BGRx,pixel-aspect-ratio=1/1 ! appsink name=sink sync=false";
    GError *error = nullptr;
    // gst_parse_launch can return a pipeline together with a recoverable error, so both are
    // checked and both are freed.
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    if (error || !pipeline) {
        if (error)
            g_error_free(error);
        if (pipeline)
            gst_object_unref(pipeline);
        return std::nullopt;
    }
    // The URI is set as a property after parsing, so characters in the path never pass through the
    // description syntax.
    GstElement *source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
    g_object_set(source, "uri", uri.constData(), nullptr);
    // gst_bin_get_by_name returns a new reference. The source's is dropped at once, while the
    // sink's is kept until the end.
    gst_object_unref(source);
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");

    std::optional<QImage> result;
    // PAUSED prerolls: the sink holds the first decoded frame without playing, and get_state waits
    // up to 10 s for that.
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    if (gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND) != GST_STATE_CHANGE_FAILURE) {
        // Seek to 0.2 s (or the last frame of a shorter video) and take the preroll frame.
        gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SECOND / 5);
        // The flushing seek discards the old preroll, so this waits for the frame at the new
        // position.
        gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND);
        // Returns null after 5 s without a frame, and the thumbnail is then none.
        if (GstSample *sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(sink), 5 * GST_SECOND)) {
            GstCaps *caps = gst_sample_get_caps(sample);
            GstStructure *structure = caps ? gst_caps_get_structure(caps, 0) : nullptr;
            int width = 0, height = 0;
            GstBuffer *buffer = gst_sample_get_buffer(sample);
            GstMapInfo map;
            if (structure && gst_structure_get_int(structure, "width", &width)
                && gst_structure_get_int(structure, "height", &height) && buffer
                && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                // The row stride comes from the buffer size: a 1280×720 BGRx frame of 3686400
                // bytes gives 5120 bytes per row. qMax avoids dividing by a zero height.
                const int stride = int(map.size) / qMax(1, height);
                // This QImage only wraps the mapped memory, so it is copied before the buffer is
                // unmapped. BGRx bytes match Format_RGB32 on little-endian hosts.
                QImage frame(map.data, width, height, stride, QImage::Format_RGB32);
                QImage image = frame.copy();
                gst_buffer_unmap(buffer, &map);
                // Aspect ratio is kept: 1920×1080 becomes 480×270.
                if (width > 480 || height > 480)
                    image = image.scaled(480, 480, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                result = image;
            }
            gst_sample_unref(sample);
        }
    }
    // Moving the pipeline to NULL releases the decoder before the last references go, on every
    // path after a successful parse.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return result;
}

// The futures are made before they are awaited: GCC 12 destroys temporaries of a co_await
// expression twice, which a lambda holding a QString does not survive.
QCoro::Task<std::optional<QImage>> loadVideoThumbnail(QString path)
{
    QFuture<std::optional<QImage>> thumbnail = QtConcurrent::run(videoThumbnail, path);
    co_return co_await thumbnail;
}

// Runs durationOf on the global thread pool. The caller resumes on its own thread once the future
// finishes.
QCoro::Task<std::optional<double>> loadVideoDuration(QString path)
{
    QFuture<std::optional<double>> duration = QtConcurrent::run(durationOf, path);
    co_return co_await duration;
}
