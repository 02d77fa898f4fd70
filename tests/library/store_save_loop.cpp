// Captures pictures and saves texts into the library folder given as the argument until it
// is killed, writing "salvo <id>" on standard output once each one is stored for good (the
// call returned and reported no write failure).
#include "library/PngEncoder.h"
#include "library/Store.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    Store store(QString::fromLocal8Bit(argv[1]));
    bool failed = false;
    QObject::connect(&store, &Store::writeFailed, [&failed] { failed = true; });
    const auto report = [](const QUuid &id) {
        std::printf("salvo %s\n", qPrintable(id.toString(QUuid::WithoutBraces)));
        std::fflush(stdout);
    };
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int i = 0;; ++i) {
        failed = false;
        if (i % 2 == 0) {
            picture.fill(QColor::fromHsv(i % 360, 200, 200));
            const std::optional<Item> item = store.addImage(*pngData(picture), ItemKind::screenshot);
            if (item && !failed)
                report(item->id);
            continue;
        }
        Item item = store.addText(QStringLiteral("texto %1 com \"aspas\" e ação\n").arg(i).repeated(3), ItemKind::ocr);
        item.shareURL = QStringLiteral("https://s.example/%1").arg(i);
        store.update(item);
        if (!failed)
            report(item.id);
    }
}
