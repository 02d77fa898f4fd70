/*
 * Tests sharing, revoking and authentication links end to end against a share server on loopback,
 * backed by a secret-service keyring; both are started once for the whole case. Before each test,
 * the server URL and a one-day expiry are set and a new account's key is stored in the keychain.
 * Fresh Services and AppDelegate objects are then built over a library directory named after the
 * test, and cleanup destroys them. After each flow, item state is read back from the store by id,
 * because the flows update the stored items, not the copy the test holds.
 */
#include "TestMain.h"
#include "TestServices.h"
#include "TraceText.h"

#include "SecretServiceDaemon.h"
#include "ShareServer.h"

#include "ai/Keychain.h"
#include "app/AppDelegate.h"
#include "library/PngEncoder.h"
#include "services/Pasteboard.h"
#include "services/Preferences.h"
#include "share/ShareConfig.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QCoroTask>

namespace {
// The keychain account under which the share key is kept; every test reads and writes the key
// through it.
const QString keyAccount = QString::fromLatin1(ShareConfig::keyAccount);
}

// Sharing and revoking library images, and the authentication link, against the real server
// on loopback, with the real clipboard of a private X display.
class ShareFlowsTest : public QObject
{
    Q_OBJECT

    SecretServiceDaemon m_keyring;
    ShareServer m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<AppDelegate> m_delegate;

    // Returns the accessible name of the current toast panel, or an empty string when no panel
    // exists.
    QString toastText() const
    {
        return m_services->toast.panel() ? m_services->toast.panel()->accessibleName() : QString();
    }
    Item screenshot()
    {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(QColor(250, 180, 20));
        return m_services->store.addImage(*pngData(image), ItemKind::screenshot).value();
    }
    // Finds the store's current version of an item by id; returns a default Item when it is no
    // longer stored.
    Item stored(const Item &item) const
    {
        for (const Item &each : m_services->store.items())
            if (each.id == item.id)
                return each;
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_keyring.start());
        QVERIFY(m_server.start());
    }

    void init()
    {
        Preferences::set(Preferences::Keys::shareServer, m_server.url());
        // 86400 seconds is the one day that the "expira em 24 h" toast reports.
        Preferences::set(Preferences::Keys::shareExpiry, 86400);
        // Each test creates its own server account, named after the running test function, and
        // stores its key before the services are built.
        QVERIFY(Keychain::set(m_server.addAccount(QStringLiteral("%1@example.com").arg(QTest::currentTestFunction())), keyAccount));
        // A library directory per test function keeps items stored by earlier tests out of this
        // test's store.
        m_services = std::make_unique<Services>(testServices(m_dir.filePath(QTest::currentTestFunction())));
        m_delegate = std::make_unique<AppDelegate>(*m_services);
    }

    void cleanup()
    {
        m_delegate.reset();
        m_services.reset();
    }

    void shareCopiesTheLinkAndRevokeTakesItBack()
    {
        const Item item = screenshot();
        QSignalSpy toasts(&m_services->toast, &Toast::shown);
        QCoro::waitFor(m_delegate->share(item));
        // The first toast announces the upload with the server URL; the result replaces it
        // afterwards.
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("Enviando para ") + m_server.url() + QStringLiteral("…"));

        const Item shared = stored(item);
        QVERIFY(shared.shareID && shared.shareURL && shared.shareExpires && shared.shareToken);
        QVERIFY(shared.shareURL->endsWith(QStringLiteral("/s/") + *shared.shareID));
        QCOMPARE(toastText(), QStringLiteral("Link copiado · expira em 24 h"));
        QCOMPARE(m_services->pasteboard.text(), *shared.shareURL);
        m_delegate->clipboard().poll();
        // Polling the clipboard after the share finds the program's own link and adds no history
        // item.
        QCOMPARE(m_services->store.items().size(), 1); // the program's own copy is not history
        const QString path = QUrl(*shared.shareURL).path();
        // The link's path answers 200 while shared and 404 once revoked.
        QCOMPARE(m_server.statusOf(path), 200);

        QCoro::waitFor(m_delegate->revoke(shared));
        const Item revoked = stored(item);
        QVERIFY(!revoked.shareID && !revoked.shareURL && !revoked.shareExpires && !revoked.shareToken);
        QCOMPARE(toastText(), QStringLiteral("Link revogado"));
        QCOMPARE(m_server.statusOf(path), 404);

        // A failing revoke keeps the fields and says why; a never-shared item does nothing.
        m_services->toast.hide();
        // The revoked item has no share fields left, so revoking it again shows no toast at all.
        QCoro::waitFor(m_delegate->revoke(revoked));
        QVERIFY(!m_services->toast.panel());
        QCoro::waitFor(m_delegate->revoke(shared)); // its link is gone already
        QVERIFY(toastText().startsWith(QStringLiteral("Compartilhar: ")));
    }

    void overlaysShareActionShares()
    {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QCoro::waitFor(m_delegate->finish(ShotAction::share, *pngData(image)));
        QCOMPARE(m_services->store.items().size(), 1);
        QVERIFY(m_services->store.items().first().shareURL);
        QCOMPARE(m_services->pasteboard.text(), *m_services->store.items().first().shareURL);
    }

    void failuresLeaveTheItemAlone()
    {
        const Item item = screenshot();
        // An empty key counts as no key: the share stops, asks for a key and opens the settings.
        QVERIFY(Keychain::set(QString(), keyAccount));
        QCoro::waitFor(m_delegate->share(item));
        QCOMPARE(toastText(), QStringLiteral("Crie sua conta e cole a chave de API em Ajustes → Compartilhar"));
        QVERIFY(m_delegate->windows().settingsWindow()); // the settings opened for the key
        QTRY_VERIFY(m_delegate->windows().settingsWindow()->isVisible());

        QVERIFY(Keychain::set(QStringLiteral("veru_") + QString(40, u'Q'), keyAccount)); // no such account
        QCoro::waitFor(m_delegate->share(item));
        QVERIFY(toastText().startsWith(QStringLiteral("Compartilhar: ")));
        QVERIFY(traceText().contains(QStringLiteral("share ERRO: Compartilhar: ")));

        // Pointing at port 1 makes the request fail without a server reply; that error is shown
        // without the share prefix, and the item gets no link.
        Preferences::set(Preferences::Keys::shareServer, QStringLiteral("http://127.0.0.1:1")); // server down
        QCoro::waitFor(m_delegate->share(item));
        QVERIFY(!toastText().isEmpty() && !toastText().startsWith(QStringLiteral("Compartilhar")));
        QVERIFY(!stored(item).shareURL);
    }

    void authenticationLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("storedKey"); // when accepted
        QTest::addColumn<bool>("serverKept");
        const QString good = QStringLiteral("veru_") + QString(30, u'a');
        // Only this row carries an https server, which replaces the stored one, so serverKept is
        // false for this row alone.
        QTest::newRow("key and https server") << "zivozodu://auth?key=" + good + "&server=https://links.example" << true << good << false;
        QTest::newRow("spaces around the key") << "zivozodu://auth?key=%20" + good + "%0A" << true << good << true;
        QTest::newRow("http server ignored") << "zivozodu://auth?key=" + good + "&server=http://links.example" << true << good << true;
        QTest::newRow("first key counts") << "zivozodu://auth?key=" + good + "&key=veru_outra" << true << good << true;
        // veru_ plus 15 letters makes 20 characters, which is refused, while the accepted key has
        // 35.
        QTest::newRow("20 characters") << "zivozodu://auth?key=veru_" + QString(15, u'b') << false << "" << true;
        QTest::newRow("upper-case scheme") << "ZIVOZODU://auth?key=" + good << false << "" << true;
        QTest::newRow("other host") << "zivozodu://login?key=" + good << false << "" << true;
        QTest::newRow("wrong prefix") << "zivozodu://auth?key=chave_" + QString(30, u'c') << false << "" << true;
        QTest::newRow("no key") << "zivozodu://auth?server=https://links.example" << false << "" << true;
    }
    void authenticationLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, accepted);
        QFETCH(QString, storedKey);
        QFETCH(bool, serverKept);
        const std::optional<QString> before = Keychain::get(keyAccount);
        QSignalSpy announced(&m_services->shareConfig, &ShareConfigChanges::changed);
        QSignalSpy tested(&m_delegate->shareFlows(), &ShareFlows::connectionTested);
        m_delegate->openURLs({link});
        const QString log = traceText();
        // The trace is read after every link, accepted or not, and must not contain even the key's
        // prefix.
        QVERIFY(!log.contains(QStringLiteral("veru_"))); // the key is never written down
        QVERIFY(log.contains(QStringLiteral("open url: ")));
        // A refused link shows one toast and leaves the stored key and the change announcements
        // untouched.
        if (!accepted) {
            QCOMPARE(toastText(), QStringLiteral("Link de autenticação inválido"));
            QCOMPARE(Keychain::get(keyAccount), before);
            QCOMPARE(announced.size(), 0);
            return;
        }
        QCOMPARE(Keychain::get(keyAccount), storedKey);
        QCOMPARE(announced.size(), 1);
        QCOMPARE(Preferences::string(Preferences::Keys::shareServer),
                 serverKept ? m_server.url() : QStringLiteral("https://links.example"));
        QCOMPARE(toastText(), QStringLiteral("Chave recebida, testando conexão…"));
        // The connection test runs after the first toast, and up to 30 seconds are allowed for the
        // server's answer.
        QVERIFY(tested.wait(30000));
        // The key is made up: the real server refuses it, and it stays stored all the same.
        QVERIFY(!toastText().isEmpty() && toastText() != QStringLiteral("Chave recebida, testando conexão…"));
        QCOMPARE(Keychain::get(keyAccount), storedKey);
    }

    void authenticationLinkWithARealKeyConnects()
    {
        // This key is issued by the server itself, so the connection test succeeds.
        const QString key = m_server.addAccount(QStringLiteral("painel@example.com"));
        QSignalSpy tested(&m_delegate->shareFlows(), &ShareFlows::connectionTested);
        m_delegate->openURLs({QStringLiteral("zivozodu://auth?key=") + key});
        QVERIFY(tested.wait(30000));
        QVERIFY2(toastText().startsWith(QStringLiteral("Zivozodu conectado · ")), qPrintable(toastText()));
    }
};

ZIVOZODU_TEST_MAIN(ShareFlowsTest, QApplication)
#include "tst_shareflows.moc"
