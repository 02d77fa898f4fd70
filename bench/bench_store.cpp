// Store: an insert into a full library (index rewrite included) and loading a full index.
#include "BenchUtil.h"

#include "library/HistoryIndex.h"
#include "library/Store.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Dates step 1.37 s from a fixed base, so items are ordered by n. For every tenth image item, the
// share fields expire 604,800 s (7 days) after its date.
Item sample(int n, ItemKind kind)
{
    Item item;
    item.id = QUuid::createUuid();
    item.date = 780000000.0 + n * 1.37;
    item.kind = kind;
    if (isText(kind))
        item.text = QStringLiteral("Texto copiado número %1 com acentuação, \"aspas\" e uma URL https://example.com/a/b\n").arg(n);
    if (kind == ItemKind::ai)
        item.source = QStringLiteral("Claude");
    if (isImage(kind) || kind == ItemKind::video)
        item.file = uuidText(QUuid::createUuid()) + (kind == ItemKind::video ? ".mp4" : ".png");
    if (kind == ItemKind::video) {
        item.duration = 12.345;
        item.source = QStringLiteral("Sistema + Microfone");
    }
    if (n % 10 == 0 && isImage(kind)) {
        item.shareURL = QStringLiteral("https://share.example.com/s/%1").arg(n);
        item.shareID = QString::number(n);
        item.shareToken = QStringLiteral("token-%1").arg(n);
        item.shareExpires = item.date + 604800;
    }
    return item;
}

// The first `videos` items are videos. The rest take kinds[i % 5] with i counting from 0 over all
// items, so with 100 videos the first non-video (i = 100) is a screenshot.
void writeIndex(const QString &dir, int nonVideo, int videos)
{
    static const ItemKind kinds[] = {ItemKind::screenshot, ItemKind::clipboardText, ItemKind::ocr,
                                     ItemKind::ai, ItemKind::clipboardImage};
    QList<Item> items;
    for (int i = 0; i < nonVideo + videos; ++i)
        items.append(sample(i, i < videos ? ItemKind::video : kinds[i % 5]));
    QFile file(dir + "/history.json");
    file.open(QIODevice::WriteOnly);
    // The result of encode is dereferenced without a check, so a failed encode is not handled
    // here.
    file.write(*HistoryIndex::encode(items));
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir root;
    pinHome(root);
    QCoreApplication app(argc, argv);

    {
        const QString dir = root.path() + "/insert";
        // This temporary Store exists only for this statement and is destroyed before the index
        // file is written.
        Store(std::optional<QString>(dir));
        writeIndex(dir, 500, 0);
        Store store(dir);
        std::vector<double> samples;
        // Each insert grows the library, from 500 items to 800, so later samples rewrite a larger
        // index.
        for (int i = 0; i < 300; ++i) {
            const auto start = std::chrono::steady_clock::now();
            store.addText(QStringLiteral("novo texto %1").arg(i), ItemKind::clipboardText);
            // Samples are in microseconds and divided by 1000 when printed as ms.
            samples.push_back(microsSince(start));
        }
        const Figures f = figures(samples);
        std::printf("store insert with 500 items (index %lld bytes, fsync'd): median %.2f ms  p90 %.2f ms  max %.2f ms  [target median < 5 ms]\n",
                    QFile(store.indexPath()).size(), f.median / 1000, f.p90 / 1000, f.max / 1000);
    }
    {
        const QString dir = root.path() + "/load";
        Store(std::optional<QString>(dir));
        // 500 non-video items plus 100 videos gives 600 items in the index.
        writeIndex(dir, 500, 100);
        std::vector<double> samples;
        size_t count = 0;
        for (int i = 0; i < 100; ++i) {
            const auto start = std::chrono::steady_clock::now();
            // Only construction is timed; that is where the index is loaded. count keeps the item
            // total from the last round.
            Store store(dir);
            samples.push_back(microsSince(start));
            count = size_t(store.items().size());
        }
        const Figures f = figures(samples);
        std::printf("store load of %zu items (500 + 100 videos): median %.2f ms  p90 %.2f ms  max %.2f ms  [target < 5 ms]\n",
                    count, f.median / 1000, f.p90 / 1000, f.max / 1000);
    }
    return 0;
}
