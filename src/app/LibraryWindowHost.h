#pragma once

#include "library/Item.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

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
    // The flows the window's buttons start; each runs on after the button's click returns.
    struct Flows {
        std::function<QCoro::Task<>(Item)> ocr;
        std::function<QCoro::Task<>(Item)> describe;
        std::function<QCoro::Task<>(Item)> share;
        std::function<QCoro::Task<>(Item)> revoke;
    };

    LibraryWindowHost(Store &store, ClipboardHistory &clipboard, Toast &toast, ShortcutSettings &shortcuts, Flows flows,
                      QObject *parent = nullptr);
    ~LibraryWindowHost() override;

    void showHistory();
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
    Flows m_flows;
    QPointer<QWidget> m_window;
};
