/*
 * Tests the JSON history index codec in both directions. Encoding a fixed list of items must match
 * a fixture file byte for byte, and decoding that file must give the list back. Awkward texts and
 * dates must survive a round trip unchanged. Decoding is all or nothing: a malformed element or a
 * wrongly typed field rejects the whole input, while unknown keys and null optional fields are
 * accepted and then dropped. Encoding returns nothing when a date is not finite.
 */
#include "TestMain.h"

#include "library/HistoryIndex.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Returns empty bytes when the fixture cannot be read, which then fails the comparisons.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(ZIVOZODU_FIXTURES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets only the three fields every entry needs; every optional field stays absent unless set.
Item item(const char *id, double date, ItemKind kind)
{
    Item result;
    result.id = QUuid::fromString(QLatin1String(id));
    result.date = date;
    result.kind = kind;
    return result;
}

// Together the four items use every optional field, escaped quotes, backslashes, a control
// character, an emoji, negative and zero dates, and an empty text that must stay distinct from an
// absent one.
QList<Item> goldenItems()
{
    Item shot = item("0F8FAD5B-D9CB-469F-A165-70867728950E", 787654321.125, ItemKind::screenshot);
    shot.file = "7C9E6679-7425-40DE-944B-E07FC1F90AE7.png";
    shot.shareID = "abc123";
    shot.shareURL = "https://share.example.com/s/abc123";
    shot.shareExpires = timestampFromUnix(1700000000);
    shot.shareToken = "tok\"en";

    Item description = item("16fd2706-8baf-433b-82eb-8c7fada847da", 123456789.12345679, ItemKind::ai);
    description.text = QString::fromUtf8("Olá, \"mundo\"\nação\t\\ é \x01 😀");
    description.source = "Claude";

    Item video = item("886313E1-3B8A-5372-9B90-0C9AEE199E5D", -0.5, ItemKind::video);
    video.file = "A1B2C3D4-0000-4000-8000-000000000001.mp4";
    video.source = QString::fromUtf8("Sistema + Microfone");
    video.duration = 12;

    Item empty = item("00000000-0000-0000-0000-000000000000", 0, ItemKind::clipboardText);
    empty.text = "";
    return {shot, description, video, empty};
}

// Has no closing brace, so tests can append more fields before closing the object.
const char *kMinimal = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":1,"kind":"ocr")";

} // namespace

class HistoryIndexTest : public QObject
{
    Q_OBJECT

private slots:
    void encodesTheGoldenFileByteForByte()
    {
        const std::optional<QByteArray> bytes = HistoryIndex::encode(goldenItems());
        QVERIFY(bytes);
        QCOMPARE(*bytes, fixture("history-golden.json"));
    }

    void decodesTheGoldenFile()
    {
        const std::optional<QList<Item>> items = HistoryIndex::decode(fixture("history-golden.json"));
        QVERIFY(items);
        QCOMPARE(*items, goldenItems());
        // timestampFromUnix(1700000000) yields 721692800, which is 978307200 seconds less than the
        // Unix value.
        QCOMPARE(items->at(0).shareExpires, 721692800.0);
    }

    void roundTripsAwkwardValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("date");
        QTest::newRow("quotes, newlines, accents") << QString::fromUtf8("\"citação\"\r\n\tÇÃO \\ / ü\n") << 0.1;
        // Covers a very large date and the smallest positive double; both must come back exactly
        // equal.
        QTest::newRow("control characters") << QString::fromUtf8("\x01\x1f\b\f") << 1e21;
        QTest::newRow("emoji and CJK") << QString::fromUtf8("👩‍💻 日本語") << 5e-324;
        QTest::newRow("long fraction") << QString("x") << 800000000.0000001;
        QTest::newRow("negative") << QString() << -978307200.25;
    }
    void roundTripsAwkwardValues()
    {
        QFETCH(QString, text);
        QFETCH(double, date);
        Item original = item("0F8FAD5B-D9CB-469F-A165-70867728950E", date, ItemKind::clipboardText);
        original.text = text;
        const QByteArray bytes = *HistoryIndex::encode({original});
        // A newline in the text must be escaped in the output, never written as a raw byte.
        QVERIFY(!bytes.contains('\n') || !text.contains('\n'));
        const std::optional<QList<Item>> back = HistoryIndex::decode(bytes);
        QVERIFY(back);
        QCOMPARE(back->size(), 1);
        QCOMPARE(back->first(), original);
        // Re-encoding the decoded list gives identical bytes, so loading and saving an unchanged
        // index reproduces the file.
        QCOMPARE(HistoryIndex::encode(*back), bytes);
    }

    void optionalFieldsStayAbsent()
    {
        // A null text and an unknown key with nested values are both accepted, and the unknown key
        // is not kept.
        const QByteArray bytes = QByteArray("[") + kMinimal + R"(,"text":null,"other":[1,{"x":2}]}])";
        const std::optional<QList<Item>> items = HistoryIndex::decode(bytes);
        QVERIFY(items);
        const Item &only = items->first();
        QVERIFY(!only.text && !only.file && !only.source && !only.duration && !only.shareID && !only.shareURL
                && !only.shareExpires && !only.shareToken);
        // Absent fields are omitted rather than written as null, and the whole-number date is
        // written as 1 with no fraction.
        QCOMPARE(*HistoryIndex::encode(*items),
                 QByteArray(R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":1,"kind":"ocr"}])"));
    }

    void acceptsPlainSlashesAndIntegers()
    {
        const QByteArray bytes = R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":1,"kind":"video",)"
                                 R"("duration":12,"shareURL":"https://x.example/s/1"}])";
        const std::optional<QList<Item>> items = HistoryIndex::decode(bytes);
        QVERIFY(items);
        QCOMPARE(items->first().duration, 12.0);
        QCOMPARE(items->first().shareURL, QStringLiteral("https://x.example/s/1"));
        // Decoding accepts plain slashes, but encoding writes them escaped as \/.
        QVERIFY(HistoryIndex::encode(*items)->contains(R"("shareURL":"https:\/\/x.example\/s\/1")"));
    }

    void rejectsBadFilesWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = QByteArray(kMinimal) + "}";
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("hello");
        QTest::newRow("truncated") << ("[" + good + ",{\"id\":");
        // A single object is valid as an element but not as a whole file.
        QTest::newRow("object at top") << good;
        QTest::newRow("element not an object") << ("[" + good + ",3]");
        // One bad element among good ones rejects the whole input; no partial list is returned.
        QTest::newRow("unknown kind") << ("[" + good + R"(,{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":1,"kind":"gif"}])");
        QTest::newRow("missing date") << QByteArray(R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","kind":"ocr"}])");
        QTest::newRow("missing id") << QByteArray(R"([{"date":1,"kind":"ocr"}])");
        QTest::newRow("null kind") << QByteArray(R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":1,"kind":null}])");
        QTest::newRow("date as string") << QByteArray(R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":"1","kind":"ocr"}])");
        // Only the bare hyphenated form is accepted as an id; braces or a shortened value are
        // rejected.
        QTest::newRow("braced id") << QByteArray(R"([{"id":"{0F8FAD5B-D9CB-469F-A165-70867728950E}","date":1,"kind":"ocr"}])");
        QTest::newRow("short id") << QByteArray(R"([{"id":"0F8FAD5B-D9CB-469F-A165","date":1,"kind":"ocr"}])");
        QTest::newRow("text as number") << ("[" + QByteArray(kMinimal) + R"(,"text":5}])");
        QTest::newRow("duration as string") << ("[" + QByteArray(kMinimal) + R"(,"duration":"12"}])");
        QTest::newRow("shareExpires as bool") << ("[" + QByteArray(kMinimal) + R"(,"shareExpires":true}])");
    }
    void rejectsBadFilesWhole()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!HistoryIndex::decode(bytes));
    }

    void emptyArrayIsAnEmptyLibrary()
    {
        const std::optional<QList<Item>> none = HistoryIndex::decode("[]");
        QVERIFY(none);
        QVERIFY(none->isEmpty());
        // An empty list encodes as [] and [] decodes to an empty list, not a failure.
        QCOMPARE(*HistoryIndex::encode({}), QByteArray("[]"));
    }

    void nonFiniteDateCannotBeEncoded()
    {
        Item broken = item("0F8FAD5B-D9CB-469F-A165-70867728950E", std::nan(""), ItemKind::ocr);
        // NaN has no JSON form, so encoding returns nothing instead of bytes.
        QVERIFY(!HistoryIndex::encode({broken}));
    }
};

ZIVOZODU_TEST_MAIN(HistoryIndexTest, QCoreApplication)
#include "tst_historyindex.moc"
