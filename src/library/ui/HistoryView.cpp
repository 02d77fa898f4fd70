/*
 * Builds the library window's body: a header with a three-way tab picker, a search field,
 * export-all and clear buttons, and a stack holding the image grid, the video grid, the text list
 * and an empty-state label. refresh picks the page from the current tab and whether that tab has
 * anything to show, and runs on tab and query changes, on show and on each Store::itemsChanged.
 * Card clicks reach perform as CardAction values, which either call the optional callbacks set by
 * the owner or act directly through the Store, the Exporter or the desktop.
 */
#include "library/ui/HistoryView.h"

#include "library/Store.h"
#include "library/ui/CardGrid.h"
#include "library/ui/CardTexts.h"
#include "library/ui/ExportDialogs.h"
#include "library/ui/ImageCard.h"
#include "library/ui/ItemListModel.h"
#include "services/ui/SymbolIcons.h"
#include "library/ui/TextList.h"
#include "library/ui/VideoCard.h"
#include "platform/FileManager.h"
#include "settings/Shortcut.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>

namespace {
// These values are the stack indices, so the insertWidget calls in the constructor must keep this
// order.
enum Page { imagesPage, videosPage, textsPage, emptyPage };

// The texts case breaks out to the final return, which also covers any value outside the enum;
// label and emptyText follow the same shape.
std::function<bool(ItemKind)> predicate(HistoryView::Tab tab)
{
    switch (tab) {
    case HistoryView::Tab::images:
        return [](ItemKind kind) { return isImage(kind); };
    case HistoryView::Tab::videos:
        return [](ItemKind kind) { return kind == ItemKind::video; };
    case HistoryView::Tab::texts:
        break;
    }
    return [](ItemKind kind) { return isText(kind); };
}
} // namespace

QString HistoryView::label(Tab tab)
{
    switch (tab) {
    case Tab::images:
        return QStringLiteral("Imagens");
    case Tab::videos:
        return QStringLiteral("Vídeos");
    case Tab::texts:
        break;
    }
    return QStringLiteral("Textos");
}

QString HistoryView::emptyText(Tab tab)
{
    switch (tab) {
    case Tab::images:
        return QStringLiteral("Nenhum screenshot ainda.\nUse %1 para capturar uma seleção.")
            .arg(Shortcuts::shortcut(ShortcutAction::region).display());
    case Tab::videos:
        return QStringLiteral("Nenhuma gravação ainda.\nUse %1 para gravar a tela.")
            .arg(Shortcuts::shortcut(ShortcutAction::record).display());
    case Tab::texts:
        break;
    }
    return QStringLiteral("Nenhum texto no histórico.");
}

// The image cache loads thumbnails with loadThumbnail at 480 under a limit of 96 << 20, that is
// 100,663,296; the video cache starts with an empty loader until setVideoThumbnailLoader supplies
// one.
HistoryView::HistoryView(Store &store, Toast &toast, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_toast(toast)
    , m_imageThumbnails(new ThumbnailCache([](const QString &path) { return loadThumbnail(path, 480); }, 96ll << 20, this))
    , m_videoThumbnails(new ThumbnailCache({}, 48ll << 20, this))
    , m_images(new ItemListModel(store, [](const Item &item) { return isImage(item.kind); }, this))
    , m_videos(new ItemListModel(store, [](const Item &item) { return item.kind == ItemKind::video; }, this))
    , m_imageGrid(new CardGrid(m_images, m_imageThumbnails))
    , m_videoGrid(new CardGrid(m_videos, m_videoThumbnails))
    , m_textList(new TextList(
          store,
          [this](const QString &text) {
              // The callback is looked up when the text list calls it, so onCopyText may be
              // assigned after construction.
              if (onCopyText)
                  onCopyText(text);
          },
          [this](const Item &item) { perform(CardAction::exportItem, item); }))
    , m_pages(new QStackedWidget)
    , m_empty(new QLabel)
{
    setMinimumSize(560, 360);

    auto *imageCard = new ImageCard(m_imageGrid);
    auto *videoCard = new VideoCard(m_videoGrid);
    m_imageGrid->setItemDelegate(imageCard);
    m_videoGrid->setItemDelegate(videoCard);
    // Both card types send their clicks to the same perform.
    connect(imageCard, &CardDelegate::triggered, this, &HistoryView::perform);
    connect(videoCard, &CardDelegate::triggered, this, &HistoryView::perform);

    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setTextFormat(Qt::PlainText);
    QPalette secondary = m_empty->palette();
    QColor colour = secondary.color(QPalette::WindowText);
    // The empty-state text is drawn at 55% opacity; the notice copies this palette to match.
    colour.setAlphaF(0.55);
    secondary.setColor(QPalette::WindowText, colour);
    m_empty->setPalette(secondary);

    m_pages->insertWidget(imagesPage, m_imageGrid);
    m_pages->insertWidget(videosPage, m_videoGrid);
    m_pages->insertWidget(textsPage, m_textList);
    m_pages->insertWidget(emptyPage, m_empty);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(divider);
    // A plain line about the library itself, shown only when there is something to say.
    m_notice = new QLabel;
    m_notice->setObjectName(QStringLiteral("LibraryNotice"));
    m_notice->setWordWrap(true);
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setContentsMargins(16, 8, 16, 8);
    m_notice->setPalette(m_empty->palette());
    m_notice->hide();
    column->addWidget(m_notice);
    // A stretch factor of 1 gives the pages all the height the header, divider and notice leave.
    column->addWidget(m_pages, 1);

    // The models and the text list were connected first, so they are current here.
    connect(&m_store, &Store::itemsChanged, this, &HistoryView::refresh);
    // Picks the first page now; later store changes arrive through the connection above.
    refresh();
}

HistoryView::~HistoryView() = default;

QWidget *HistoryView::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);

    // The segmented picker: three exclusive buttons side by side, 280 points in all.
    auto *picker = new QWidget;
    picker->setFixedWidth(280);
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_tabs = new QButtonGroup(this);
    m_tabs->setExclusive(true);
    // Each button's id is the int value of its tab, which idClicked turns back into a Tab; the
    // segment matching the starting m_tab starts checked.
    for (Tab tab : {Tab::images, Tab::videos, Tab::texts}) {
        auto *segment = new QPushButton(label(tab));
        segment->setCheckable(true);
        segment->setChecked(tab == m_tab);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        segments->addWidget(segment);
        m_tabs->addButton(segment, int(tab));
    }
    connect(m_tabs, &QButtonGroup::idClicked, this, [this](int id) { setTab(Tab(id)); });
    row->addWidget(picker, 0, Qt::AlignVCenter);

    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("Buscar…"));
    m_search->setMinimumWidth(120);
    connect(m_search, &QLineEdit::textChanged, this, &HistoryView::setQuery);
    row->addWidget(m_search, 1, Qt::AlignVCenter);

    row->addStretch(1);

    m_exportAll = new QPushButton(Symbols::icon(QStringLiteral("square.and.arrow.up.on.square")), QStringLiteral("Exportar tudo…"));
    connect(m_exportAll, &QPushButton::clicked, this, [this] { Exporter::exportAll(m_store, m_toast); });
    row->addWidget(m_exportAll, 0, Qt::AlignVCenter);

    m_clear = new QPushButton(Symbols::icon(QStringLiteral("trash")), QStringLiteral("Limpar"));
    QPalette destructive = m_clear->palette();
    // Red button text marks clearing as destructive.
    destructive.setColor(QPalette::ButtonText, QColor(0xd7, 0x2d, 0x2d));
    m_clear->setPalette(destructive);
    connect(m_clear, &QPushButton::clicked, this, &HistoryView::clearShownTab);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    return header;
}

void HistoryView::setTab(Tab tab)
{
    m_tab = tab;
    // A call from code checks the matching segment so the picker follows; after a click the
    // segment is already checked and nothing changes.
    if (QAbstractButton *segment = m_tabs->button(int(tab)); segment && !segment->isChecked())
        segment->setChecked(true);
    refresh();
}

QString HistoryView::query() const
{
    return m_textList->query();
}

void HistoryView::setQuery(const QString &query)
{
    // Setting the field re-enters setQuery through textChanged; the inner call finds the text
    // equal, updates the list and refreshes, and then this call does both again.
    if (m_search->text() != query)
        m_search->setText(query); // comes back here through textChanged
    m_textList->setQuery(query);
    refresh();
}

void HistoryView::setVideoThumbnailLoader(ThumbnailCache::Loader loader)
{
    m_videoThumbnails->setLoader(std::move(loader));
    // Repainting the whole grid makes the cards in sight ask for thumbnails again, now through the
    // new loader.
    m_videoGrid->viewport()->update();
}

bool HistoryView::showsEmptyState() const
{
    return m_pages->currentIndex() == emptyPage;
}

QString HistoryView::shownEmptyText() const
{
    return showsEmptyState() ? m_empty->text() : QString();
}

void HistoryView::showEvent(QShowEvent *event)
{
    refresh(); // the shortcut texts are read when the view is shown
    QWidget::showEvent(event);
}

// "Limpar" clears the whole tab: on the texts tab every text, not only the ones found.
void HistoryView::clearShownTab()
{
    // The tab's kind filter goes to the Store, and the view updates through itemsChanged like any
    // other store change.
    m_store.clear(predicate(m_tab));
}

void HistoryView::refresh()
{
    m_search->setVisible(m_tab == Tab::texts);
    bool empty = false;
    switch (m_tab) {
    case Tab::images:
        empty = m_images->rowCount() == 0;
        break;
    case Tab::videos:
        empty = m_videos->rowCount() == 0;
        break;
    case Tab::texts: {
        // Emptiness here is judged with the current query, so a search with no hits shows the
        // empty page and the texts message even when the store holds texts.
        const QList<Item> &items = m_store.items();
        const QString query = m_textList->query();
        empty = std::none_of(items.cbegin(), items.cend(), [&](const Item &item) { return TextList::matches(item, query); });
        break;
    }
    }
    if (empty) {
        m_empty->setText(emptyText(m_tab));
        m_pages->setCurrentIndex(emptyPage);
    } else {
        m_pages->setCurrentIndex(m_tab == Tab::images ? imagesPage : m_tab == Tab::videos ? videosPage : textsPage);
    }
}

void HistoryView::perform(CardAction action, const Item &item)
{
    // Callbacks left unset make their actions do nothing.
    auto call = [&item](const std::function<void(const Item &)> &callback) {
        if (callback)
            callback(item);
    };
    switch (action) {
    case CardAction::copyImage:
        call(onCopyImage);
        break;
    case CardAction::share:
        call(onShare);
        break;
    case CardAction::describe:
        call(onDescribe);
        break;
    case CardAction::ocr:
        call(onOCR);
        break;
    case CardAction::revoke:
        call(onRevoke);
        break;
    case CardAction::play:
        call(onPlay);
        break;
    case CardAction::exportItem:
        Exporter::exportItem(item, m_store, m_toast);
        break;
    case CardAction::reveal:
        // An item with no file path in the store is neither revealed nor opened.
        if (const std::optional<QString> path = m_store.url(item))
            FileManager::reveal(*path);
        break;
    case CardAction::remove:
        m_store.remove(item);
        break;
    case CardAction::copyLink:
        // Links are copied through the same onCopyText as text items; nothing happens without a
        // link or without that callback.
        if (item.shareURL && onCopyText)
            onCopyText(*item.shareURL);
        break;
    case CardAction::openLink:
        // Only web addresses: a link with another scheme could open anything.
        if (item.shareURL && CardTexts::isOpenableLink(*item.shareURL))
            QDesktopServices::openUrl(QUrl(*item.shareURL));
        break;
    case CardAction::open:
        // The file opens with the desktop's default application for a local file.
        if (const std::optional<QString> path = m_store.url(item))
            QDesktopServices::openUrl(QUrl::fromLocalFile(*path));
        break;
    }
}

void HistoryView::setNotice(const QString &text)
{
    m_notice->setText(text);
    // An empty text hides the line again.
    m_notice->setVisible(!text.isEmpty());
}

QString HistoryView::notice() const
{
    // isVisibleTo checks visibility relative to this view, so the notice is still reported while
    // the window itself is hidden.
    return m_notice->isVisibleTo(this) ? m_notice->text() : QString();
}
