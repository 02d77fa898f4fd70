/*
 * Runs the export flows the user starts: a modal save or folder panel is shown, and only an
 * accepted choice with a selected path reaches the writing step, which the Exporter's write
 * functions carry out against the Store. Each outcome is reported through the Toast; failures
 * share one prefix and warning symbol. A whole-library export also reveals the new folder in the
 * file manager.
 */
#include "library/ui/ExportDialogs.h"

#include "library/Exporter.h"
#include "library/Store.h"
#include "platform/FileManager.h"
#include "services/ui/Toast.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>

namespace Exporter {

namespace {
const QString kExportSymbol = QStringLiteral("square.and.arrow.up");
const QString kFailureSymbol = QStringLiteral("exclamationmark.triangle.fill");

void showFailure(Toast &toast, const QString &description)
{
    toast.show(QStringLiteral("Falha ao exportar: ") + description, kFailureSymbol);
}

// Panels are modal to the window in front (the library window), which they then cover.
QWidget *frontWindow()
{
    return QApplication::activeWindow();
}
} // namespace

QStringList nameFilters(ItemKind kind)
{
    // Every image kind shares the three image filters, video gets MP4, and any other kind falls
    // back to plain text.
    if (isImage(kind))
        return {QStringLiteral("Imagem PNG (*.png)"), QStringLiteral("Imagem JPEG (*.jpg *.jpeg)"),
                QStringLiteral("Imagem TIFF (*.tiff *.tif)")};
    if (kind == ItemKind::video)
        return {QStringLiteral("Filme MPEG-4 (*.mp4)")};
    return {QStringLiteral("Texto simples (*.txt)")};
}

void exportItem(const Item &item, const Store &store, Toast &toast)
{
    QFileDialog panel(frontWindow());
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setNameFilters(nameFilters(item.kind));
    panel.selectFile(proposedName(item));
    // The proposed name's suffix is appended when the user types a name without one.
    panel.setDefaultSuffix(QFileInfo(proposedName(item)).suffix());
    panel.setWindowTitle(QStringLiteral("Exportar"));
    panel.setWindowModality(Qt::ApplicationModal);
    panel.activateWindow();
    // A cancelled panel or an empty selection writes nothing and shows no toast.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    exportItemTo(item, panel.selectedFiles().constFirst(), store, toast);
}

void exportItemTo(const Item &item, const QString &destination, const Store &store, Toast &toast)
{
    // write returns a description only on failure; no value means the file was written.
    if (const std::optional<QString> failure = write(item, destination, store)) {
        showFailure(toast, *failure);
        return;
    }
    toast.show(QStringLiteral("Exportado: ") + QFileInfo(destination).fileName(), kExportSymbol);
}

void exportAll(const Store &store, Toast &toast)
{
    QFileDialog panel(frontWindow());
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Exportar aqui"));
    panel.setWindowTitle(QStringLiteral("Escolha onde salvar a exportação da biblioteca"));
    panel.setWindowModality(Qt::ApplicationModal);
    panel.activateWindow();
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    exportAllInto(panel.selectedFiles().constFirst(), store, toast);
}

void exportAllInto(const QString &parent, const Store &store, Toast &toast)
{
    // The current date and time go to writeLibrary for the new dated folder; the count toast and
    // the reveal happen only when no failure comes back.
    const LibraryExport result = writeLibrary(store, parent, QDateTime::currentDateTime());
    if (result.failure) {
        showFailure(toast, *result.failure);
        return;
    }
    toast.show(QStringLiteral("%1 itens exportados").arg(result.count), kExportSymbol);
    FileManager::reveal(result.folder);
}

} // namespace Exporter
