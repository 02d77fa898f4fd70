#pragma once

#include "app/ItemFlows.h"
#include "overlay/CaptureOverlay.h"
#include "overlay/ShotAction.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class ClipboardHistory;
class HotKeys;
class Sounds;
class Store;
class Toast;

// Capturing: a selection through the overlay (at most one at a time), the whole screen at
// once, and what each finished capture does. Recognition, description and sharing are handed
// on to the flows that do them. GUI thread only.
class CaptureFlow : public QObject
{
    Q_OBJECT

public:
    // `followers` take a finished capture whose action is not a copy or a save.
    CaptureFlow(Store &store, ClipboardHistory &clipboard, Toast &toast, Sounds &sounds, HotKeys &hotKeys,
                ItemFlows followers, QObject *parent = nullptr);

    // Closes an open overlay, or grabs the screen under the pointer and opens one on it (with
    // `region`), or files the whole screen at once (without).
    QCoro::Task<> startCapture(bool region, std::optional<ShotAction> autoAction);
    QCoro::Task<> finish(ShotAction action, QByteArray data);
    void cancelCapture();

    // Whether a capture is between its command and its overlay (or its filing).
    bool isStarting() const { return m_isStartingCapture; }
    CaptureOverlay *overlay() const { return m_overlay; }

    // How long after the last capture ended its freed buffers go back to the system, and the
    // buffer kept for the next screen grab.
    static constexpr int returnMemoryAfterMs = 2000;
    static constexpr int releaseGrabBufferAfterMs = 30'000;

    // The folder "Zivozodu" in the user's Pictures folder.
    static QString picturesFolder();
    // "Screenshot yyyy-MM-dd HH.mm.ss.png" in `folder`, never the name of a file already there.
    static QString uniqueScreenshotPath(const QString &folder, const QDateTime &when);

private:
    bool overlayActive() const;
    void returnMemorySoon();

    Store &m_store;
    ClipboardHistory &m_clipboard;
    Toast &m_toast;
    Sounds &m_sounds;
    HotKeys &m_hotKeys;
    ItemFlows m_followers;
    QPointer<CaptureOverlay> m_overlay;
    bool m_isStartingCapture = false;
    QTimer *m_memoryRelease = nullptr;
    QTimer *m_grabBufferRelease = nullptr;
};
