#include "TestMain.h"

#include "app/AppDelegate.h"
#include "library/Store.h"
#include "services/Pasteboard.h"
#include "services/Preferences.h"
#include "services/Trace.h"
#include "settings/Shortcut.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

class StatusMenuTest : public QObject
{
    Q_OBJECT

    static QStringList titles(const QMenu *menu)
    {
        QStringList result;
        for (const QAction *action : menu->actions())
            result << (action->isSeparator() ? QStringLiteral("---") : action->text());
        return result;
    }

private slots:
    void menuListsEveryCommandWithItsShortcut()
    {
        QTemporaryDir library;
        Store store(library.path());
        AppDelegate delegate(store);
        Shortcuts::setShortcut(ShortcutAction::full, Shortcut {96, 2048, "F5"});
        delegate.setupMenu();
        QVERIFY(delegate.menu());
        QCOMPARE(titles(delegate.menu()),
                 (QStringList {"Sobre o Zivozodu", "---", "Capturar seleção", "Capturar tela inteira",
                               "OCR de uma seleção", "Descrever seleção com IA", "Gravar tela (iniciar/parar)", "---",
                               "Abrir biblioteca…", "---", "Cancelar captura em andamento", "Diagnóstico",
                               "Ajustes…", "---", "Sair do Zivozodu"}));
        const QList<QAction *> actions = delegate.menu()->actions();
        QCOMPARE(actions[2]->shortcut(), QKeySequence(Qt::AltModifier | Qt::MetaModifier | Qt::Key_P));
        QVERIFY(actions[3]->shortcut().isEmpty()); // "F5" is not a one-character key
        QCOMPARE(actions[8]->shortcut(), QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_H));
        QVERIFY(!actions[12]->isEnabled()); // "Ajustes…" until the settings window exists
        QCOMPARE(titles(actions[11]->menu()),
                 (QStringList {"Revelar log no Finder", "Copiar últimas 200 linhas do log"}));

        // A changed shortcut rebuilds the menu with the new label.
        QPointer<QMenu> previous = delegate.menu();
        delegate.setupHotKeys();
        Shortcuts::reset(ShortcutAction::full);
        QVERIFY(delegate.menu() != previous.data());
        QCOMPARE(delegate.menu()->actions()[3]->shortcut(), QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_F));
    }

    void copyLogPutsTheTailOnTheClipboard()
    {
        Trace::flush();
        QFile log(Trace::filePath());
        QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray expected;
        for (int i = 1; i <= 500; ++i) {
            log.write("linha " + QByteArray::number(i) + "\n");
            if (i > 300)
                expected += "linha " + QByteArray::number(i) + "\n";
        }
        log.close();
        QTemporaryDir library;
        Store store(library.path());
        AppDelegate delegate(store);
        delegate.copyLog();
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), expected);
        QCOMPARE(delegate.lastChangeCount, Pasteboard::changeCount());
        delegate.pollClipboard();
        QVERIFY(store.items().isEmpty()); // the program's own copy is not history
    }
};

ZIVOZODU_TEST_MAIN(StatusMenuTest, QApplication)
#include "tst_statusmenu.moc"
