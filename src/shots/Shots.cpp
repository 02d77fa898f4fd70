#include "shots/Shots.h"

#include "library/PngEncoder.h"
#include "library/Store.h"
#include "library/ui/HistoryView.h"
#include "overlay/OverlayView.h"
#include "platform/GlobalKeys.h"
#include "services/HotKeys.h"
#include "services/ui/Toast.h"
#include "settings/Shortcut.h"
#include "settings/ui/SettingsView.h"
#include "share/ShareConfig.h"
#include "shots/DemoDesktop.h"
#include "shots/ViewRender.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace {

void write(const QString &folder, const QString &name, const std::optional<QImage> &image)
{
    if (!image)
        return;
    const std::optional<QByteArray> png = pngData(*image);
    if (!png)
        return;
    QFile file(QDir(folder).filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(*png);
}

// The sample library: four pictures (the first shared for six more days) and three texts.
void fillSampleLibrary(Store &store, const QImage &desktop)
{
    const QList<QImage> crops = DemoDesktop::sampleCrops(desktop);
    for (qsizetype i = 0; i < crops.size(); ++i) {
        const std::optional<QByteArray> png = pngData(crops[i]);
        if (!png)
            continue;
        const std::optional<Item> added = store.addImage(*png, i == 3 ? ItemKind::clipboardImage : ItemKind::screenshot);
        if (!added || i != 0)
            continue;
        Item item = *added;
        const QString id = QStringLiteral("a5Fv3bJc3v");
        item.shareID = id;
        item.shareURL = ShareConfig::defaultServer() + QStringLiteral("/s/") + id;
        item.shareExpires = timestampNow() + 518400;
        item.shareToken = QStringLiteral("-");
        store.update(item);
    }
    store.addText(QStringLiteral("Relatório de vendas — 3º trimestre\nRegião Sul: R$ 182.400 (+12%)\n"
                                 "Região Sudeste: R$ 401.950 (+8%)"),
                  ItemKind::ocr);
    store.addText(QStringLiteral("A imagem mostra uma tabela de vendas por região com três colunas (Região, "
                                 "Receita, Variação)…"),
                  ItemKind::ai, QStringLiteral("Claude"));
    store.addText(QStringLiteral("https://tesseract-ocr.github.io/tessdoc/"), ItemKind::clipboardText);
}

std::optional<QImage> renderLibrary(const QImage &desktop, double scale)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("zivozodu-shots-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    std::optional<QImage> image;
    {
        Store store(folder);
        fillSampleLibrary(store, desktop);
        Toast toast;
        HistoryView view(store, toast); // every action left empty: nothing to do in a picture
        image = renderView(view, QSize(860, 560), scale);
    }
    QDir(folder).removeRecursively();
    return image;
}

std::optional<QImage> renderSettings(double scale)
{
    ShortcutSettings shortcuts;
    HotKeys hotKeys(nullptr);
    ShareConfigChanges shareConfig;
    SettingsView view(shortcuts, hotKeys, shareConfig);
    return renderView(view, QSize(520, 900), scale);
}

} // namespace

namespace Shots {

std::unique_ptr<OverlayView> previewOverlay(const QImage &desktop)
{
    auto view = std::make_unique<OverlayView>(QRectF(QPointF(0, 0), QSizeF(DemoDesktop::size)), desktop, std::nullopt);
    view->installPreview(previewSelection);
    return view;
}

void render(const QString &folder, double scale)
{
    QDir().mkpath(folder);
    const QImage desktop = DemoDesktop::make(scale);
    write(folder, QStringLiteral("desktop.png"), desktop);
    if (!desktop.isNull()) {
        const std::unique_ptr<OverlayView> overlay = previewOverlay(desktop);
        write(folder, QStringLiteral("overlay.png"), renderView(*overlay, DemoDesktop::size, scale));
    }
    write(folder, QStringLiteral("biblioteca.png"), renderLibrary(desktop, scale));
    write(folder, QStringLiteral("ajustes.png"), renderSettings(scale));
}

} // namespace Shots
