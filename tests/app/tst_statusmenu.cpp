/*
 * Tests the status menu that AppDelegate builds at launch and its command that copies the log.
 * Each test makes its own Services over a temporary library folder and an AppDelegate over them.
 * The first test checks the menu's titles, shortcuts and Diagnóstico submenu. It then checks that
 * resetting a shortcut replaces the menu and that the old menu is destroyed only later. The second
 * writes a 500-line log and checks that copyLog puts just its tail on the clipboard, and that this
 * copy does not become history.
 */
#include "TestMain.h"

#include "TestServices.h"

#include "app/AppDelegate.h"
#include "services/Pasteboard.h"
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
        Services services(testServices(library.path()));
        AppDelegate delegate(services);
        // This is set before launch so that the first menu is built with it.
        services.shortcuts.setShortcut(ShortcutAction::full, Shortcut {96, 2048, "F5"});
        delegate.applicationDidFinishLaunching();
        StatusMenu &status = delegate.statusMenu();
        QVERIFY(status.menu());
        QCOMPARE(titles(status.menu()),
                 (QStringList {"Sobre o Zivozodu", "---", "Capturar seleção", "Capturar tela inteira",
                               "OCR de uma seleção", "Descrever seleção com IA", "Gravar tela (iniciar/parar)", "---",
                               "Abrir biblioteca…", "---", "Cancelar captura em andamento", "Diagnóstico",
                               "Ajustes…", "---", "Sair do Zivozodu"}));
        const QList<QAction *> actions = status.menu()->actions();
        // Indices count separators too: 2 is Capturar seleção, 3 Capturar tela inteira, 8 Abrir
        // biblioteca…, 11 Diagnóstico and 12 Ajustes….
        QCOMPARE(actions[2]->shortcut(), QKeySequence(Qt::AltModifier | Qt::MetaModifier | Qt::Key_P));
        QVERIFY(actions[3]->shortcut().isEmpty()); // "F5" is not a one-character key
        QCOMPARE(actions[8]->shortcut(), QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_H));
        QVERIFY(actions[12]->isEnabled());
        QCOMPARE(titles(actions[11]->menu()),
                 (QStringList {"Revelar log no gerenciador de arquivos", "Copiar últimas 200 linhas do log"}));

        // A changed shortcut rebuilds the menu with the new label.
        QPointer<QMenu> previous = status.menu();
        // The new menu must already exist when this returns; the QPointer then lets the test see
        // the old one's destruction.
        services.shortcuts.reset(ShortcutAction::full);
        QVERIFY(status.menu() != previous.data());
        QCOMPARE(status.menu()->actions()[3]->shortcut(), QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_F));

        // The old menu goes once control is back in the event loop: one of its own actions
        // may be what rebuilt it.
        QVERIFY(previous);
        // QTRY_VERIFY keeps running the event loop until the old menu is gone.
        QTRY_VERIFY(!previous);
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
        Services services(testServices(library.path()));
        AppDelegate delegate(services);
        delegate.copyLog();
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), expected);
        // Polling reads the clipboard as it would an outside change.
        delegate.clipboard().poll();
        QVERIFY(services.store.items().isEmpty()); // the program's own copy is not history
    }
};

ZIVOZODU_TEST_MAIN(StatusMenuTest, QApplication)
#include "tst_statusmenu.moc"
