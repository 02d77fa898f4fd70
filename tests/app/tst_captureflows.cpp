#include "TestMain.h"
#include "TestServices.h"
#include "TraceText.h"

#include "app/AppDelegate.h"
#include "app/Capture.h"
#include "library/PngEncoder.h"
#include "library/Store.h"
#include "services/Pasteboard.h"
#include "services/Trace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <QCoroTask>

// Runs on a private X display (tests/x11/harness): the whole-screen grab is real and runs on
// a worker thread, so a command can arrive while it is still under way.
class CaptureFlowsTest : public QObject
{
    Q_OBJECT

private slots:
    void commandDuringTheGrabIsDropped()
    {
        QTemporaryDir library;
        Services services(testServices(library.path()));
        AppDelegate delegate(services);
        const Store &store = services.store;
        const qsizetype grabsBefore = traceText().count(QStringLiteral("screenImage: "));

        delegate.captureFull();
        QVERIFY(delegate.capture().isStarting()); // waiting for the grab
        delegate.captureFull();
        QTRY_VERIFY(!delegate.capture().isStarting());
        QTest::qWait(300); // a second capture, had it started, would finish within this
        QCOMPARE(store.items().size(), 1);
        const QString log = traceText();
        QCOMPARE(log.count(QStringLiteral("screenImage: ")) - grabsBefore, 1);
        QVERIFY(log.contains(QStringLiteral("startCapture region=false auto=nil overlayActive=false "
                                            "anyVisible=false starting=true\n")));
        QVERIFY(!log.contains(QStringLiteral("overlay já aberto")));

        // The guard is released with the first capture: the next command captures again.
        delegate.captureFull();
        QTRY_COMPARE(store.items().size(), 2);
        QTRY_VERIFY(!delegate.capture().isStarting());
    }

    void saveReportsWhetherTheFileWasWritten()
    {
        QTemporaryDir library;
        Services services(testServices(library.path()));
        AppDelegate delegate(services);
        const Store &store = services.store;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QByteArray png = *pngData(image);
        const auto toast = [&] { return services.toast.panel() ? services.toast.panel()->accessibleName() : QString(); };
        const QString picturesFolder = CaptureFlow::picturesFolder();

        // A file where the folder should be: nothing can be saved under it.
        QVERIFY(QDir().mkpath(QFileInfo(picturesFolder).path()));
        QFile blocker(picturesFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCoro::waitFor(delegate.finish(ShotAction::save, png));
        QCOMPARE(toast(), QStringLiteral("Não foi possível salvar em Imagens/Zivozodu — a imagem foi copiada"));
        QVERIFY(traceText().contains(QStringLiteral("finish: não foi possível gravar ")));
        QCOMPARE(store.items().size(), 1); // the picture is still kept, and copied
        QCOMPARE(delegate.clipboard().lastChangeCount(), services.pasteboard.changeCount());
        QVERIFY(services.pasteboard.image());

        QVERIFY(blocker.remove());
        QCoro::waitFor(delegate.finish(ShotAction::save, png));
        QCOMPARE(toast(), QStringLiteral("Salvo em Imagens/Zivozodu e copiado"));
        const QStringList saved = QDir(picturesFolder).entryList(QDir::Files);
        QCOMPARE(saved.size(), 1);
        QFile file(picturesFolder + u'/' + saved.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), png);
    }

    void toastStaysOutOfThePicture()
    {
        QTemporaryDir library;
        Services services(testServices(library.path()));
        AppDelegate delegate(services);
        const auto grab = [] {
            const std::optional<QImage> image = QCoro::waitFor(Capture::screenImage(*Capture::screenUnderMouse()));
            return image ? image->convertToFormat(QImage::Format_RGB32) : QImage();
        };
        const QImage before = grab();
        QVERIFY(!before.isNull());

        services.toast.show(QStringLiteral("Um aviso que não pode sair na imagem"), QStringLiteral("info.circle"));
        QWidget *panel = services.toast.panel();
        QVERIFY(panel);
        QTRY_COMPARE(panel->windowOpacity(), 1.0);
        // The band at the top of the screen where toasts appear; nothing else there changes.
        const QRect area(0, 0, before.width(), 120);
        const auto toastPixels = [&](const QImage &screen) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); y += 2)
                for (int x = area.left(); x <= area.right(); x += 2)
                    count += screen.pixel(x, y) != before.pixel(x, y);
            return count;
        };
        // On the screen now, as the grab would see it.
        QVERIFY(QTest::qWaitFor([&] { return toastPixels(grab()) > 100; }, 10000));

        delegate.captureFull(); // at once, with the toast still up
        QTRY_COMPARE(services.store.items().size(), 1);
        const QImage picture(QDir(services.store.imagesDir()).filePath(*services.store.items().first().file));
        QVERIFY(!picture.isNull());
        QCOMPARE(toastPixels(picture.convertToFormat(QImage::Format_RGB32)), 0);
    }

    // The library cannot take the picture: the copy still happens and the toast left says
    // why the library has not got it; a flow that needs the library item stops there. A
    // failed index write is shown after the confirmation of the step that caused it.
    void libraryWriteFailuresAreShown()
    {
        QTemporaryDir library;
        Services services(testServices(library.path()));
        AppDelegate delegate(services);
        Store &store = services.store;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        const QByteArray png = *pngData(image);
        const auto toast = [&] { return services.toast.panel() ? services.toast.panel()->accessibleName() : QString(); };
        const QString pictureFailure = QStringLiteral("Não foi possível salvar a imagem na biblioteca: ");

        QVERIFY(QDir(store.imagesDir()).removeRecursively());
        QFile blocker(store.imagesDir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCoro::waitFor(delegate.finish(ShotAction::copy, png));
        QTRY_VERIFY2(toast().startsWith(pictureFailure), qPrintable(toast()));
        QVERIFY(store.items().isEmpty());
        QVERIFY(services.pasteboard.image());

        services.toast.hide();
        QCoro::waitFor(delegate.finish(ShotAction::ocr, png));
        QTRY_VERIFY2(toast().startsWith(pictureFailure), qPrintable(toast()));
        QVERIFY(store.items().isEmpty());

        QVERIFY(QDir().mkdir(store.indexPath())); // the index cannot be replaced
        store.addText(QStringLiteral("texto"), ItemKind::ocr);
        services.toast.show(QStringLiteral("confirmação do mesmo passo"), QStringLiteral("checkmark.circle.fill"));
        QTRY_VERIFY2(toast().startsWith(QStringLiteral("Não foi possível gravar o histórico da biblioteca: ")),
                     qPrintable(toast()));
    }

    void savedNamesNeverReplaceAFile()
    {
        QTemporaryDir folder;
        const QDateTime when(QDate(2026, 12, 16), QTime(10, 42, 7));
        const QString first = folder.path() + QStringLiteral("/Screenshot 2026-12-16 10.42.07.png");
        QCOMPARE(CaptureFlow::uniqueScreenshotPath(folder.path(), when), first);
        for (const QString &taken : {first, folder.path() + QStringLiteral("/Screenshot 2026-12-16 10.42.07 (2).png")}) {
            QFile file(taken);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(CaptureFlow::uniqueScreenshotPath(folder.path(), when),
                 folder.path() + QStringLiteral("/Screenshot 2026-12-16 10.42.07 (3).png"));
    }
};

ZIVOZODU_TEST_MAIN(CaptureFlowsTest, QApplication)
#include "tst_captureflows.moc"
