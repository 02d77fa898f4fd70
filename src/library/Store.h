#pragma once

#include "library/Item.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The library: the ordered list of items (newest first), the folder with images/ and
// videos/, and history.json, rewritten after every change. The program has one, made by its
// composition root; tests and the demo renderer make their own on a folder of their choice.
// Used on the GUI thread only.
class Store : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxLibraryItems = 500;

    // With no folder, the library lives in $XDG_DATA_HOME/Zivozodu; otherwise `dir` itself.
    explicit Store(const std::optional<QString> &dir = std::nullopt, QObject *parent = nullptr);

    static QString defaultDirectory();

    const QList<Item> &items() const { return m_items; }
    const QString &dir() const { return m_dir; }
    const QString &imagesDir() const { return m_imagesDir; }
    const QString &videosDir() const { return m_videosDir; }
    QString indexPath() const;

    // The item's file: in videos/ for a video, in images/ otherwise; none without a file or
    // when its name is not a plain file name (isPlainFileName).
    std::optional<QString> url(const Item &item) const;

    // None when the picture could not be written: no item is kept without its file.
    std::optional<Item> addImage(const QByteArray &png, ItemKind kind);
    Item addText(const QString &text, ItemKind kind, const std::optional<QString> &source = std::nullopt);
    // None when the newest clipboard or OCR text is the same text already.
    std::optional<Item> addClipboardText(const QString &text);
    Item addVideo(const QString &file, double duration, const QString &source);

    void update(const Item &item);
    void remove(const Item &item);
    void clear(const std::function<bool(ItemKind)> &predicate);

signals:
    // Emitted before and after every change of items().
    void itemsAboutToChange();
    void itemsChanged();
    // A write failed: a new item's picture or the index. `message` tells the user what was
    // not saved and why; the trace has the details.
    void writeFailed(const QString &message);

private:
    Item makeItem(ItemKind kind) const;
    Item insert(Item item);
    void setItems(QList<Item> items);
    void deleteFile(const Item &item) const;
    void save();
    void indexNotSaved(const QString &reason);
    bool setAsideUnreadableIndex();

    QList<Item> m_items;
    QString m_dir;
    QString m_imagesDir;
    QString m_videosDir;
    bool m_unreadableIndex = false; // history.json exists but could not be decoded
};

// The image at `path` scaled so that its longer side is at most `maxSize` pixels, with its
// orientation applied; only the reduced image is decoded where the format allows it.
std::optional<QImage> loadThumbnail(const QString &path, int maxSize);
