#include "TestMain.h"

#include "services/ui/Toast.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <unistd.h>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString focusedWindow()
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
}

// This process's mapped windows, as the X server sees them (xdotool fails when there is none).
int visibleOwnWindows()
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--pid"), QString::number(getpid())});
    if (!process.waitForFinished(10000))
        return -1;
    const QString ids = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return ids.isEmpty() ? 0 : int(ids.split(QLatin1Char('\n')).size());
}

} // namespace

// Runs on a private desktop with a window manager and a tray (tests/x11/harness).
class ToastTest : public QObject
{
    Q_OBJECT

    Toast m_toast;

    QProcess m_other;

private slots:
    void initTestCase()
    {
        // Another program's window has the keyboard focus.
        m_other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+300+400"),
                                                   QStringLiteral("outro programa")});
        QVERIFY(m_other.waitForStarted());
        QString id;
        QTRY_VERIFY((id = run("xdotool", {"search", "--onlyvisible", "--class", "xmessage"})).toULongLong() != 0);
        id = id.section(QLatin1Char('\n'), 0, 0);
        run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        QTRY_COMPARE(focusedWindow(), id);
    }
    void cleanupTestCase()
    {
        m_toast.hide();
        m_other.kill();
        m_other.waitForFinished();
    }

    void toastDoesNotTakeTheFocus()
    {
        const QString before = focusedWindow();
        m_toast.show(QStringLiteral("Screenshot copiado e salvo no histórico"), QStringLiteral("camera.viewfinder"));
        QWidget *panel = m_toast.panel();
        QVERIFY(panel);
        QTRY_COMPARE(visibleOwnWindows(), 1);
        QTest::qWait(300);
        QCOMPARE(focusedWindow(), before);
        QVERIFY(!panel->isActiveWindow());
        QCOMPARE(QApplication::activeWindow(), nullptr);

        // Top centre of the primary screen's available area (below the tray's strut).
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(panel->geometry().top(), area.top() + Toast::topMargin);
        QVERIFY(qAbs(panel->geometry().center().x() - area.center().x()) <= 1);
        QVERIFY(run("xprop", {"-id", QString::number(panel->winId()), "_NET_WM_DESKTOP"}).endsWith("4294967295"));
        m_toast.hide();
        QVERIFY(!m_toast.panel());
        QTRY_COMPARE(visibleOwnWindows(), 0);
    }

    void secondToastReplacesTheFirst()
    {
        m_toast.show(QStringLiteral("primeiro"), QStringLiteral("link"));
        QPointer<QWidget> first = m_toast.panel();
        QTest::qWait(1000);
        m_toast.show(QStringLiteral("segundo"), QStringLiteral("link"));
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        QPointer<QWidget> second = m_toast.panel();
        QVERIFY(second != first);
        QVERIFY(!first || !first->isVisible()); // gone at once, no fade

        // The first toast's fade-out time (1.2 s from now) passes without touching the second.
        QTest::qWait(1500);
        QVERIFY(second && second->isVisible());
        if (sinceSecond.elapsed() < Toast::fadeOutDelay) // a slow machine may be past it already
            QCOMPARE(second->windowOpacity(), 1.0);
        QCOMPARE(visibleOwnWindows(), 1);

        // The second one fades out 2.2 s after its start and is ordered out 0.3 s later.
        QTRY_VERIFY_WITH_TIMEOUT(!second->isVisible(), 3000);
        QVERIFY(sinceSecond.elapsed() >= Toast::fadeOutDelay + Toast::fadeOutDuration);
        QCOMPARE(m_toast.panel(), second.data()); // the faded panel stays current until the next show
        QTRY_COMPARE(visibleOwnWindows(), 0);
    }

    void hideDuringTheFadeInRemovesAtOnce()
    {
        m_toast.show(QStringLiteral("Reconhecendo texto…"), QStringLiteral("text.viewfinder"));
        QPointer<QWidget> panel = m_toast.panel();
        QTest::qWait(50);
        QVERIFY(panel->windowOpacity() < 1.0);
        m_toast.hide();
        QVERIFY(!panel || !panel->isVisible());
        QTRY_VERIFY(!panel); // released, so no fade-out can follow
    }
};

ZIVOZODU_TEST_MAIN(ToastTest, QApplication)
#include "tst_toast.moc"
