/*
 * Runs the Store library against real temporary folders. Each slot builds a Store on a
 * QTemporaryDir, sometimes seeding history.json first through writeIndex, then calls add, update,
 * remove or clear and checks both items() in memory and the index decoded from disk. Crash slots
 * start SAVE_LOOP_BINARY, kill it with SIGKILL and reopen the folder to check that the index still
 * decodes and holds every reported item. Failure slots force writes to fail, with FileSizeLimit or
 * with an images path that is a plain file, and check the writeFailed signal and the trace.
 */
#include "TestMain.h"
#include "FileSizeLimit.h"
#include "TraceText.h"

#include "library/Exporter.h"
#include "library/HistoryIndex.h"
#include "library/PngEncoder.h"
#include "library/Store.h"
#include "services/Trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <signal.h>

namespace {

// A missing or unopenable file reads as an empty array instead of failing here, so callers compare
// the returned bytes directly.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY returns only from this helper, so the calling slot carries on. Truncate keeps
// shorter new contents from leaving an old tail behind.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Reads the index from disk, not from memory. An undecodable file gives an empty list through
// value_or, so comparing it with a non-empty list still fails.
QList<Item> decodedIndex(const Store &store)
{
    return HistoryIndex::decode(readAll(store.indexPath())).value_or(QList<Item>());
}

// n is both the date and the text, so textItem(5) has date 5 and text "5", and the items can be
// told apart by number. Each call gets a fresh id.
Item textItem(int n, ItemKind kind = ItemKind::clipboardText)
{
    Item item;
    item.id = QUuid::createUuid();
    item.date = n;
    item.kind = kind;
    item.text = QString::number(n);
    return item;
}

// An index of `texts` text items and `videos` videos (newest first), written before the
// store opens it.
void writeIndex(const QString &dir, int texts, int videos)
{
    QList<Item> items;
    // Video dates start at 100000, above the date of every seeded text item.
    for (int i = 0; i < videos; ++i) {
        Item video = textItem(100000 + i, ItemKind::video);
        // A video carries a file name and duration in place of text.
        video.text.reset();
        video.file = QStringLiteral("V%1.mp4").arg(i);
        video.duration = 1;
        items.append(video);
    }
    // Counting down puts the highest date first: texts = 3 gives "3", "2", "1", so "1" is the
    // oldest item.
    for (int i = texts; i > 0; --i)
        items.append(textItem(i));
    QDir().mkpath(dir);
    // Writes straight to history.json in dir, the file the Store loads. The encode result is
    // dereferenced, so it must succeed.
    writeFile(dir + "/history.json", *HistoryIndex::encode(items));
}

} // namespace

class StoreTest : public QObject
{
    Q_OBJECT

private slots:
    // The constructor must create both subfolders but write no index until something changes.
    void firstStartCreatesFoldersButNoIndex()
    {
        QTemporaryDir root;
        Store store(root.path() + "/Zivozodu");
        QVERIFY(QFileInfo(root.path() + "/Zivozodu/images").isDir());
        QVERIFY(QFileInfo(root.path() + "/Zivozodu/videos").isDir());
        QVERIFY(!QFile::exists(store.indexPath()));
        QVERIFY(store.items().isEmpty());
        // The expected default folder is built from XDG_DATA_HOME as read from the environment.
        QCOMPARE(Store::defaultDirectory(), qEnvironmentVariable("XDG_DATA_HOME") + "/Zivozodu");
    }

    void addsAreSavedNewestFirstAndReload()
    {
        QTemporaryDir root;
        Item shot, text, video;
        {
            Store store(root.path());
            QSignalSpy about(&store, &Store::itemsAboutToChange);
            QSignalSpy changed(&store, &Store::itemsChanged);
            // The PNG of a blank 4×3 image is dereferenced, so pngData must succeed here.
            const QByteArray png = *pngData(QImage(4, 3, QImage::Format_RGB32));
            shot = store.addImage(png, ItemKind::screenshot).value();
            text = store.addText(QStringLiteral("olá"), ItemKind::ai, QStringLiteral("Nativo"));
            video = store.addVideo("CLIP.mp4", 3.5, QStringLiteral("Sistema"));
            // Each of the three adds emits exactly one about-to-change signal and one changed
            // signal.
            QCOMPARE(about.size(), 3);
            QCOMPARE(changed.size(), 3);

            QVERIFY(shot.file->endsWith(".png"));
            // 40 characters are 36 of UUID text plus ".png". The name is upper case apart from its
            // extension, and its leading UUID is not the item's id.
            QCOMPARE(shot.file->size(), 40);
            QCOMPARE(*shot.file, shot.file->toUpper().replace(".PNG", ".png"));
            QVERIFY(shot.id != QUuid::fromString(shot.file->left(36)));
            QCOMPARE(readAll(*store.url(shot)), png);
            // The date must lie within 5 of timestampNow(), the current timestamp.
            QVERIFY(qAbs(shot.date - timestampNow()) < 5);
            // A video's url is its given name inside videosDir, an image's is its generated name
            // inside imagesDir, and a text has no url.
            QCOMPARE(*store.url(video), store.videosDir() + "/CLIP.mp4");
            QCOMPARE(*store.url(shot), store.imagesDir() + "/" + *shot.file);
            QVERIFY(!store.url(text));
            // The last item added comes first, in memory and on disk.
            QCOMPARE(decodedIndex(store), (QList<Item> {video, text, shot}));
        }
        // The first Store was destroyed at the end of the block, so this one sees only what was
        // saved.
        Store reopened(root.path());
        QCOMPARE(reopened.items(), (QList<Item> {video, text, shot}));
    }

    void limitTrimsOldestNonVideoWithItsFile()
    {
        QTemporaryDir root;
        // Seeding maxLibraryItems − 1 texts plus 3 videos, then adding one image, gives exactly
        // maxLibraryItems non-video items, so nothing is trimmed yet.
        writeIndex(root.path(), Store::maxLibraryItems - 1, 3);
        Store store(root.path());
        const Item oldestImage = store.addImage("png", ItemKind::clipboardImage).value();
        QCOMPARE(store.items().size(), Store::maxLibraryItems + 3);

        // The next insert pushes out the oldest non-video item, "1".
        store.addText("new", ItemKind::ocr);
        // One item in and one out: the count is unchanged.
        QCOMPARE(store.items().size(), Store::maxLibraryItems + 3);
        QVERIFY(std::none_of(store.items().cbegin(), store.items().cend(),
                             [](const Item &item) { return item.text == QStringLiteral("1"); }));
        QCOMPARE(store.items().first().text, QStringLiteral("new"));
        // All three videos survive the trim.
        QCOMPARE(std::count_if(store.items().cbegin(), store.items().cend(),
                               [](const Item &item) { return item.kind == ItemKind::video; }),
                 3);
        QCOMPARE(decodedIndex(store), store.items());

        // Push the image out too: its PNG goes with it.
        const QString imagePath = *store.url(oldestImage);
        QVERIFY(QFile::exists(imagePath));
        // Every non-video item older than these texts is evicted: the maxLibraryItems − 2 seeded
        // texts still left ("2" upward), then the image, then "new". The image's PNG is deleted
        // with it.
        for (int i = 0; i < Store::maxLibraryItems; ++i)
            store.addText(QString::number(i), ItemKind::ai);
        QVERIFY(!QFile::exists(imagePath));
        QCOMPARE(store.items().size(), Store::maxLibraryItems + 3);
    }

    void videosNeverCountNorGetTrimmed()
    {
        QTemporaryDir root;
        // maxLibraryItems texts and no videos. Adding a video is not counted against the limit, so
        // nothing goes.
        writeIndex(root.path(), Store::maxLibraryItems, 0);
        Store store(root.path());
        store.addVideo("A.mp4", 1, "Sem áudio");
        QCOMPARE(store.items().size(), Store::maxLibraryItems + 1);

        QTemporaryDir onlyVideos;
        // 600 videos, over the limit of 500, stay untrimmed because videos are never counted.
        writeIndex(onlyVideos.path(), 0, 600);
        Store videos(onlyVideos.path());
        videos.addVideo("B.mp4", 1, "Sem áudio");
        QCOMPARE(videos.items().size(), 601);
    }

    void oversizedIndexIsTrimmedAtTheNextInsertOfAnyKind()
    {
        QTemporaryDir root;
        writeIndex(root.path(), 520, 2);
        Store store(root.path());
        // 520 texts plus 2 videos load as they are.
        QCOMPARE(store.items().size(), 522); // loading never trims
        store.addVideo("C.mp4", 2, "Sem áudio");
        // Even a video insert trims. With 500 as the limit (503 − 3 videos), the 520 texts lose
        // their 20 oldest, "1" to "20".
        QCOMPARE(store.items().size(), Store::maxLibraryItems + 3);
        QCOMPARE(store.items().last().text, QStringLiteral("21")); // "1" to "20" are gone
        QCOMPARE(decodedIndex(store).size(), Store::maxLibraryItems + 3);
    }

    void updateReplacesInPlaceAndIgnoresUnknownIds()
    {
        QTemporaryDir root;
        Store store(root.path());
        const Item first = store.addText("a", ItemKind::ocr);
        store.addText("b", ItemKind::ocr);
        // The index is deleted, so any save made by the next update would show up as a new file.
        QFile::remove(store.indexPath());

        QSignalSpy changed(&store, &Store::itemsChanged);
        // textItem makes a fresh id that matches no stored item.
        store.update(textItem(9));
        QVERIFY(!QFile::exists(store.indexPath())); // nothing written
        QCOMPARE(changed.size(), 0);

        Item shared = first;
        shared.shareURL = "https://s.example/x";
        shared.shareID = "x";
        store.update(shared);
        // Index 1 because "b", added later, sits first.
        QCOMPARE(store.items().at(1), shared);
        QCOMPARE(decodedIndex(store).at(1), shared);
    }

    void removeDeletesTheFileAndToleratesAMissingOne()
    {
        QTemporaryDir root;
        Store store(root.path());
        const Item kept = store.addImage("k", ItemKind::screenshot).value();
        const Item gone = store.addImage("g", ItemKind::screenshot).value();
        const Item lost = store.addImage("l", ItemKind::screenshot).value();
        // The file of lost is deleted beforehand, and removing the item must still succeed.
        QFile::remove(*store.url(lost));
        store.remove(lost);
        store.remove(gone);
        // url still computes a path from the item's file name after the item is gone from the
        // store.
        QVERIFY(!QFile::exists(*store.url(gone)));
        QVERIFY(QFile::exists(*store.url(kept)));
        QCOMPARE(store.items(), QList<Item> {kept});
        QCOMPARE(decodedIndex(store), QList<Item> {kept});
    }

    void clearByPredicate()
    {
        QTemporaryDir root;
        Store store(root.path());
        const Item image = store.addImage("i", ItemKind::screenshot).value();
        writeFile(store.videosDir() + "/V.mp4", "v");
        // stranger.mp4 lies in the videos folder but belongs to no item.
        writeFile(store.videosDir() + "/stranger.mp4", "s");
        const Item video = store.addVideo("V.mp4", 1, "Sem áudio");
        store.addText("o", ItemKind::ocr);
        store.addText("a", ItemKind::ai);
        store.addClipboardText("c");

        // isText takes the OCR, AI and clipboard texts, leaving the image and its file alone.
        store.clear(isText);
        QCOMPARE(store.items(), (QList<Item> {video, image}));
        QVERIFY(QFile::exists(*store.url(image)));

        store.clear([](ItemKind kind) { return kind == ItemKind::video; });
        // Only the file named by a removed video item is deleted.
        QVERIFY(!QFile::exists(store.videosDir() + "/V.mp4"));
        QVERIFY(QFile::exists(store.videosDir() + "/stranger.mp4")); // not an item's file
        QCOMPARE(decodedIndex(store), QList<Item> {image});
    }

    void clipboardTextDeduplication()
    {
        QTemporaryDir root;
        Store store(root.path());
        QVERIFY(store.addClipboardText("A"));
        // The same text right after itself is rejected, but "A" after "B" is stored again.
        QVERIFY(!store.addClipboardText("A"));
        QVERIFY(store.addClipboardText("B"));
        QVERIFY(store.addClipboardText("A"));
        QCOMPARE(store.items().size(), 3);

        // An OCR text copied again is not stored twice, even behind a newer description.
        store.addText(QStringLiteral("texto reconhecido"), ItemKind::ocr);
        store.addText(QStringLiteral("descrição"), ItemKind::ai, QStringLiteral("Nativo"));
        // The OCR text is found even though the AI description is newer.
        QVERIFY(!store.addClipboardText(QStringLiteral("texto reconhecido")));
        // Canonically equivalent texts are equal: precomposed "é" and "e" + U+0301.
        QVERIFY(store.addClipboardText(QString::fromUtf8("café")));
        QVERIFY(!store.addClipboardText(QString::fromUtf8("cafe\xcc\x81")));
        // Six items: A, B, A, the OCR text, the AI text and café.
        QCOMPARE(store.items().size(), 6);
        QCOMPARE(store.items().first().kind, ItemKind::clipboardText);
        // A clipboard text is stored with no source.
        QVERIFY(!store.items().first().source);
    }

    void unreadableIndexIsSetAsideBeforeTheFirstSave()
    {
        QTemporaryDir root;
        // The id "nope" is no UUID, so the whole index is unreadable.
        const QByteArray broken = R"([{"id":"nope","date":1,"kind":"ocr"}])";
        writeFile(root.path() + "/history.json", broken);
        Store store(root.path());
        QVERIFY(store.items().isEmpty());
        QCOMPARE(readAll(store.indexPath()), broken); // untouched until something is saved

        store.addText("x", ItemKind::ocr);
        // The first save moves the broken file aside under a suffixed name before writing a new
        // index.
        const QStringList aside = QDir(root.path()).entryList({"history.json.unreadable-*"});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(root.path() + "/" + aside.first()), broken);
        QCOMPARE(decodedIndex(store).size(), 1);
        // Flushed so the trace file holds the message before it is read.
        Trace::flush();
        QVERIFY(readAll(Trace::filePath()).contains("history.json ilegível guardado como " + aside.first().toUtf8()));

        store.addText("y", ItemKind::ocr); // only once
        QCOMPARE(QDir(root.path()).entryList({"history.json.unreadable-*"}).size(), 1);
    }

    void aKilledSaverLeavesAValidIndex()
    {
        // The kill is delayed by 37 × round ms (0 to 148) to land at different points of a save.
        for (int round = 0; round < 5; ++round) {
            QTemporaryDir root;
            QProcess saver;
            saver.start(QStringLiteral(SAVE_LOOP_BINARY), {root.path()});
            QVERIFY(saver.waitForStarted());
            // Waits up to 20 s for the saver to grow the index past 40000 bytes.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(root.path() + "/history.json").size() > 40000, 20000);
            QTest::qWait(37 * round);
            ::kill(pid_t(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished());
            const std::optional<QList<Item>> items = HistoryIndex::decode(readAll(root.path() + "/history.json"));
            QVERIFY2(items, "index torn by the kill");
            QVERIFY(items->size() > 50);
        }
    }

    // Killed at random moments over a few hundred captures and saves: each time, the library
    // loads and holds every item reported stored, each picture with its file.
    void killedAtRandomMomentsLosesNothingReported()
    {
        QTemporaryDir root;
        QStringList reported;
        // The same root builds up across rounds until 240 ids are reported, with at most 200
        // rounds.
        for (int round = 0; reported.size() < 240; ++round) {
            QVERIFY(round < 200);
            QProcess saver;
            saver.start(QStringLiteral(SAVE_LOOP_BINARY), {root.path()});
            QVERIFY(saver.waitForStarted());
            // Some stores reported, then a kill a moment later: mid-write, often.
            const int wanted = 1 + QRandomGenerator::global()->bounded(12);
            QStringList seen;
            QVERIFY(QTest::qWaitFor([&] {
                while (saver.canReadLine())
                    seen << QString::fromUtf8(saver.readLine()).trimmed().section(u' ', 1);
                return seen.size() >= wanted;
            }, 20000));
            // A further wait of up to 2999 µs before the kill.
            QThread::usleep(QRandomGenerator::global()->bounded(3000));
            ::kill(pid_t(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished());
            // Lines buffered before the kill still count as reported.
            while (saver.canReadLine())
                seen << QString::fromUtf8(saver.readLine()).trimmed().section(u' ', 1);
            reported << seen;

            // A fresh Store per round loads whatever the killed saver left.
            const Store reopened(root.path());
            QSet<QString> held;
            for (const Item &item : reopened.items()) {
                held << item.id.toString(QUuid::WithoutBraces);
                if (item.file)
                    QVERIFY2(QFile::exists(QDir(reopened.imagesDir()).filePath(*item.file)), qPrintable(*item.file));
            }
            // Every id reported in any round so far must still be held.
            for (const QString &id : std::as_const(reported))
                QVERIFY2(held.contains(id), qPrintable(QStringLiteral("round %1 lost %2").arg(round).arg(id)));
        }
    }

    // A picture that cannot be written (a full disk, a folder that takes no files) is traced
    // and reported, and leaves neither an item nor a partial file behind.
    void aPictureThatCannotBeWrittenIsReportedAndNotKept_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("disk full") << true;
        QTest::newRow("images folder unusable") << false;
    }
    void aPictureThatCannotBeWrittenIsReportedAndNotKept()
    {
        QFETCH(bool, diskFull);
        QTemporaryDir root;
        Store store(root.path());
        const Item before = store.addText("antes", ItemKind::ocr);
        QSignalSpy failed(&store, &Store::writeFailed);
        // The inner optional is addImage's result. The outer one is set in both branches.
        std::optional<std::optional<Item>> shot;
        if (diskFull) {
            FileSizeLimit limit(256 * 1024); // far above the trace's size
            // A 1 MiB picture under a 256 KiB limit cannot be written in full. The limit ends with
            // this block.
            shot = store.addImage(QByteArray(1024 * 1024, 'p'), ItemKind::screenshot);
        } else {
            QVERIFY(QDir(store.imagesDir()).removeRecursively());
            // The images folder is replaced by a plain file, so no picture can be created inside
            // it.
            writeFile(store.imagesDir(), "not a folder");
            shot = store.addImage(QByteArray(4096, 'p'), ItemKind::screenshot);
        }
        QVERIFY(!*shot);
        QCOMPARE(store.items(), QList<Item> {before});
        QCOMPARE(decodedIndex(store), QList<Item> {before});
        // In the disk-full case no partial or hidden file may remain in the images folder.
        if (diskFull)
            QCOMPARE(QDir(store.imagesDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // Exactly one failure is signalled, with a user-facing message.
        QCOMPARE(failed.size(), 1);
        const QString message = failed.first().first().toString();
        QVERIFY2(message.startsWith(QStringLiteral("Não foi possível salvar a imagem na biblioteca: ")), qPrintable(message));
        QVERIFY(traceText().contains(QStringLiteral("addImage: não foi possível gravar ")));
    }

    // An index that cannot be written is traced and reported; the one on disk stays whole and
    // the items in memory are written with the next save that succeeds.
    void anIndexThatCannotBeWrittenIsReportedAndKeptWhole()
    {
        // An index far larger than the trace, so that the limit stops the index alone.
        QTemporaryDir root;
        // 400 texts make an index far larger than the trace.
        writeIndex(root.path(), 400, 0);
        Store store(root.path());
        const QByteArray index = readAll(store.indexPath());
        QSignalSpy failed(&store, &Store::writeFailed);
        {
            // Capped at the current index's size, so the index grown by one item cannot be
            // written, while the old file must stay intact.
            FileSizeLimit limit(index.size());
            store.addText("depois", ItemKind::ocr);
        }
        QCOMPARE(readAll(store.indexPath()), index);
        // The new item is still held in memory.
        QCOMPARE(store.items().size(), 401);
        QCOMPARE(failed.size(), 1);
        const QString message = failed.first().first().toString();
        QVERIFY2(message.startsWith(QStringLiteral("Não foi possível gravar o histórico da biblioteca: ")), qPrintable(message));
        QVERIFY(traceText().contains(QStringLiteral("save: não foi possível gravar ")));

        // With the limit lifted, the next save writes everything, "depois" included, and signals
        // no further failure.
        store.addText("mais", ItemKind::ocr);
        QCOMPARE(decodedIndex(store), store.items());
        QCOMPARE(failed.size(), 1);
    }

    // An index whose file names lead elsewhere: those items load without a file, traced,
    // and no removal path (trim, remove, clear) nor an export touches what the name points at.
    void fileNamesThatAreNoPlainNameNameNoFile_data()
    {
        QTest::addColumn<QString>("name"); // "%1" stands for the folder outside the library
        QTest::newRow("up and out") << "../../outside/victim";
        QTest::newRow("far up and out") << "../../../../../../../../../..%1/victim";
        QTest::newRow("absolute") << "%1/victim";
        QTest::newRow("parent") << "..";
        QTest::newRow("current") << ".";
        QTest::newRow("empty") << "";
    }
    void fileNamesThatAreNoPlainNameNameNoFile()
    {
        QFETCH(QString, name);
        QTemporaryDir root;
        const QString library = root.filePath("library");
        const QString outside = root.filePath("outside");
        QVERIFY(QDir().mkpath(outside));
        const QString victim = outside + "/victim";
        writeFile(victim, "not the library's");
        // Names using %1 get the absolute path of the outside folder.
        if (name.contains("%1"))
            name = name.arg(outside);

        // The oldest image is the first to go once the limit is reached.
        QList<Item> seeded;
        // A video and a screenshot, both newer than every text, carry the bad name.
        for (ItemKind kind : {ItemKind::video, ItemKind::screenshot}) {
            Item item = textItem(Store::maxLibraryItems + 10, kind);
            item.text.reset();
            item.file = name;
            seeded.append(item);
        }
        // maxLibraryItems − 2 texts dated maxLibraryItems − 1 down to 2.
        for (int i = Store::maxLibraryItems - 2; i > 0; --i)
            seeded.append(textItem(i + 1));
        // Dated 0, the clipboard image is the oldest. Non-video items then number 1 +
        // (maxLibraryItems − 2) + 1 = maxLibraryItems, so one more insert trims this image.
        Item oldest = textItem(0, ItemKind::clipboardImage);
        oldest.text.reset();
        oldest.file = name;
        seeded.append(oldest);
        QDir().mkpath(library);
        writeFile(library + "/history.json", *HistoryIndex::encode(seeded));

        Store store(library);
        QCOMPARE(store.items().size(), seeded.size());
        // Loading drops the file name from every item whose name is not plain, so none has a url.
        for (const Item &item : store.items()) {
            QVERIFY(!item.file);
            QVERIFY(!store.url(item));
        }
        QVERIFY(traceText().contains(QStringLiteral("tratado como sem arquivo")));
        // Index 1 is the seeded screenshot, index 0 the video. The bad name is put back to copy a
        // stale item.
        Item named = store.items().at(1);
        named.file = name; // as handed back by a caller holding an old copy
        QVERIFY(!store.url(named));

        // The export must refuse and create nothing.
        QVERIFY(!Exporter::write(named, root.filePath("exported"), store));
        QVERIFY(!QFile::exists(root.filePath("exported")));
        store.addText("new", ItemKind::ocr); // trims the oldest image
        QCOMPARE(store.items().size(), seeded.size());
        QVERIFY(QFile::exists(victim));
        store.remove(named);
        QVERIFY(QFile::exists(victim));
        // Clearing every kind must leave both the outside file and the library folder itself,
        // which "." and ".." would name.
        store.clear([](ItemKind) { return true; });
        QVERIFY(store.items().isEmpty());
        QCOMPARE(readAll(victim), QByteArray("not the library's"));
        QVERIFY(QFileInfo(library).isDir());
    }

    void thumbnailsAreBoundedAndOriented()
    {
        QTemporaryDir root;
        QImage wide(1000, 400, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QVERIFY(wide.save(root.path() + "/wide.png"));
        // 1000×400 bounded to 480 scales by 0.48, giving 480×192.
        std::optional<QImage> thumb = loadThumbnail(root.path() + "/wide.png", 480);
        QVERIFY(thumb);
        QCOMPARE(thumb->size(), QSize(480, 192));

        QImage small(100, 50, QImage::Format_RGB32);
        small.fill(Qt::blue);
        QVERIFY(small.save(root.path() + "/small.png"));
        // A picture smaller than the bound is not enlarged.
        QCOMPARE(loadThumbnail(root.path() + "/small.png", 480)->size(), QSize(100, 50));

        // A JPEG stored landscape with "rotate 90°" in its orientation comes out portrait.
        QImageWriter writer(root.path() + "/rotated.jpg", "jpeg");
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(wide));
        thumb = loadThumbnail(root.path() + "/rotated.jpg", 480);
        QVERIFY(thumb);
        // 192×480 shows that the orientation is applied before bounding.
        QCOMPARE(thumb->size(), QSize(192, 480));

        // A missing file and undecodable bytes both give no thumbnail.
        QVERIFY(!loadThumbnail(root.path() + "/missing.png", 480));
        writeFile(root.path() + "/junk.png", "not an image");
        QVERIFY(!loadThumbnail(root.path() + "/junk.png", 480));
    }

    void pngDataEncodesLosslessly()
    {
        QImage image(7, 5, QImage::Format_ARGB32);
        // Half-transparent fill with one opaque pixel, so alpha and a single changed pixel must
        // both survive.
        image.fill(QColor(10, 20, 30, 128));
        image.setPixel(3, 2, qRgba(255, 0, 0, 255));
        const std::optional<QByteArray> png = pngData(image);
        QVERIFY(png);
        // The output must start with the PNG signature.
        QVERIFY(png->startsWith("\x89PNG"));
        QImage back = QImage::fromData(*png).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(back, image);
        QVERIFY(!pngData(QImage()));
    }
};

ZIVOZODU_TEST_MAIN(StoreTest, QGuiApplication)
#include "tst_store.moc"
