#include "platform/ScreenGrab.h"
#include "platform/Memory.h"

#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
namespace {

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> reply(T *pointer)
{
    return Reply<T>(pointer, &std::free);
}

class Connection
{
public:
    Connection()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber && it.rem > 1; ++i)
            xcb_screen_next(&it);
        m_screen = it.data;
    }
    ~Connection() { xcb_disconnect(m_connection); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool ok() const { return m_screen != nullptr && xcb_connection_has_error(m_connection) == 0; }
    xcb_connection_t *get() const { return m_connection; }
    const xcb_screen_t *screen() const { return m_screen; }

private:
    xcb_connection_t *m_connection = nullptr;
    const xcb_screen_t *m_screen = nullptr;
};

QString atomName(xcb_connection_t *c, xcb_atom_t atom)
{
    auto name = reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!name)
        return {};
    return QString::fromLatin1(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
}

bool hasMonitors(xcb_connection_t *c)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_randr_id);
    if (!extension || !extension->present)
        return false;
    auto version = reply(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    return version && (version->major_version > 1 || version->minor_version >= 5);
}

QList<DisplayInfo> displays(const Connection &connection)
{
    xcb_connection_t *c = connection.get();
    const xcb_screen_t *screen = connection.screen();
    QList<DisplayInfo> list;
    if (hasMonitors(c)) {
        auto monitors = reply(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, screen->root, 1), nullptr));
        if (monitors) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t *monitor = it.data;
                DisplayInfo info;
                // A monitor made of no output (a user-defined one) is known by its name atom.
                info.id = xcb_randr_monitor_info_outputs_length(monitor) > 0
                              ? xcb_randr_monitor_info_outputs(monitor)[0]
                              : monitor->name;
                info.name = atomName(c, monitor->name);
                info.geometry = QRect(monitor->x, monitor->y, monitor->width, monitor->height);
                info.primary = monitor->primary;
                list << info;
            }
        }
    }
    if (list.isEmpty()) // no RandR 1.5: the root window is the one display
        list << DisplayInfo{screen->root, QString(), QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels), true};
    return list;
}

// 32-bit little-endian pixels of a 24- or 32-bit TrueColor root window: Qt's RGB32 layout.
bool rootIsRgb32(const Connection &connection)
{
    const xcb_setup_t *setup = xcb_get_setup(connection.get());
    const quint8 depth = connection.screen()->root_depth;
    if ((depth != 24 && depth != 32) || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel == 32;
    return false;
}

// The padding byte of the server's pixels is undefined; Qt's RGB32 wants it at 0xff.
void makeOpaque(QImage &image)
{
    const qsizetype count = qsizetype(image.bytesPerLine() / 4) * image.height();
    auto *pixels = reinterpret_cast<quint32 *>(image.bits());
    for (qsizetype i = 0; i < count; ++i)
        pixels[i] |= 0xff000000u;
}

// A shared-memory segment that the server can write into. Fresh memory is expensive to touch
// the first time (page faults, above all in virtual machines), so the pages are populated
// in one go and a segment is kept for the next grab once its image is released.
struct Segment {
    int shmId = -1;
    void *address = nullptr;
    size_t size = 0;
    xcb_shm_seg_t xid = 0;      // the server's name for it on the connection below
    quint64 generation = 0;     // the connection it is attached on
};

// The one grabbing connection and the idle segments, shared by every thread.
struct Grabber {
    std::mutex mutex;
    std::unique_ptr<Connection> connection;
    quint64 generation = 0;
    std::vector<Segment> idle; // at most one: the memory of a screen image is not small

    // The connection, made again when the server went away. Call with the mutex held.
    Connection *connect()
    {
        if (connection && connection->ok())
            return connection.get();
        for (const Segment &segment : idle)
            shmdt(segment.address);
        idle.clear();
        connection = std::make_unique<Connection>();
        ++generation;
        return connection->ok() ? connection.get() : nullptr;
    }
};

Grabber &grabber()
{
    static Grabber *instance = new Grabber; // used by image cleanups until the very end
    return *instance;
}

void destroySegment(Grabber &g, const Segment &segment)
{
    if (g.connection && g.connection->ok() && segment.generation == g.generation) {
        xcb_shm_detach(g.connection->get(), segment.xid);
        xcb_flush(g.connection->get());
    }
    shmdt(segment.address);
}

// Called when the last copy of a grabbed image goes away, on whatever thread that happens.
void recycleSegment(void *info)
{
    std::unique_ptr<Segment> segment(static_cast<Segment *>(info));
    Grabber &g = grabber();
    std::lock_guard lock(g.mutex);
    if (segment->generation != g.generation || !g.connection || !g.connection->ok()) {
        shmdt(segment->address);
        return;
    }
    for (const Segment &old : g.idle)
        destroySegment(g, old);
    g.idle.clear();
    g.idle.push_back(*segment);
}

} // namespace

void releaseIdleGrabBuffers()
{
    Grabber &g = grabber();
    std::lock_guard lock(g.mutex);
    for (const Segment &segment : g.idle)
        destroySegment(g, segment);
    g.idle.clear();
}

namespace {

std::optional<Segment> takeSegment(Grabber &g, size_t size)
{
    for (auto it = g.idle.begin(); it != g.idle.end(); ++it) {
        if (it->size == size) {
            Segment segment = *it;
            g.idle.erase(it);
            return segment;
        }
    }
    xcb_connection_t *c = g.connection->get();
    Segment segment;
    segment.size = size;
    segment.shmId = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segment.shmId < 0)
        return std::nullopt;
    segment.address = shmat(segment.shmId, nullptr, 0);
    if (segment.address == reinterpret_cast<void *>(-1)) {
        shmctl(segment.shmId, IPC_RMID, nullptr);
        return std::nullopt;
    }
    populatePages(segment.address, size);
    segment.xid = xcb_generate_id(c);
    segment.generation = g.generation;
    xcb_generic_error_t *error = xcb_request_check(c, xcb_shm_attach_checked(c, segment.xid, segment.shmId, 0));
    // Once both sides are attached (or the server refused), the segment lives only as long
    // as its mappings.
    shmctl(segment.shmId, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(segment.address);
        return std::nullopt;
    }
    return segment;
}

std::optional<QImage> grabShared(Grabber &g, const QRect &rect)
{
    xcb_connection_t *c = g.connection->get();
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_shm_id);
    if (!extension || !extension->present)
        return std::nullopt;
    const qsizetype bytesPerLine = qsizetype(rect.width()) * 4;
    std::optional<Segment> segment = takeSegment(g, size_t(bytesPerLine) * size_t(rect.height()));
    if (!segment)
        return std::nullopt;
    auto image = reply(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, g.connection->screen()->root, qint16(rect.x()), qint16(rect.y()), quint16(rect.width()),
                          quint16(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment->xid, 0),
        nullptr));
    if (!image) {
        destroySegment(g, *segment);
        return std::nullopt;
    }
    // The image owns the segment and hands it back when its last copy is gone.
    auto *owned = new Segment(*segment);
    QImage result(static_cast<uchar *>(owned->address), rect.width(), rect.height(), bytesPerLine,
                  QImage::Format_RGB32, &recycleSegment, owned);
    makeOpaque(result);
    return result;
}

std::optional<QImage> grabPlain(const Connection &connection, const QRect &rect)
{
    xcb_connection_t *c = connection.get();
    auto image = reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, connection.screen()->root, qint16(rect.x()), qint16(rect.y()),
                      quint16(rect.width()), quint16(rect.height()), ~0u),
        nullptr));
    if (!image)
        return std::nullopt;
    const qsizetype bytesPerLine = qsizetype(rect.width()) * 4;
    if (xcb_get_image_data_length(image.get()) < bytesPerLine * rect.height())
        return std::nullopt;
    QImage result(rect.width(), rect.height(), QImage::Format_RGB32);
    if (result.isNull())
        return std::nullopt;
    const uint8_t *data = xcb_get_image_data(image.get());
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(result.scanLine(y), data + y * bytesPerLine, size_t(bytesPerLine));
    makeOpaque(result);
    return result;
}

} // namespace

QList<DisplayInfo> listDisplays()
{
    // A connection of its own: the GUI thread asks for the screens while a grab may be
    // holding the grabbing connection.
    static std::mutex mutex;
    static std::unique_ptr<Connection> connection;
    std::lock_guard lock(mutex);
    if (!connection || !connection->ok())
        connection = std::make_unique<Connection>();
    return connection->ok() ? displays(*connection) : QList<DisplayInfo>();
}

std::optional<QImage> grabDisplay(quint32 id, QSize size)
{
    Grabber &g = grabber();
    std::lock_guard lock(g.mutex);
    const Connection *connection = g.connect();
    if (!connection || size.isEmpty() || !rootIsRgb32(*connection))
        return std::nullopt;
    std::optional<QRect> rect;
    for (const DisplayInfo &display : displays(*connection)) {
        if (display.id == id) {
            rect = QRect(display.geometry.topLeft(), size);
            break;
        }
    }
    if (!rect)
        return std::nullopt;
    const QRect root(0, 0, connection->screen()->width_in_pixels, connection->screen()->height_in_pixels);
    if (!root.contains(*rect) || rect->width() > 0x7fff || rect->height() > 0x7fff)
        return std::nullopt;
    if (std::optional<QImage> image = grabShared(g, *rect))
        return image;
    return grabPlain(*connection, *rect);
}

} // namespace platform
