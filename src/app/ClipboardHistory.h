#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class Pasteboard;
class Store;

// The program's side of the clipboard: every write of the program goes through here and
// records the clipboard generation it made (`lastChangeCount`), and a 0.6 s poll takes what
// the user copies anywhere else into the library. GUI thread only.
class ClipboardHistory : public QObject
{
    Q_OBJECT

public:
    static constexpr int pollIntervalMs = 600;

    ClipboardHistory(Store &store, Pasteboard &pasteboard, QObject *parent = nullptr);

    // Replace the clipboard's content, so that the poll does not take it for a user's copy.
    void copyText(const QString &text);
    void copyImage(const QByteArray &png);

    // Starts the poll; the content already there when the program started is never imported.
    void start();
    bool isPolling() const { return m_timer && m_timer->isActive(); }
    // One poll: a change since the last one enters the library, unless it is concealed.
    void poll();

    // Whether copies made in other programs reach the history whatever has the focus (under
    // Wayland only where the compositor lets a clipboard manager watch).
    bool seesEveryChange() const;

    // The clipboard generation last seen or written by the program.
    qint64 lastChangeCount() const { return m_lastChangeCount; }

private:
    Store &m_store;
    Pasteboard &m_pasteboard;
    qint64 m_lastChangeCount;
    QPointer<QTimer> m_timer;
};
