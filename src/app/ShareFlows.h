#pragma once

#include "library/Item.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class ClipboardHistory;
class ShareConfigChanges;
class Sounds;
class Store;
class Toast;

// Publishing a library image by public link, revoking the link, and the authentication link
// (zivozodu://auth?key=…&server=…) through which the server's dashboard hands the program
// its key. GUI thread only.
class ShareFlows : public QObject
{
    Q_OBJECT

public:
    ShareFlows(Store &store, ClipboardHistory &clipboard, Toast &toast, Sounds &sounds, ShareConfigChanges &changes,
               std::function<void()> showSettings, QObject *parent = nullptr);

    QCoro::Task<> share(Item item);
    QCoro::Task<> revoke(Item item);
    // Each URL in turn: a valid authentication link stores its key (and an https server),
    // announces the change and tests the connection; anything else is refused with a toast.
    void openURLs(const QStringList &urls);

signals:
    // A connection test started by an authentication link ended.
    void connectionTested();

private:
    QCoro::Task<> testConnection();

    Store &m_store;
    ClipboardHistory &m_clipboard;
    Toast &m_toast;
    Sounds &m_sounds;
    ShareConfigChanges &m_changes;
    std::function<void()> m_showSettings;
};
