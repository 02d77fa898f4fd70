#include "platform/ClipboardMonitor.h"
#include "platform/WindowSystem.h"

#include "wlr-data-control-client.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {
namespace {

// Writes one answer into the pipe of a program pasting the clipboard, as fast as that program
// reads, without holding up the GUI thread; closes the pipe when done or when the reader left.
class PipeWriter : public QObject
{
public:
    PipeWriter(int fd, QByteArray bytes, QObject *parent)
        : QObject(parent)
        , m_fd(fd)
        , m_bytes(std::move(bytes))
        , m_notifier(fd, QSocketNotifier::Write)
    {
        fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        QObject::connect(&m_notifier, &QSocketNotifier::activated, this, [this] { writeSome(); });
    }

    ~PipeWriter() override { ::close(m_fd); }

private:
    void writeSome()
    {
        while (m_written < m_bytes.size()) {
            const ssize_t wrote = ::write(m_fd, m_bytes.constData() + m_written, size_t(m_bytes.size() - m_written));
            if (wrote > 0) {
                m_written += wrote;
            } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return; // the reader is behind: go on when the pipe has room
            } else if (wrote < 0 && errno == EINTR) {
                continue;
            } else {
                break; // the reader went away
            }
        }
        m_notifier.setEnabled(false);
        deleteLater();
    }

    int m_fd;
    QByteArray m_bytes;
    qsizetype m_written = 0;
    QSocketNotifier m_notifier;
};

// A connection of its own to the compositor, apart from Qt's: it binds the seat and the
// data-control manager and follows the seat's selection.
class DataControlClipboard : public ClipboardMonitor
{
public:
    DataControlClipboard() = default;

    ~DataControlClipboard() override
    {
        delete m_notifier;
        if (m_source)
            zwlr_data_control_source_v1_destroy(m_source);
        for (zwlr_data_control_offer_v1 *offer : m_offerTypes.keys())
            zwlr_data_control_offer_v1_destroy(offer);
        if (m_control)
            zwlr_data_control_v1_destroy(m_control);
        if (m_manager)
            zwlr_data_control_manager_v1_destroy(m_manager);
        if (m_seat)
            wl_seat_destroy(m_seat);
        if (m_registry)
            wl_registry_destroy(m_registry);
        if (m_display)
            wl_display_disconnect(m_display);
    }

    // Connects and binds; false where the compositor offers no data-control manager.
    bool connect()
    {
        m_display = wl_display_connect(nullptr);
        if (!m_display)
            return false;
        m_registry = wl_display_get_registry(m_display);
        wl_registry_add_listener(m_registry, &kRegistryListener, this);
        if (wl_display_roundtrip(m_display) < 0 || !m_manager || !m_seat)
            return false;
        m_control = zwlr_data_control_manager_v1_get_data_control(m_manager, m_seat);
        zwlr_data_control_v1_add_listener(m_control, &kControlListener, this);
        // The current selection arrives at once: take it before anyone asks.
        if (wl_display_roundtrip(m_display) < 0)
            return false;
        m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this] { dispatchPending(); });
        return true;
    }

    QStringList types() const override
    {
        return m_selection ? m_offerTypes.value(m_selection) : QStringList();
    }

    std::optional<QByteArray> read(const QString &type, int timeoutMs) override
    {
        // Anything already queued first, so the offer read is the current one.
        dispatchPending();
        if (m_lost || !m_selection || !m_offerTypes.value(m_selection).contains(type))
            return std::nullopt;
        // The program's own content is answered here: asking the compositor would have it ask
        // this very connection, which is not read while this waits.
        if (m_source && m_bytesFor)
            return m_bytesFor(type);
        int pipe[2];
        if (pipe2(pipe, O_CLOEXEC) != 0)
            return std::nullopt;
        zwlr_data_control_offer_v1_receive(m_selection, type.toUtf8().constData(), pipe[1]);
        wl_display_flush(m_display);
        ::close(pipe[1]);

        QByteArray bytes;
        QElapsedTimer clock;
        clock.start();
        char chunk[65536];
        for (;;) {
            const int left = timeoutMs - int(clock.elapsed());
            pollfd ready {pipe[0], POLLIN, 0};
            if (left <= 0 || ::poll(&ready, 1, left) <= 0) {
                ::close(pipe[0]);
                return std::nullopt; // the holder never finished
            }
            const ssize_t got = ::read(pipe[0], chunk, sizeof chunk);
            if (got > 0) {
                bytes.append(chunk, got);
            } else if (got == 0) {
                break;
            } else if (errno != EINTR && errno != EAGAIN) {
                ::close(pipe[0]);
                return std::nullopt;
            }
        }
        ::close(pipe[0]);
        return bytes;
    }

    void offer(const QStringList &types, std::function<QByteArray(const QString &)> bytesFor) override
    {
        // The content before stays until the new one replaces it (its source is then
        // cancelled and destroyed): destroying it first would empty the clipboard for a moment,
        // and that emptying would be reported as someone else's change.
        m_source = zwlr_data_control_manager_v1_create_data_source(m_manager);
        m_bytesFor = std::move(bytesFor);
        zwlr_data_control_source_v1_add_listener(m_source, &kSourceListener, this);
        for (const QString &type : types)
            zwlr_data_control_source_v1_offer(m_source, type.toUtf8().constData());
        zwlr_data_control_v1_set_selection(m_control, m_source);
        wl_display_flush(m_display);
    }

private:
    // Reads what the compositor sent and handles it, never waiting for more: a read() may
    // have taken the events that woke the notifier.
    void dispatchPending()
    {
        if (!m_display || m_lost)
            return;
        while (wl_display_prepare_read(m_display) != 0) {
            if (wl_display_dispatch_pending(m_display) < 0) {
                lost();
                return;
            }
        }
        wl_display_flush(m_display);
        pollfd ready {wl_display_get_fd(m_display), POLLIN, 0};
        if (::poll(&ready, 1, 0) > 0) {
            if (wl_display_read_events(m_display) < 0) {
                lost();
                return;
            }
        } else {
            wl_display_cancel_read(m_display);
        }
        if (wl_display_dispatch_pending(m_display) < 0)
            lost();
    }

    void lost()
    {
        // The compositor went away: nothing more to watch.
        m_lost = true;
        if (m_notifier)
            m_notifier->setEnabled(false);
    }

    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
    {
        auto *self = static_cast<DataControlClipboard *>(data);
        if (qstrcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0 && !self->m_manager)
            self->m_manager = static_cast<zwlr_data_control_manager_v1 *>(
                wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
        else if (qstrcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat)
            self->m_seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
    static void globalRemoved(void *, wl_registry *, uint32_t) {}

    static void offerType(void *data, zwlr_data_control_offer_v1 *offer, const char *type)
    {
        static_cast<DataControlClipboard *>(data)->m_offerTypes[offer].append(QString::fromUtf8(type));
    }

    static void dataOffer(void *data, zwlr_data_control_v1 *, zwlr_data_control_offer_v1 *offer)
    {
        auto *self = static_cast<DataControlClipboard *>(data);
        self->m_offerTypes.insert(offer, {});
        zwlr_data_control_offer_v1_add_listener(offer, &kOfferListener, self);
    }

    static void selection(void *data, zwlr_data_control_v1 *, zwlr_data_control_offer_v1 *offer)
    {
        auto *self = static_cast<DataControlClipboard *>(data);
        // Every offer but the new selection is done with (primary-selection offers included).
        for (zwlr_data_control_offer_v1 *old : self->m_offerTypes.keys()) {
            if (old != offer) {
                self->m_offerTypes.remove(old);
                zwlr_data_control_offer_v1_destroy(old);
            }
        }
        self->m_selection = offer;
        emit self->changed();
    }

    static void finished(void *data, zwlr_data_control_v1 *)
    {
        static_cast<DataControlClipboard *>(data)->lost();
    }

    static void send(void *data, zwlr_data_control_source_v1 *source, const char *type, int32_t fd)
    {
        auto *self = static_cast<DataControlClipboard *>(data);
        if (source != self->m_source || !self->m_bytesFor) {
            ::close(fd);
            return;
        }
        new PipeWriter(fd, self->m_bytesFor(QString::fromUtf8(type)), self);
    }

    static void cancelled(void *data, zwlr_data_control_source_v1 *source)
    {
        // Another program's content replaced ours.
        auto *self = static_cast<DataControlClipboard *>(data);
        if (source == self->m_source) {
            self->m_source = nullptr;
            self->m_bytesFor = nullptr;
        }
        zwlr_data_control_source_v1_destroy(source);
    }

    static constexpr wl_registry_listener kRegistryListener {global, globalRemoved};
    static constexpr zwlr_data_control_v1_listener kControlListener {dataOffer, selection, finished};
    static constexpr zwlr_data_control_offer_v1_listener kOfferListener {offerType};
    static constexpr zwlr_data_control_source_v1_listener kSourceListener {send, cancelled};

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    zwlr_data_control_manager_v1 *m_manager = nullptr;
    zwlr_data_control_v1 *m_control = nullptr;
    zwlr_data_control_offer_v1 *m_selection = nullptr;
    zwlr_data_control_source_v1 *m_source = nullptr; // the program's content while it is on the clipboard
    std::function<QByteArray(const QString &)> m_bytesFor;
    QHash<zwlr_data_control_offer_v1 *, QStringList> m_offerTypes;
    QSocketNotifier *m_notifier = nullptr;
    bool m_lost = false;
};

} // namespace

std::unique_ptr<ClipboardMonitor> createClipboardMonitor()
{
    if (runningWindowSystem() != WindowSystem::Wayland)
        return nullptr;
    // A program that stops reading its paste must not end this one with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    auto monitor = std::make_unique<DataControlClipboard>();
    if (!monitor->connect())
        return nullptr;
    return monitor;
}

} // namespace platform
