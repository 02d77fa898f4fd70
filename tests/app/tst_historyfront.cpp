// On a real desktop: the library window comes in front of the application the user is in.
#include "TestMain.h"
#include "TestServices.h"

#include "app/AppDelegate.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

namespace {
QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

qulonglong activeWindow()
{
    return xdotool({QStringLiteral("getactivewindow")}).toULongLong();
}
} // namespace

class HistoryFrontTest : public QObject
{
    Q_OBJECT

private slots:
    void comesInFrontOfAnotherApplication()
    {
        QTemporaryDir dir;
        Services services(testServices(dir.path()));
        AppDelegate delegate(services);

        // Another program's window, focused.
        QProcess other;
        other.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("outroprograma"),
                                                 QStringLiteral("outro programa")});
        QVERIFY(other.waitForStarted());
        QString otherWindow;
        QTRY_VERIFY_WITH_TIMEOUT(!(otherWindow = xdotool({"search", "--onlyvisible", "--classname", "outroprograma"})).isEmpty(), 5000);
        otherWindow = otherWindow.section('\n', 0, 0);
        xdotool({"windowactivate", "--sync", otherWindow});
        QTRY_COMPARE(activeWindow(), otherWindow.toULongLong());

        delegate.showHistory();
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), qulonglong(delegate.library().window()->winId()), 5000);

        // Again after the user went back to the other program and closed the library.
        xdotool({"windowactivate", "--sync", otherWindow});
        QTRY_COMPARE(activeWindow(), otherWindow.toULongLong());
        delegate.library().window()->close();
        delegate.showHistory();
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), qulonglong(delegate.library().window()->winId()), 5000);

        // And when it is open but behind the other program.
        xdotool({"windowactivate", "--sync", otherWindow});
        QTRY_COMPARE(activeWindow(), otherWindow.toULongLong());
        QVERIFY(delegate.library().window()->isVisible());
        delegate.showHistory();
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), qulonglong(delegate.library().window()->winId()), 5000);

        other.kill();
        other.waitForFinished();
    }
};

ZIVOZODU_TEST_MAIN(HistoryFrontTest, QApplication)
#include "tst_historyfront.moc"
