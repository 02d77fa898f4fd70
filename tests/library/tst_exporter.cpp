/*
 * Checks the library exporter against a real Store in a temporary folder: the stamp and file names
 * it proposes, how one item is written to a chosen path (copied as is or converted by extension),
 * and how a whole library becomes a folder named from a given time, with a subfolder per kind and
 * one joined text file. Items are added through the store and re-dated with dated(), so the
 * expected names are fixed. Results are read back from disk and compared byte by byte. The
 * expected stamps assume the local zone is three hours behind UTC, since 17:05:09 UTC must print
 * as 14.05.09.
 */
#include "TestMain.h"

#include "library/Exporter.h"
#include "library/PngEncoder.h"
#include "library/Store.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// Returns empty bytes when the file cannot be opened, so a missing file and an empty one compare
// alike; tests that care also check QFile::exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Dereferences the encoder's optional result unchecked. Different colours give byte-distinct
// files, so exports can be told apart.
QByteArray samplePng(QColor colour = Qt::darkCyan)
{
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(colour);
    return *pngData(image);
}

// 2025-03-07 14:05:09 at UTC-3, plus `seconds`.
Timestamp at(double seconds)
{
    return timestampFromUnix(QDateTime(QDate(2025, 3, 7), QTime(17, 5, 9), Qt::UTC).toSecsSinceEpoch() + seconds);
}

// update() stores the new date and the returned copy carries it too, so later comparisons against
// this item match the store.
Item dated(Store &store, Item item, Timestamp date)
{
    item.date = date;
    store.update(item);
    return item;
}

// Sorted by name and without "." and "..", so listings compare directly with fixed lists.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class ExporterTest : public QObject
{
    Q_OBJECT

private slots:
    void stampUsesTheLocalZone()
    {
        // Fractions of a second are dropped, not rounded, so 0.999 still prints as 14.05.09 and
        // not 14.05.10.
        QCOMPARE(Exporter::stamp(at(0)), QStringLiteral("2025-03-07 14.05.09"));
        QCOMPARE(Exporter::stamp(at(0.999)), QStringLiteral("2025-03-07 14.05.09"));
    }

    void proposedNamesByKind()
    {
        Item item;
        item.date = at(0);
        // Here clipboardImage shares the Screenshot prefix, unlike the whole-library export where
        // it gets the Clipboard prefix. All three text kinds share one name.
        const std::pair<ItemKind, QString> cases[] = {
            {ItemKind::screenshot, "Screenshot 2025-03-07 14.05.09.png"},
            {ItemKind::clipboardImage, "Screenshot 2025-03-07 14.05.09.png"},
            {ItemKind::video, QString::fromUtf8("Gravação 2025-03-07 14.05.09.mp4")},
            {ItemKind::ocr, "Texto 2025-03-07 14.05.09.txt"},
            {ItemKind::ai, "Texto 2025-03-07 14.05.09.txt"},
            {ItemKind::clipboardText, "Texto 2025-03-07 14.05.09.txt"},
        };
        for (const auto &[kind, name] : cases) {
            item.kind = kind;
            QCOMPARE(Exporter::proposedName(item), name);
        }
    }

    // One screenshot written under each kind of destination name.
    void writeConvertsByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format"); // what the written file must decode as; empty = exact copy
        QTest::newRow("png") << "a.png" << QByteArray();
        QTest::newRow("jpg") << "a.jpg" << QByteArray("jpeg");
        QTest::newRow("jpeg upper") << "a.JPEG" << QByteArray("jpeg");
        QTest::newRow("tiff") << "a.tiff" << QByteArray("tiff");
        QTest::newRow("tif") << "a.tif" << QByteArray("tiff");
        // An extension with no mapped format, or no extension at all, falls back to a
        // byte-for-byte copy of the stored PNG.
        QTest::newRow("unknown extension") << "a.zzqq" << QByteArray();
        QTest::newRow("no extension") << "a" << QByteArray();
    }
    void writeConvertsByExtension()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QTemporaryDir dir;
        Store store(dir.filePath("lib"));
        const QByteArray png = samplePng();
        const Item item = store.addImage(png, ItemKind::screenshot).value();
        const QString destination = dir.filePath(name);
        QFile::remove(destination);
        // The destination already holds other bytes, so the checks below also prove that write()
        // replaces an existing file.
        writeFile(destination, "old content");

        QCOMPARE(Exporter::write(item, destination, store), std::nullopt);
        const QByteArray written = readAll(destination);
        if (format.isEmpty()) {
            QCOMPARE(written, png);
            return;
        }
        QImageReader reader(destination);
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QCOMPARE(image.size(), QSize(64, 40));
        // JPEG is lossy, so the colour is compared by hue within 2 degrees rather than exactly.
        QVERIFY(qAbs(QColor(image.pixel(10, 10)).hue() - QColor(Qt::darkCyan).hue()) <= 2);
    }

    void jpegUsesQuality92()
    {
        QTemporaryDir dir;
        Store store(dir.filePath("lib"));
        // Pixel values vary everywhere so that the JPEG size depends clearly on the quality
        // setting.
        QImage noisy(200, 200, QImage::Format_RGB32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                noisy.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
        const Item item = store.addImage(*pngData(noisy), ItemKind::screenshot).value();
        QCOMPARE(Exporter::write(item, dir.filePath("a.jpg"), store), std::nullopt);

        auto sizeAt = [&](int quality) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(quality);
            writer.write(noisy);
            return bytes.size();
        };
        // The stored PNG is lossless, so re-encoding the same pixels at quality 92 must give
        // exactly the exported size.
        QCOMPARE(readAll(dir.filePath("a.jpg")).size(), sizeAt(92));
        // If quality 92 and 75 gave equal sizes, the check above would prove nothing about the
        // quality used.
        QVERIFY(sizeAt(92) != sizeAt(75));
    }

    void writeTextsAndFailures()
    {
        QTemporaryDir dir;
        Store store(dir.filePath("lib"));
        const Item ai = store.addText(QString::fromUtf8("Descrição: ação — ok ✓"), ItemKind::ai, QStringLiteral("Claude"));
        QCOMPARE(Exporter::write(ai, dir.filePath("t.txt"), store), std::nullopt);
        // The output equals the plain UTF-8 bytes: no byte-order mark and no added newline.
        QCOMPARE(readAll(dir.filePath("t.txt")), QString::fromUtf8("Descrição: ação — ok ✓").toUtf8());

        Item empty = store.addText(QString(), ItemKind::clipboardText);
        // A text that is absent, not merely empty, still produces a file, with zero bytes in it.
        empty.text.reset();
        QCOMPARE(Exporter::write(empty, dir.filePath("e.txt"), store), std::nullopt);
        QVERIFY(QFile::exists(dir.filePath("e.txt")));
        QCOMPARE(readAll(dir.filePath("e.txt")), QByteArray());

        // A library file that is gone fails with a description, writes nothing.
        const Item image = store.addImage(samplePng(), ItemKind::screenshot).value();
        QFile::remove(*store.url(image));
        // Both the copy path (png) and the conversion path (jpg) must report the missing source
        // and leave no file behind.
        for (const QString name : {"m.png", "m.jpg"}) {
            const std::optional<QString> failure = Exporter::write(image, dir.filePath(name), store);
            QVERIFY(failure && !failure->isEmpty());
            QVERIFY(!QFile::exists(dir.filePath(name)));
        }

        // A folder that cannot be written to.
        QVERIFY(Exporter::write(ai, dir.filePath("no/such/folder/t.txt"), store).has_value());
    }

    // Two screenshots in the same second, a clipboard image, a video and three texts.
    void wholeLibrary()
    {
        QTemporaryDir dir;
        Store store(dir.filePath("lib"));
        const QByteArray first = samplePng(Qt::red), second = samplePng(Qt::green), clip = samplePng(Qt::blue);
        dated(store, store.addImage(first, ItemKind::screenshot).value(), at(0.1));
        dated(store, store.addImage(second, ItemKind::screenshot).value(), at(0.7));
        dated(store, store.addImage(clip, ItemKind::clipboardImage).value(), at(0.8)); // same second, other name
        writeFile(store.videosDir() + "/V.mp4", "movie");
        dated(store, store.addVideo("V.mp4", 3, "Tela"), at(60));
        dated(store, store.addText("primeiro", ItemKind::ocr), at(120));
        dated(store, store.addText("segundo\nlinha", ItemKind::ai, QStringLiteral("GPT")), at(121));
        dated(store, store.addText("terceiro", ItemKind::clipboardText), at(122));
        Item noText = store.addText("x", ItemKind::clipboardText);
        noText.text.reset();
        dated(store, noText, at(123)); // skipped, not counted

        const QDateTime now(QDate(2025, 4, 1), QTime(9, 0, 0));
        // The parent folders "out/deeper" are created as needed, and the export folder is named
        // from `now`, not from the items' dates.
        const Exporter::LibraryExport result = Exporter::writeLibrary(store, dir.filePath("out/deeper"), now);
        QCOMPARE(result.failure, std::nullopt);
        // 7 = three images, one video and three texts. The item with absent text is neither
        // written nor counted.
        QCOMPARE(result.count, 7);
        QCOMPARE(result.folder, dir.filePath("out/deeper/Zivozodu Export 2025-04-01 09.00.00"));
        QCOMPARE(entries(result.folder), QStringList({"Screenshots", "Textos.txt", QString::fromUtf8("Vídeos")}));

        const QString shots = result.folder + "/Screenshots/";
        // The two screenshots at 0.1 and 0.7 share the stamp 14.05.09, so the later one gets " 2".
        // The clipboard image at 0.8 has its own prefix and needs no suffix.
        QCOMPARE(entries(shots), QStringList({"Clipboard 2025-03-07 14.05.09.png", "Screenshot 2025-03-07 14.05.09 2.png",
                                              "Screenshot 2025-03-07 14.05.09.png"}));
        QCOMPARE(readAll(shots + "Screenshot 2025-03-07 14.05.09.png"), first); // the older one keeps the plain name
        QCOMPARE(readAll(shots + "Screenshot 2025-03-07 14.05.09 2.png"), second);
        QCOMPARE(readAll(shots + "Clipboard 2025-03-07 14.05.09.png"), clip);
        QCOMPARE(entries(result.folder + QString::fromUtf8("/Vídeos")),
                 QStringList({QString::fromUtf8("Gravação 2025-03-07 14.06.09.mp4")}));

        const QString separator = "\n\n----------------------------------------\n\n";
        // 44 = two newlines, forty dashes and two newlines. Checking the length keeps a mistyped
        // literal from changing the expected text.
        QCOMPARE(QString(separator).size(), 44);
        const QByteArray texts = readAll(result.folder + "/Textos.txt");
        QVERIFY(!texts.startsWith("\xEF\xBB\xBF"));
        // Texts come oldest first. Each is headed by its stamp and a label for its kind, and every
        // entry, the last included, is followed by the separator.
        QCOMPARE(QString::fromUtf8(texts), QString::fromUtf8("[2025-03-07 14.07.09 · OCR]\nprimeiro") + separator
                     + QString::fromUtf8("[2025-03-07 14.07.10 · IA]\nsegundo\nlinha") + separator
                     + QString::fromUtf8("[2025-03-07 14.07.11 · Clipboard]\nterceiro") + separator);

        // Exporting again in the same second neither fails nor replaces the files.
        const Exporter::LibraryExport again = Exporter::writeLibrary(store, dir.filePath("out/deeper"), now);
        QCOMPARE(again.failure, std::nullopt);
        // With the same `now` the second run writes into the same folder. It adds three suffixed
        // copies beside the first three files, making six.
        QCOMPARE(entries(shots).size(), 6);
        QCOMPARE(readAll(shots + "Screenshot 2025-03-07 14.05.09.png"), first);
    }

    void emptyAndTextOnlyLibraries()
    {
        QTemporaryDir dir;
        Store store(dir.filePath("lib"));
        // With nothing to export, the folder is still created, but no subfolder or text file is
        // made in it.
        Exporter::LibraryExport result = Exporter::writeLibrary(store, dir.path(), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(result.failure, std::nullopt);
        QCOMPARE(result.count, 0);
        QVERIFY(QFileInfo(result.folder).isDir());
        QCOMPARE(entries(result.folder), QStringList());

        store.addText("só texto", ItemKind::ocr);
        // This call is one second later, so the export gets a folder of its own.
        result = Exporter::writeLibrary(store, dir.path(), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 6)));
        QCOMPARE(result.count, 1);
        QCOMPARE(entries(result.folder), QStringList({"Textos.txt"}));
    }

    void firstFailureStopsTheExport()
    {
        QTemporaryDir dir;
        Store store(dir.filePath("lib"));
        const Item older = dated(store, store.addImage(samplePng(), ItemKind::screenshot).value(), at(0));
        const Item missing = dated(store, store.addImage(samplePng(), ItemKind::screenshot).value(), at(5));
        dated(store, store.addText("depois", ItemKind::ocr), at(10));
        QFile::remove(*store.url(missing));

        // Items go out oldest first. The first screenshot is written, the missing one fails, and
        // the export stops before the later text.
        const Exporter::LibraryExport result = Exporter::writeLibrary(store, dir.path(), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
        QVERIFY(result.failure.has_value());
        QCOMPARE(entries(result.folder + "/Screenshots"), QStringList({"Screenshot 2025-03-07 14.05.09.png"}));
        QVERIFY(!QFile::exists(result.folder + "/Textos.txt"));

        // A file where the export folder should go.
        writeFile(dir.filePath("blocked"), "x");
        // A plain file sits where the export's parent folder should be, so creating the folder
        // fails.
        const Exporter::LibraryExport blocked = Exporter::writeLibrary(store, dir.filePath("blocked"), QDateTime::currentDateTime());
        QVERIFY(blocked.failure.has_value());
        Q_UNUSED(older);
    }

private:
    // If opening fails, QVERIFY records the failure and returns from this helper only; the calling
    // test goes on.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
};

ZIVOZODU_TEST_MAIN(ExporterTest, QGuiApplication)
#include "tst_exporter.moc"
