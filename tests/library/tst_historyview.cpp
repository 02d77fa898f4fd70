/*
 * Drives the history window against a Store in a temporary folder. It covers tabs and empty-state
 * texts, text search, clearing a tab, the list model's row-by-row updates, card buttons and links,
 * thumbnails, grid layout, video cards, export outcomes and text rows. Fixture shows the view at a
 * fixed size and swaps its copy, share, revoke and play callbacks for recorders, so tests see what
 * the view asked for. Card buttons are located through the grid delegate's computed layout and
 * pressed with real mouse events. Modal file panels are answered from a zero-delay timer, and
 * QDesktopServices URL handlers capture every address the code tries to open.
 */
#include "TestMain.h"

#include "library/PngEncoder.h"
#include "library/Store.h"
#include "library/ui/CardGrid.h"
#include "library/ui/FoldingLabel.h"
#include "library/ui/HistoryView.h"
#include "library/ui/ImageCard.h"
#include "library/ui/ItemListModel.h"
#include "library/ui/TextList.h"
#include "library/ui/TextRow.h"
#include "library/ui/ThumbnailCache.h"
#include "library/ui/VideoCard.h"
#include "library/ui/ExportDialogs.h"
#include "services/ui/Toast.h"
#include "services/ui/ToastPanel.h"
#include "settings/Shortcut.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

QByteArray png(int width = 64, int height = 40)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    return *pngData(image);
}

// Records the addresses QDesktopServices is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // setUrlHandler calls this slot by the name "open", so the name must stay as it is.
    void open(const QUrl &url) { opened.append(url); }
};

// A library in a temporary folder with the view shown at the window's size.
struct Fixture {
    // Members are built in declaration order: the folder, then the store inside it, then the view
    // that refers to store and toast. Destruction runs in reverse, so the view goes first.
    QTemporaryDir dir;
    Store store{dir.filePath("lib")};
    Toast toast;
    HistoryView view{store, toast};
    QStringList copiedTexts;
    QList<Item> copiedImages, shared, revoked, played;

    // Each callback only records its argument, so tests count the calls and inspect what was
    // passed.
    Fixture()
    {
        view.onCopyText = [this](const QString &text) { copiedTexts.append(text); };
        view.onCopyImage = [this](const Item &item) { copiedImages.append(item); };
        view.onShare = [this](const Item &item) { shared.append(item); };
        view.onRevoke = [this](const Item &item) { revoked.append(item); };
        view.onPlay = [this](const Item &item) { played.append(item); };
        view.resize(820, 560);
        view.show();
        // If the wait fails, QVERIFY records the failure and returns from the constructor only.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    // The texts tab has no card grid, so on that tab this returns the image grid.
    CardGrid *grid() const { return view.tab() == HistoryView::Tab::videos ? view.videoGrid() : view.imageGrid(); }

    // Maps the item's id to its row in the shown grid, then asks the delegate where that card and
    // its buttons are drawn. The static_cast takes the delegate to be a CardDelegate.
    CardLayout layoutOf(const Item &item) const
    {
        CardGrid *shown = grid();
        const QModelIndex index = shown->model()->index(shown->itemModel()->row(item.id), 0);
        return static_cast<CardDelegate *>(shown->itemDelegate())->layout(index);
    }

    // Clicks a card's button with real mouse events on the grid.
    bool click(const Item &item, CardAction action)
    {
        QCoreApplication::processEvents(); // pending layout
        const CardLayout layout = layoutOf(item);
        const CardButton *button = layout.button(action);
        // Returning false lets callers turn an absent button into a test failure with QVERIFY.
        if (!button)
            return false;
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, button->rect.center());
        return true;
    }
};

QString toastText(const Toast &toast)
{
    // Returns an empty string when nothing is shown or the panel is not a ToastPanel.
    auto *panel = qobject_cast<ToastPanel *>(toast.panel());
    return panel ? panel->shownText() : QString();
}

// Answers the next modal file panel with `path` (or cancels it when empty).
void answerPanel(const QString &path, QString *acceptLabel = nullptr)
{
    // A zero-delay timer fires only when an event loop runs, here the panel's modal loop, so call
    // this just before the call that opens the panel. The lambda captures by value because it runs
    // after this function returns, and acceptLabel must still be alive then.
    QTimer::singleShot(0, [=] {
        auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(panel);
        if (acceptLabel)
            *acceptLabel = panel->labelText(QFileDialog::Accept);
        if (path.isEmpty()) {
            panel->reject();
            return;
        }
        panel->selectFile(path);
        static_cast<QDialog *>(panel)->accept(); // as the accept button does
    });
}

} // namespace

class HistoryViewTest : public QObject
{
    Q_OBJECT

private slots:
    // Settings persist between tests, and one test changes the region shortcut, so each test
    // starts from the default.
    void init() { ShortcutSettings().reset(ShortcutAction::region); }

    void emptyStatesFollowTheShortcuts()
    {
        Fixture f;
        QCOMPARE(f.view.tab(), HistoryView::Tab::images);
        QVERIFY(f.view.showsEmptyState());
        QCOMPARE(f.view.shownEmptyText(), QString::fromUtf8("Nenhum screenshot ainda.\nUse ")
                     + Shortcuts::shortcut(ShortcutAction::region).display() + QString::fromUtf8(" para capturar uma seleção."));
        QVERIFY(f.view.shownEmptyText().contains(QString::fromUtf8("⌥⌘P")));

        ShortcutSettings().setShortcut(ShortcutAction::region, Shortcut{35, 0x1000 | 0x0200, "P"});
        // Changing the setting alone does not update the shown text; refresh() must be called.
        f.view.refresh(); // as the window's host does on every change
        QVERIFY(f.view.shownEmptyText().contains(Shortcut({35, 0x1000 | 0x0200, "P"}).display()));
        QVERIFY(!f.view.shownEmptyText().contains(QString::fromUtf8("⌥⌘P")));

        f.view.setTab(HistoryView::Tab::videos);
        QCOMPARE(f.view.shownEmptyText(), QString::fromUtf8("Nenhuma gravação ainda.\nUse ")
                     + Shortcuts::shortcut(ShortcutAction::record).display() + QString::fromUtf8(" para gravar a tela."));
        f.view.setTab(HistoryView::Tab::texts);
        QCOMPARE(f.view.shownEmptyText(), QString::fromUtf8("Nenhum texto no histórico."));
    }

    void tabsFilterAndSearchTexts()
    {
        Fixture f;
        f.store.addImage(png(), ItemKind::screenshot).value();
        f.store.addImage(png(), ItemKind::clipboardImage).value();
        QFile video(f.store.videosDir() + "/V.mp4");
        QVERIFY(video.open(QIODevice::WriteOnly));
        f.store.addVideo("V.mp4", 65, "Tela");
        f.store.addText(QString::fromUtf8("Olá Mundo"), ItemKind::ocr);
        f.store.addText("outra coisa", ItemKind::ai, QStringLiteral("Claude"));
        f.store.addClipboardText("MUNDO grande");

        QVERIFY(!f.view.showsEmptyState());
        // The images tab lists both screenshots and clipboard images.
        QCOMPARE(f.view.imageGrid()->model()->rowCount(), 2);
        QVERIFY(!f.view.searchField()->isVisible());

        f.view.tabButtons()->button(int(HistoryView::Tab::videos))->click();
        QCOMPARE(f.view.tab(), HistoryView::Tab::videos);
        QCOMPARE(f.view.videoGrid()->model()->rowCount(), 1);
        QVERIFY(f.view.videoGrid()->isVisible());

        f.view.setTab(HistoryView::Tab::texts);
        QVERIFY(f.view.searchField()->isVisible());
        QCOMPARE(f.view.textList()->rows().size(), 3);
        // Matching ignores case, so "mUnDo" finds "Olá Mundo" and "MUNDO grande"; the text added
        // last is the first row.
        QTest::keyClicks(f.view.searchField(), "mUnDo");
        QCOMPARE(f.view.query(), QStringLiteral("mUnDo"));
        QCOMPARE(f.view.textList()->rows().size(), 2);
        QCOMPARE(f.view.textList()->rows().at(0)->item().text, QStringLiteral("MUNDO grande"));

        // With a leading space, only "Olá Mundo" still matches, because "MUNDO grande" begins with
        // the word.
        f.view.setQuery(" mundo"); // used as typed, not trimmed
        QCOMPARE(f.view.textList()->rows().size(), 1);
        f.view.setQuery("nada assim");
        // A search with no hits shows the same empty state as an empty history.
        QVERIFY(f.view.showsEmptyState());
        QCOMPARE(f.view.shownEmptyText(), QString::fromUtf8("Nenhum texto no histórico."));

        // The search filters the texts tab only, and stays when switching tabs.
        f.view.setTab(HistoryView::Tab::images);
        QCOMPARE(f.view.imageGrid()->model()->rowCount(), 2);
        QVERIFY(!f.view.searchField()->isVisible());
        QCOMPARE(f.view.query(), QStringLiteral("nada assim"));
    }

    void clearRemovesTheShownTabWithItsFiles()
    {
        Fixture f;
        const Item shot = f.store.addImage(png(), ItemKind::screenshot).value();
        const Item clip = f.store.addImage(png(), ItemKind::clipboardImage).value();
        QFile video(f.store.videosDir() + "/V.mp4");
        QVERIFY(video.open(QIODevice::WriteOnly));
        video.close();
        f.store.addVideo("V.mp4", 1, "Tela");
        f.store.addText("um", ItemKind::ocr);
        f.store.addText("dois", ItemKind::clipboardText);

        // On the images tab, clearing removes both image kinds and their files, but leaves the
        // video and the two texts.
        f.view.clearButton()->click();
        QVERIFY(!QFile::exists(*f.store.url(shot)) && !QFile::exists(*f.store.url(clip)));
        QCOMPARE(f.store.items().size(), 3);
        QVERIFY(f.view.showsEmptyState());
        QVERIFY(QFile::exists(f.store.videosDir() + "/V.mp4"));

        f.view.setTab(HistoryView::Tab::texts);
        f.view.setQuery("um");
        QCOMPARE(f.view.textList()->rows().size(), 1);
        f.view.clearButton()->click();
        QCOMPARE(f.store.items().size(), 1); // every text, not only the one found
        QCOMPARE(f.store.items().first().kind, ItemKind::video);
    }

    void modelFollowsTheStoreWithoutResets()
    {
        QTemporaryDir dir;
        Store store(dir.filePath("lib"));
        ItemListModel model(store, [](const Item &item) { return isImage(item.kind) || item.kind == ItemKind::ocr; });
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        auto matchesStore = [&] {
            QList<QUuid> want, have;
            for (const Item &item : store.items())
                if (isImage(item.kind) || item.kind == ItemKind::ocr)
                    want.append(item.id);
            for (const Item &item : model.items())
                have.append(item.id);
            return want == have;
        };
        QList<Item> added;
        for (int i = 0; i < 6; ++i) {
            added.append(store.addImage(png(4, 4), i % 2 ? ItemKind::screenshot : ItemKind::clipboardImage).value());
            store.addText(QString::number(i), i % 3 ? ItemKind::ocr : ItemKind::clipboardText);
        }
        QVERIFY(matchesStore());
        // 10 = six images plus the OCR texts from i = 1, 2, 4 and 5. The clipboard texts from i =
        // 0 and 3 are filtered out.
        QCOMPARE(inserted.size(), 10);
        // added[2] came from i = 2, so it is a clipboard image the model holds.
        store.remove(added[2]);
        Item shared = added[4];
        shared.shareURL = "https://x.example/s/1";
        store.update(shared);
        // An update changes the row in place: exactly one dataChanged, with no removal and
        // insertion.
        QCOMPARE(changed.size(), 1);
        QVERIFY(matchesStore());
        // Removes the screenshots from i = 1, 3 and 5. added[4] is a clipboard image, so it stays.
        store.clear([](ItemKind kind) { return kind == ItemKind::screenshot; });
        QVERIFY(matchesStore());
        QVERIFY(model.row(shared.id) >= 0); // a clipboard image: kept, with its link
        QCOMPARE(model.item(model.row(shared.id)).shareURL, shared.shareURL);
        QCOMPARE(resets.size(), 0);
        // Counts at least the single removal plus the screenshot clearing, which may arrive as one
        // or several removals.
        QVERIFY(removed.size() >= 2);

        // Changing the filter also updates row by row rather than resetting the model.
        model.setFilter([](const Item &item) { return item.kind == ItemKind::ocr; });
        QCOMPARE(resets.size(), 0);
        for (const Item &item : model.items())
            QCOMPARE(item.kind, ItemKind::ocr);
    }

    void shareRowAndLinkButtons()
    {
        Fixture f;
        UrlRecorder urls;
        // URL handlers are process-wide, so each scheme the view might open is captured here and
        // released at the end.
        QDesktopServices::setUrlHandler("https", &urls, "open");
        QDesktopServices::setUrlHandler("http", &urls, "open");
        QDesktopServices::setUrlHandler("file", &urls, "open");
        QDesktopServices::setUrlHandler("javascript", &urls, "open");

        Item item = f.store.addImage(png(), ItemKind::screenshot).value();
        QVERIFY(f.layoutOf(item).button(CardAction::share));
        QVERIFY(!f.layoutOf(item).button(CardAction::copyLink));
        const int plainHeight = f.layoutOf(item).card.height();

        QVERIFY(f.click(item, CardAction::share));
        QCOMPARE(f.shared.size(), 1);

        item.shareURL = "https://share.example/s/abc";
        item.shareExpires = timestampNow() + 7200;
        f.store.update(item);
        QCoreApplication::processEvents();
        // The card grows once it has a link; QTRY retries because the grid lays out again later.
        QTRY_VERIFY(f.layoutOf(item).card.height() > plainHeight);
        QVERIFY(!f.layoutOf(item).button(CardAction::share));
        QVERIFY(f.click(item, CardAction::copyLink));
        QCOMPARE(f.copiedTexts, QStringList({"https://share.example/s/abc"}));
        QVERIFY(f.click(item, CardAction::openLink));
        QCOMPARE(urls.opened, QList<QUrl>({QUrl("https://share.example/s/abc")}));
        QVERIFY(f.click(item, CardAction::revoke));
        QCOMPARE(f.revoked.size(), 1);

        // Anything but a web address is not opened.
        for (const QString link : {"file:///etc/passwd", "javascript:alert(1)", "not a link", "https://"}) {
            item.shareURL = link;
            f.store.update(item);
            QVERIFY(f.click(item, CardAction::openLink));
        }
        QCOMPARE(urls.opened.size(), 1);

        // A double click on the preview opens the image file.
        QTest::mouseDClick(f.grid()->viewport(), Qt::LeftButton, {}, f.layoutOf(item).preview.center());
        QCOMPARE(urls.opened.size(), 2);
        QCOMPARE(urls.opened.last(), QUrl::fromLocalFile(*f.store.url(item)));

        item.shareURL.reset(); // revoked elsewhere
        f.store.update(item);
        // Once the link is gone, the card returns to its first height and shows the share button
        // again.
        QTRY_COMPARE(f.layoutOf(item).card.height(), plainHeight);
        QVERIFY(f.layoutOf(item).button(CardAction::share));
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("file");
        QDesktopServices::unsetUrlHandler("javascript");
    }

    void thumbnailsAndMissingFiles()
    {
        Fixture f;
        const Item big = f.store.addImage(png(1920, 1080), ItemKind::screenshot).value();
        const Item gone = f.store.addImage(png(), ItemKind::clipboardImage).value();
        QFile::remove(*f.store.url(gone));
        ThumbnailCache *cache = f.view.imageGrid()->thumbnails();
        // Painting the viewport is what requests thumbnails; they are made in the background,
        // hence QTRY.
        f.view.imageGrid()->viewport()->repaint();
        QTRY_VERIFY(cache->thumbnail(big.id, *f.store.url(big)).has_value());
        // 1920×1080 is scaled to a quarter, 480×270, keeping the aspect ratio.
        QCOMPARE(cache->thumbnail(big.id, *f.store.url(big))->size(), QSize(480, 270));
        cache->waitForIdle();
        QTRY_COMPARE(cache->pendingCount(), 0);
        QVERIFY(!cache->thumbnail(gone.id, *f.store.url(gone)).has_value()); // plain fill
        // A file that failed to load is remembered, so asking again starts no new job.
        QCOMPARE(cache->pendingCount(), 0); // and no second attempt

        // Copy still reaches the callback for a card whose file is gone, and remove deletes the
        // item.
        QVERIFY(f.click(gone, CardAction::copyImage));
        QCOMPARE(f.copiedImages.size(), 1);
        QVERIFY(f.click(gone, CardAction::remove));
        QCOMPARE(f.store.items().size(), 1);
        QCOMPARE(f.store.items().first().id, big.id);
    }

    void gridColumnsAdapt()
    {
        Fixture f;
        for (int i = 0; i < 7; ++i)
            f.store.addImage(png(), ItemKind::screenshot).value();
        QCoreApplication::processEvents();
        CardGrid *grid = f.view.imageGrid();
        // At 820 pixels wide there is room for at least three cards per row.
        QVERIFY(grid->columnCount() >= 3);
        QVERIFY(grid->cardWidth() >= CardGrid::minimumCardWidth);
        QTRY_VERIFY(grid->visualRect(grid->model()->index(0, 0)).isValid());
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        const QRect second = grid->visualRect(grid->model()->index(1, 0));
        QCOMPARE(second.top(), first.top());
        // QRect::right() is left + width − 1, hence the −1 when measuring the gap between
        // neighbours.
        QCOMPARE(second.left() - first.right() - 1, CardGrid::gap);
        // Index columnCount is the first card of the second row.
        const QRect nextRow = grid->visualRect(grid->model()->index(grid->columnCount(), 0));
        QCOMPARE(nextRow.top() - first.bottom() - 1, CardGrid::gap);
        QCOMPARE(nextRow.left(), first.left());

        f.view.resize(560, 400);
        // At 560 wide only two columns fit, and cards may widen but never shrink below the
        // minimum.
        QTRY_COMPARE(grid->columnCount(), 2);
        QVERIFY(grid->cardWidth() >= CardGrid::minimumCardWidth);
    }

    void videoCards()
    {
        Fixture f;
        QFile file(f.store.videosDir() + "/V.mp4");
        QVERIFY(file.open(QIODevice::WriteOnly));
        Item video = f.store.addVideo("V.mp4", 0, "Tela");
        video.duration.reset();
        video.source.reset();
        f.store.update(video);
        // With no duration the badge shows 0:00. 3725 s is 1 h 2 min 5 s, shown as 1:02:05.
        QCOMPARE(VideoCard::badgeText(video), QStringLiteral("0:00"));
        video.duration = 3725;
        QCOMPARE(VideoCard::badgeText(video), QStringLiteral("1:02:05"));
        f.view.setTab(HistoryView::Tab::videos);
        QVERIFY(f.click(video, CardAction::play));
        QCOMPARE(f.played.size(), 1);
        QCoreApplication::processEvents();
        // A single click on the preview also plays, not only the play button.
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, f.layoutOf(video).preview.center());
        QCOMPARE(f.played.size(), 2);
        // A double click: press, release, double-click press, release.
        const QPoint centre = f.layoutOf(video).preview.center();
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(f.grid()->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseRelease(f.grid()->viewport(), Qt::LeftButton, {}, centre);
        // The double-click press must not play a second time; only the first click counts.
        QCOMPARE(f.played.size(), 3); // one click's worth, not two
        QVERIFY(f.click(video, CardAction::remove));
        QVERIFY(f.store.items().isEmpty());
        // Removing a video also deletes its file.
        QVERIFY(!file.exists());
    }

    void exportReportsItsOutcome()
    {
        QTemporaryDir dir;
        Store store(dir.filePath("lib"));
        Toast toast;
        const Item text = store.addText("texto", ItemKind::ocr);
        Item image = store.addImage(png(), ItemKind::screenshot).value();

        answerPanel(dir.filePath("saida.jpg"));
        // Runs without a view. exportItem opens a save panel, and the toast names only the chosen
        // file.
        Exporter::exportItem(image, store, toast);
        QCOMPARE(toastText(toast), QStringLiteral("Exportado: saida.jpg"));
        QVERIFY(QFile::exists(dir.filePath("saida.jpg")));

        answerPanel(QString()); // cancelled: nothing written, nothing shown
        toast.hide();
        Exporter::exportItem(text, store, toast);
        // After hide(), a cancelled export leaves no panel, so nothing was shown.
        QCOMPARE(toast.panel(), nullptr);

        QFile::remove(*store.url(image));
        // exportItemTo skips the panel; a missing source gives a failure toast with a description
        // after the prefix.
        Exporter::exportItemTo(image, dir.filePath("falta.png"), store, toast);
        QVERIFY(toastText(toast).startsWith(QStringLiteral("Falha ao exportar: ")));

        UrlRecorder urls; // no file manager on the test bus: the folder is opened instead
        QDesktopServices::setUrlHandler("file", &urls, "open");
        store.remove(image);
        QString acceptLabel;
        answerPanel(dir.filePath("destino"), &acceptLabel);
        QDir().mkpath(dir.filePath("destino"));
        Exporter::exportAll(store, toast);
        QCOMPARE(acceptLabel, QStringLiteral("Exportar aqui"));
        // Only the text remains after the image was removed, hence one item.
        QCOMPARE(toastText(toast), QStringLiteral("1 itens exportados"));
        const QStringList made = QDir(dir.filePath("destino")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(made.size(), 1);
        QVERIFY(made.first().startsWith("Zivozodu Export "));
        // Retried, since opening the folder may happen after exportAll returns.
        QTRY_COMPARE(urls.opened, QList<QUrl>({QUrl::fromLocalFile(dir.filePath("destino"))}));
        QDesktopServices::unsetUrlHandler("file");
    }

    void textRowFoldsAndCopies()
    {
        Fixture f;
        QStringList lines;
        for (int i = 1; i <= 12; ++i)
            lines << QStringLiteral("linha %1 do texto reconhecido").arg(i);
        const QString longText = lines.join('\n');
        f.store.addText(longText, ItemKind::ocr);
        f.view.setTab(HistoryView::Tab::texts);
        QCoreApplication::processEvents();
        TextRow *row = f.view.textList()->rows().first();
        FoldingLabel *label = row->textLabel();
        QVERIFY(label->isTruncated());
        // Twelve lines fold to four (three newlines), ending in an ellipsis.
        QCOMPARE(label->text().count('\n'), 3);
        QVERIFY(label->text().endsWith(QString::fromUtf8("…")));
        // The caption begins with the kind's label, before the first " · ".
        QCOMPARE(row->captionLabel()->text().section(QString::fromUtf8(" · "), 0, 0), QStringLiteral("OCR"));

        // Each click on the label toggles between the full text and the folded one.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, 5));
        QVERIFY(row->isExpanded());
        QCOMPARE(label->text(), longText);
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, 5));
        QVERIFY(!row->isExpanded());
        QVERIFY(label->isTruncated());

        // Buttons are found by their labels. QTRY is used because copy and delete may take effect
        // only later.
        row->button("Copiar")->click();
        QTRY_COMPARE(f.copiedTexts, QStringList({longText}));
        row->button("Apagar")->click();
        QTRY_VERIFY(f.store.items().isEmpty());
        QTRY_VERIFY(f.view.showsEmptyState());
    }
};

ZIVOZODU_TEST_MAIN(HistoryViewTest, QApplication)
#include "tst_historyview.moc"
