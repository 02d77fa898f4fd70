#include "TestMain.h"

#include "app/ClipboardHistory.h"
#include "library/Store.h"
#include "services/Pasteboard.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

// Runs on a real X display: other programs own the clipboard while the monitor polls.
class ClipboardMonitorTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_scratch;
    Pasteboard m_pasteboard;
    std::unique_ptr<QProcess> m_owner;
    int m_offers = 0;

    // Another program takes the clipboard with these formats (type -> bytes).
    void offer(const QList<QPair<QString, QByteArray>> &formats)
    {
        const qint64 before = m_pasteboard.changeCount();
        QStringList arguments;
        for (int i = 0; i < formats.size(); ++i) {
            const QString path = m_scratch.filePath(QStringLiteral("offer%1-format%2").arg(++m_offers).arg(i));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(formats[i].second);
            arguments << formats[i].first << path;
        }
        // The new owner takes over before the previous one exits, so each offer is exactly
        // one change.
        auto owner = std::make_unique<QProcess>();
        owner->start(QStringLiteral(CLIPBOARD_OFFER_BINARY), arguments);
        QVERIFY(owner->waitForReadyRead(10000));
        QTRY_VERIFY(m_pasteboard.changeCount() > before && m_pasteboard.types().contains(formats.first().first));
        release();
        m_owner = std::move(owner);
    }

    void release()
    {
        if (!m_owner)
            return;
        m_owner->kill();
        m_owner->waitForFinished();
        m_owner.reset();
    }

    static QByteArray encoded(const QImage &image, const char *format)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, format).write(image);
        return bytes;
    }

private slots:
    void cleanup()
    {
        release();
        QTest::qWait(200); // let the news of the owner's exit arrive before the next case
    }

    void historyFollowsForeignCopies()
    {
        QTemporaryDir library;
        Store store(library.path());

        offer({{"text/plain", "já estava lá"}});
        ClipboardHistory history(store, m_pasteboard); // content present at start-up is never imported
        history.poll();
        QVERIFY(store.items().isEmpty());

        const QList<QByteArray> copies = {"A", "A", "B", "A"};
        for (const QByteArray &text : copies) {
            offer({{"text/plain;charset=utf-8", text}, {"text/plain", text}});
            history.poll();
        }
        QCOMPARE(store.items().size(), 3);
        QCOMPARE(store.items().first().text, QStringLiteral("A"));
        QCOMPARE(store.items().first().kind, ItemKind::clipboardText);

        // Untrimmed text is kept as copied; blank text is not stored.
        offer({{"text/plain", "  linha com espaços \n"}});
        history.poll();
        QCOMPARE(store.items().first().text, QStringLiteral("  linha com espaços \n"));
        offer({{"text/plain", "   "}});
        history.poll();
        QCOMPARE(store.items().size(), 4);
    }

    void secretsAreSkipped_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("concealed") << "org.nspasteboard.ConcealedType" << QByteArray();
        QTest::newRow("transient") << "org.nspasteboard.TransientType" << QByteArray();
        QTest::newRow("password manager hint") << "x-kde-passwordManagerHint" << QByteArray("secret");
    }
    void secretsAreSkipped()
    {
        QFETCH(QString, marker);
        QFETCH(QByteArray, value);
        QTemporaryDir library;
        Store store(library.path());
        ClipboardHistory history(store, m_pasteboard);
        offer({{"text/plain", "s3nh4"}, {marker, value}});
        history.poll();
        QVERIFY(store.items().isEmpty());
    }

    void imagesBecomePngItems()
    {
        QTemporaryDir library;
        Store store(library.path());
        ClipboardHistory history(store, m_pasteboard);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 60));

        offer({{"image/tiff", encoded(image, "tiff")}});
        history.poll();
        QCOMPARE(store.items().size(), 1);
        QCOMPARE(store.items().first().kind, ItemKind::clipboardImage);
        QImage stored(*store.url(store.items().first()), "PNG");
        QCOMPARE(stored.convertToFormat(QImage::Format_RGB32), image);

        // Text and image together: stored as text only. Blank text with an image: the image.
        offer({{"text/plain", "legenda"}, {"image/png", encoded(image, "png")}});
        history.poll();
        QCOMPARE(store.items().first().kind, ItemKind::clipboardText);
        const QByteArray png = encoded(image, "png");
        offer({{"text/plain", " "}, {"image/png", png}});
        history.poll();
        QCOMPARE(store.items().size(), 3);
        QFile file(*store.url(store.items().first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), png);

        offer({{"image/tiff", "not a tiff"}});
        history.poll();
        QCOMPARE(store.items().size(), 3);
    }

    void ownWritesAreNeverStored()
    {
        QTemporaryDir library;
        Store store(library.path());
        ClipboardHistory history(store, m_pasteboard);
        history.copyText(QStringLiteral("texto reconhecido"));
        history.poll();
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        history.copyImage(encoded(image, "png"));
        QTest::qWait(1500); // late notifications of the program's own ownership change
        history.poll();
        QVERIFY(store.items().isEmpty());

        // What the program wrote really is on the clipboard for other programs.
        QProcess xclip;
        xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
        // The program itself answers xclip's request, so its event loop must keep running.
        QTRY_COMPARE_WITH_TIMEOUT(xclip.state(), QProcess::NotRunning, 10000);
        const QByteArray offered = xclip.readAllStandardOutput();
        QCOMPARE(QImage::fromData(offered, "PNG").convertToFormat(QImage::Format_RGB32), image);

        // Bytes that are no image leave the clipboard empty, and the write is still the program's.
        history.copyImage("not a png");
        QVERIFY(m_pasteboard.types().isEmpty());
        history.poll();
        QVERIFY(store.items().isEmpty());
    }

    void monitorPollsOnItsOwn()
    {
        QTemporaryDir library;
        Store store(library.path());
        ClipboardHistory history(store, m_pasteboard);
        history.start();
        QVERIFY(history.isPolling());
        offer({{"text/plain", "copiado em outro programa"}});
        QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), 1, 3000);
    }
};

ZIVOZODU_TEST_MAIN(ClipboardMonitorTest, QApplication)
#include "tst_clipboardmonitor.moc"
