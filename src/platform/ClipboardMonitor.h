#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// The clipboard as the window system keeps it, watched and read whether or not one of the
// program's windows has the focus. Under Wayland a client sees the clipboard only while it is
// focused; a compositor with a data-control protocol lets a clipboard manager see every
// change. GUI thread only.
class ClipboardMonitor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The types the current content is offered in; empty when the clipboard is empty.
    virtual QStringList types() const = 0;
    // The current content in `type`, read from the program that holds it; none when it is not
    // offered in that type or the holder does not answer within `timeoutMs`.
    virtual std::optional<QByteArray> read(const QString &type, int timeoutMs = 2000) = 0;
    // Puts content offered in `types` on the clipboard; `bytesFor` answers each request for
    // one of them, on the GUI thread, for as long as the content stays on the clipboard.
    virtual void offer(const QStringList &types, std::function<QByteArray(const QString &type)> bytesFor) = 0;

signals:
    // Someone (possibly this program) put new content on the clipboard, or emptied it.
    void changed();
};

// The monitor of the running window system; null where it cannot watch the clipboard beyond
// what the program's own windows see (X11, where Qt already sees every change; a Wayland
// compositor without a data-control protocol).
std::unique_ptr<ClipboardMonitor> createClipboardMonitor();

} // namespace platform
