#pragma once

#include "app/ItemFlows.h"

#include <QObject>
#include <QPointer>
#include <QWidget>


class ClipboardHistory;
class ShortcutSettings;
class Store;
class Toast;

// The library window: built on first use, then shown again in front on every request, and the
// callbacks through which its buttons reach the program's flows. The window goes with its host.
class LibraryWindowHost : public QObject
{
    Q_OBJECT

public:
    // `flows` are what the window's buttons start.
    LibraryWindowHost(Store &store, ClipboardHistory &clipboard, Toast &toast, ShortcutSettings &shortcuts,
                      ItemFlows flows, QObject *parent = nullptr);
    ~LibraryWindowHost() override;

    void showHistory();

    // What the library says once where the clipboard history sees only what is copied while a
    // window of the program has the focus.
    static QString focusOnlyClipboardNotice();
    QWidget *window() const { return m_window; }

    // What the window's buttons ask of the program.
    void copyImage(const Item &item); // the item's file onto the clipboard
    void copyText(const QString &text);
    void playVideo(const Item &item); // in the default player

private:
    QWidget *buildWindow();

    Store &m_store;
    ClipboardHistory &m_clipboard;
    Toast &m_toast;
    ShortcutSettings &m_shortcuts;
    ItemFlows m_flows;
    QPointer<QWidget> m_window;
};
