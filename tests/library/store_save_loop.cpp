// Adds and updates items in the library folder given as the argument until it is killed.
#include "library/Store.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    Store store(QString::fromLocal8Bit(argv[1]));
    for (int i = 0;; ++i) {
        Item item = store.addText(QStringLiteral("texto %1 com \"aspas\" e ação\n").arg(i).repeated(3), ItemKind::ocr);
        item.shareURL = QStringLiteral("https://s.example/%1").arg(i);
        store.update(item);
    }
}
