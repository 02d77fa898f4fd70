#pragma once

#include "library/Item.h"
#include "library/ui/CardDelegate.h"
#include "library/ui/ThumbnailCache.h"

#include <QWidget>

#include <functional>

class CardGrid;
class ItemListModel;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class Store;
class Toast;
class TextList;

// The library window's content: the tab picker, search, "Exportar tudo…" and "Limpar",
// and the shown tab: a grid of image cards, a grid of video cards, or the list of texts.
// It follows the store's change signal; the host supplies the callbacks.
class HistoryView : public QWidget
{
    Q_OBJECT

public:
    enum class Tab { images, videos, texts };
    static QString label(Tab tab);

    HistoryView(Store &store, Toast &toast, QWidget *parent = nullptr);
    ~HistoryView() override;

    std::function<void(const Item &)> onDescribe;
    std::function<void(const Item &)> onOCR;
    std::function<void(const Item &)> onCopyImage;
    std::function<void(const QString &)> onCopyText;
    std::function<void(const Item &)> onPlay;
    std::function<void(const Item &)> onShare;
    std::function<void(const Item &)> onRevoke;

    Store &store() const { return m_store; }

    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    QString query() const;
    void setQuery(const QString &query);

    // The text shown when the tab has nothing to show, with the current shortcuts.
    static QString emptyText(Tab tab);
    bool showsEmptyState() const;
    QString shownEmptyText() const;

    // A line above the items about the library itself; an empty text hides it.
    void setNotice(const QString &text);
    QString notice() const;

    // How video cards get their first frame; without one they keep the plain fill.
    void setVideoThumbnailLoader(ThumbnailCache::Loader loader);

    CardGrid *imageGrid() const { return m_imageGrid; }
    CardGrid *videoGrid() const { return m_videoGrid; }
    TextList *textList() const { return m_textList; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *exportAllButton() const { return m_exportAll; }
    QPushButton *clearButton() const { return m_clear; }
    QButtonGroup *tabButtons() const { return m_tabs; }

    // What a card's click does; public so that every card action has one entry point.
    void perform(CardAction action, const Item &item);
    // Shows the library again as it is now, e.g. after the shortcuts changed.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    void clearShownTab();

    Store &m_store;
    Toast &m_toast;
    Tab m_tab = Tab::images;
    ThumbnailCache *m_imageThumbnails;
    ThumbnailCache *m_videoThumbnails;
    ItemListModel *m_images;
    ItemListModel *m_videos;
    CardGrid *m_imageGrid;
    CardGrid *m_videoGrid;
    TextList *m_textList;
    QButtonGroup *m_tabs = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_exportAll = nullptr;
    QPushButton *m_clear = nullptr;
    QStackedWidget *m_pages;
    QLabel *m_empty;
    QLabel *m_notice;
};
