#include "TestMain.h"
#include "TestServices.h"

#include "app/AppDelegate.h"
#include "app/Services.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

// The tray icon on a private X display started without a tray (tests/x11/harness --no-tray),
// as at a login where the program starts before the desktop's panel.
class TrayIconTest : public QObject
{
    Q_OBJECT

private slots:
    void iconDocksWhenATrayAppearsAndOpensItsMenuOnALeftClick()
    {
        QTemporaryDir library;
        Services services(testServices(library.path()));
        AppDelegate delegate(services);
        delegate.applicationDidFinishLaunching();
        QSystemTrayIcon *icon = delegate.statusMenu().trayIcon();
        QVERIFY(icon);
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());

        QProcess tray;
        tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                              QStringLiteral("right"), QStringLiteral("--widthtype"),
                                              QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("28")});
        QVERIFY(tray.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(icon->geometry().x() > 0, 20000); // docked at the top right

        // The tray may still move the icon while it lays itself out after docking: a click
        // that lands beside it is made again where the icon is now.
        QSignalSpy activated(icon, &QSystemTrayIcon::activated);
        for (int attempt = 0; attempt < 10 && activated.isEmpty(); ++attempt) {
            const QPoint centre = icon->geometry().center();
            QProcess click;
            click.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(centre.x()),
                                                    QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")});
            QVERIFY(click.waitForFinished(10000));
            if (QTest::qWaitFor([&] { return !activated.isEmpty(); }, 3000))
                break;
        }
        QVERIFY(!activated.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(delegate.statusMenu().menu()->isVisible(), 10000);
        delegate.statusMenu().menu()->close();

        tray.terminate();
        QVERIFY(tray.waitForFinished(10000));
    }
};

ZIVOZODU_TEST_MAIN(TrayIconTest, QApplication)
#include "tst_trayicon.moc"
