#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

// The system clipboard (the CLIPBOARD selection) with a change counter owned by the program:
// it moves once for every change made by another program and once for every write made
// through here. Writers store the count a write returns, so the clipboard monitor can tell
// the program's own writes from the user's copies. One per program, made by the composition
// root once the application object exists. GUI thread only.
class Pasteboard : public QObject
{
    Q_OBJECT

public:
    explicit Pasteboard(QObject *parent = nullptr);

    qint64 changeCount() const { return m_count; }

    // Replace the clipboard's content; each returns the change count after the write. PNG
    // bytes that are not a readable image leave the clipboard empty.
    qint64 writeText(const QString &text);
    qint64 writePng(const QByteArray &png);

    // What is on the clipboard now.
    static QStringList types();
    static std::optional<QString> text();
    static std::optional<QByteArray> data(const QString &type);
    // Whether another program marked the content as secret or transient.
    static bool isConcealed();
    // The image on the clipboard in the preferred type offered: PNG, then TIFF, then any
    // other image type; none without image data.
    struct ImageData {
        QString type;
        QByteArray bytes;
    };
    static std::optional<ImageData> image();

private:
    qint64 write(QMimeData *data);

    qint64 m_count = 0;
    bool m_writing = false;
};
