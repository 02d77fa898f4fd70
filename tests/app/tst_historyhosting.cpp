/*
 * Checks how AppDelegate hosts the library: one top-level window holding a HistoryView, created on
 * the first showHistory and reused after it is closed. It also checks the HistoryView callbacks
 * the delegate wires up: copy goes to the clipboard, play opens the file, describe and OCR run on
 * after the call returns, and share and revoke show toasts or the settings. Helpers in the
 * anonymous namespace read the shown toast, record opened URLs and build a small PNG. The last
 * case keeps a callback alive after the delegate is gone.
 */
#include "TestMain.h"
#include "TestServices.h"
#include "TraceText.h"

#include "app/AppDelegate.h"
#include "library/PngEncoder.h"
#include "library/Store.h"
#include "library/ui/HistoryView.h"
#include "services/Pasteboard.h"
#include "services/ui/Toast.h"
#include "services/ui/ToastPanel.h"
#include "services/Trace.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
// Gives an empty string when no panel is shown, or when the panel is not a ToastPanel, since
// qobject_cast then returns null.
QString toastText(const Services &services)
{
    auto *panel = qobject_cast<ToastPanel *>(services.toast.panel());
    return panel ? panel->shownText() : QString();
}

// Installed as the handler for "file" URLs, so play can be observed without opening a real player.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by the name "open" given at registration, so it must stay a slot
    // with that name.
    void open(const QUrl &url) { opened.append(url); }
};

// A 30×20 magenta image encoded as PNG. The optional result is dereferenced, so encoding is
// expected to succeed.
QByteArray samplePng()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    return *pngData(image);
}
} // namespace

class HistoryHostingTest : public QObject
{
    Q_OBJECT

private slots:
    void oneWindowCreatedOnceAndReused()
    {
        QTemporaryDir dir;
        Services services(testServices(dir.path()));
        AppDelegate delegate(services);
        // There is no window until the first showHistory.
        QVERIFY(!delegate.library().window());

        delegate.showHistory();
        QPointer<QWidget> window = delegate.library().window();
        QVERIFY(window);
        QVERIFY(window->isWindow());
        QCOMPARE(window->windowTitle(), QString::fromUtf8("Zivozodu — Biblioteca"));
        QCOMPARE(window->size(), QSize(820, 560));
        QVERIFY(window->findChild<HistoryView *>());
        // The window follows a changed shortcut at once.
        const Shortcut changed {35, 0x1000 | 0x0200, "P"};
        services.shortcuts.setShortcut(ShortcutAction::region, changed);
        QVERIFY(window->findChild<HistoryView *>()->shownEmptyText().contains(changed.display()));
        services.shortcuts.reset(ShortcutAction::region);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // QTRY_COMPARE is used because activation arrives asynchronously.
        QTRY_COMPARE(QApplication::activeWindow(), window.data());

        // The tab and position are changed before closing, to check below that both survive.
        window->findChild<HistoryView *>()->setTab(HistoryView::Tab::texts);
        window->move(window->pos() + QPoint(40, 30));
        const QPoint where = window->pos();
        window->close();
        QVERIFY(window); // closing only hides it
        QVERIFY(!window->isVisible());

        delegate.showHistory();
        QCOMPARE(delegate.library().window(), window.data());
        QVERIFY(window->isVisible());
        QCOMPARE(window->pos(), where);
        QCOMPARE(window->findChild<HistoryView *>()->tab(), HistoryView::Tab::texts); // state survives
        delegate.showHistory();
        // A third showHistory adds no second top-level window.
        QCOMPARE(QApplication::topLevelWidgets().count(window.data()), 1);
    }

    void copyCallbacksWriteTheClipboard()
    {
        QTemporaryDir dir;
        Services services(testServices(dir.path()));
        Store &store = services.store;
        AppDelegate delegate(services);
        delegate.showHistory();
        HistoryView *view = delegate.library().window()->findChild<HistoryView *>();

        const QByteArray png = samplePng();
        const Item image = store.addImage(png, ItemKind::screenshot).value();
        view->onCopyImage(image);
        // The recorded change count matches the pasteboard, so the delegate's clipboard helper
        // knows this write is its own.
        QCOMPARE(delegate.clipboard().lastChangeCount(), services.pasteboard.changeCount());
        QCOMPARE(QApplication::clipboard()->mimeData()->data("image/png"), png);
        QCOMPARE(toastText(services), QStringLiteral("Imagem copiada"));
        services.toast.hide();

        // A missing file does nothing.
        const qint64 before = delegate.clipboard().lastChangeCount();
        // Two cases must do nothing: the file removed from disk, and an item with no file at all.
        QFile::remove(*store.url(image));
        view->onCopyImage(image);
        Item noFile = image;
        noFile.file.reset();
        view->onCopyImage(noFile);
        QCOMPARE(delegate.clipboard().lastChangeCount(), before);
        QCOMPARE(services.pasteboard.changeCount(), before);
        QCOMPARE(services.toast.panel(), nullptr);

        view->onCopyText(QString::fromUtf8("https://link.example/ç"));
        QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8("https://link.example/ç"));
        QCOMPARE(delegate.clipboard().lastChangeCount(), services.pasteboard.changeCount());
        // The text copy must be a new change, strictly after the count taken before the no-op
        // attempts.
        QVERIFY(delegate.clipboard().lastChangeCount() > before);
        QCOMPARE(toastText(services), QStringLiteral("Texto copiado"));
        services.toast.hide();
    }

    void playOpensTheVideoAndFlowsRunOn()
    {
        QTemporaryDir dir;
        Services services(testServices(dir.path()));
        Store &store = services.store;
        AppDelegate delegate(services);
        delegate.showHistory();
        HistoryView *view = delegate.library().window()->findChild<HistoryView *>();
        UrlRecorder urls;
        // Routes file URLs to the recorder for this call only; the handler is removed right after.
        QDesktopServices::setUrlHandler("file", &urls, "open");

        const Item video = store.addVideo("V.mp4", 2, "Tela");
        view->onPlay(video);
        QCOMPARE(urls.opened, QList<QUrl>({QUrl::fromLocalFile(store.videosDir() + "/V.mp4")}));
        QDesktopServices::unsetUrlHandler("file");

        // The flows start at once and run on after the callbacks return.
        QSignalSpy toasts(&services.toast, &Toast::shown);
        // Collects the text argument of every Toast::shown emission, in order.
        const auto told = [&toasts] {
            QStringList texts;
            for (const QList<QVariant> &toast : std::as_const(toasts))
                texts << toast.first().toString();
            return texts;
        };
        const Item image = store.addImage(samplePng(), ItemKind::screenshot).value();
        view->onDescribe(image);
        // The first toast appears before onDescribe returns; the result arrives later.
        QCOMPARE(told().value(0), QStringLiteral("Analisando localmente…"));
        const auto described = [&] {
            return std::any_of(store.items().begin(), store.items().end(),
                               [](const Item &item) { return item.kind == ItemKind::ai && item.source == QStringLiteral("Nativo"); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(described(), 30'000);
        toasts.clear();
        view->onOCR(image);
        QCOMPARE(told().value(0), QStringLiteral("Reconhecendo texto…"));
        QTRY_COMPARE_WITH_TIMEOUT(told().value(1), QStringLiteral("Nenhum texto encontrado"), 30'000); // a plain colour
        // Three items: the video, the image and the AI description. OCR on a plain colour adds
        // none.
        QCOMPARE(store.items().size(), 3);

        // Without a share key the settings are asked for; an item never shared is not revoked.
        toasts.clear();
        view->onShare(image);
        QTRY_COMPARE(told(), QStringList {QStringLiteral("Crie sua conta e cole a chave de API em Ajustes → Compartilhar")});
        view->onRevoke(image);
        // Gives any queued revoke toast a chance to appear; the count must stay at the one share
        // toast.
        QCoreApplication::processEvents();
        QCOMPARE(told().size(), 1);
        QVERIFY(delegate.windows().settingsWindow() && delegate.windows().settingsWindow()->isVisible());
    }

    void callbacksOutliveTheDelegateSafely()
    {
        QTemporaryDir dir;
        Services services(testServices(dir.path()));
        // A copy of the view's callback that outlives the delegate and its window.
        std::function<void(const QString &)> copyText;
        QPointer<QWidget> window;
        {
            AppDelegate delegate(services);
            delegate.showHistory();
            window = delegate.library().window();
            copyText = window->findChild<HistoryView *>()->onCopyText;
        }
        QVERIFY(!window); // the window goes with the program's hub
        const qint64 before = services.pasteboard.changeCount();
        // Calling it after the delegate is destroyed must leave the pasteboard's change count
        // unchanged.
        copyText("depois");
        QCOMPARE(services.pasteboard.changeCount(), before);
    }
};

// Widgets need a QApplication rather than a core application.
ZIVOZODU_TEST_MAIN(HistoryHostingTest, QApplication)
#include "tst_historyhosting.moc"
