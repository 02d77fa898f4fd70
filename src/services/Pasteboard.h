#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The system clipboard (the CLIPBOARD selection) with a change counter owned by the program:
// it moves once for every change made by another program and once for every write made
// through here. Writers store the count a write returns, so the clipboard monitor can tell
// the program's own writes from the user's copies. GUI thread only.
namespace Pasteboard {

qint64 changeCount();

// Replace the clipboard's content; each returns the change count after the write. PNG bytes
// that are not a readable image leave the clipboard empty.
qint64 writeText(const QString &text);
qint64 writePng(const QByteArray &png);

// What is on the clipboard now.
QStringList types();
std::optional<QString> text();
std::optional<QByteArray> data(const QString &type);
// Whether another program marked the content as secret or transient.
bool isConcealed();
// The image on the clipboard in the preferred type offered: PNG, then TIFF, then any other
// image type; none without image data.
struct ImageData {
    QString type;
    QByteArray bytes;
};
std::optional<ImageData> image();

} // namespace Pasteboard
