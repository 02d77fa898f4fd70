#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace platform {
class ClipboardMonitor;
}

// The system clipboard (the CLIPBOARD selection) with a change counter owned by the program:
// it moves once for every change made by another program and once for every write made
// through here. Writers store the count a write returns, so the clipboard monitor can tell
// the program's own writes from the user's copies. One per program, made by the composition
// root once the application object exists. GUI thread only.
//
// Under Wayland a program sees the clipboard only while one of its windows has the focus.
// Given a monitor of the compositor's clipboard (its data-control protocol), the pasteboard
// counts, reads and writes through the monitor instead, and so sees every change.
class Pasteboard : public QObject
{
    Q_OBJECT

public:
    explicit Pasteboard(QObject *parent = nullptr);
    ~Pasteboard() override;

    // Watches, reads and writes the clipboard through `monitor` from now on.
    void watchWith(std::unique_ptr<platform::ClipboardMonitor> monitor);
    // Whether every change is seen, also while no window of the program has the focus: on
    // X11, or under Wayland with a monitor. Otherwise only what the program itself sees.
    bool seesEveryChange() const;

    qint64 changeCount() const { return m_count; }

    // Replace the clipboard's content; each returns the change count after the write. PNG
    // bytes that are not a readable image leave the clipboard empty.
    qint64 writeText(const QString &text);
    qint64 writePng(const QByteArray &png);

    // What is on the clipboard now.
    QStringList types() const;
    std::optional<QString> text() const;
    std::optional<QByteArray> data(const QString &type) const;
    // Whether another program marked the content as secret or transient.
    bool isConcealed() const;
    // The image on the clipboard in the preferred type offered: PNG, then TIFF, then any
    // other image type; none without image data.
    struct ImageData {
        QString type;
        QByteArray bytes;
    };
    std::optional<ImageData> image() const;

private:
    qint64 write(QMimeData *data);
    void monitorChanged();

    std::unique_ptr<platform::ClipboardMonitor> m_monitor;
    qint64 m_count = 0;
    bool m_writing = false;
};
