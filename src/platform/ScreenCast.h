#pragma once

#include <QCoroTask>
#include <QSize>
#include <QString>

// Under Wayland: a stream of one output's frames from the desktop portal's ScreenCast
// interface, delivered over PipeWire. The desktop asks the user which output to share (and
// whether) unless a restore token of an earlier session is still honoured. GUI thread.
namespace platform {

struct ScreenCast {
    int pipeWireFd = -1;      // a connection to PipeWire that reaches the stream; the caller closes it
    quint32 node = 0;         // the stream's PipeWire node
    QSize size;               // the stream's size in pixels, when the portal says
    QString restoreToken;     // to skip the question next time; empty when the portal gives none
    QString session;          // the portal session's handle, for closeScreenCast
    bool refused = false;     // the user or the desktop said no (as opposed to a failure)
    QString error;            // why there is no stream; empty on success

    bool ok() const { return error.isEmpty() && pipeWireFd >= 0; }
};

// Opens a session for one monitor with the pointer drawn into the frames where the portal
// can, handing `restoreToken` from an earlier session (may be empty).
QCoro::Task<ScreenCast> openScreenCast(QString restoreToken);

// Ends a session opened above; the compositor stops sending its frames.
void closeScreenCast(const QString &session);

} // namespace platform
