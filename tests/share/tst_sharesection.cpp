/*
 * Tests the share settings section against a real keychain daemon and a real ShareServer. init
 * points the server preference at that server, clears the expiry and stores an empty key, so each
 * test starts keyless. shownSection builds and shows a section, then waits for its keyLoaded
 * signal, because the buttons and the account page depend on the key it reads after being shown.
 * Edits in the section are written to Preferences and the keychain, and ShareConfigChanges carries
 * outside changes back into an open section.
 */
#include "TestMain.h"

#include "SecretServiceDaemon.h"
#include "ShareServer.h"

#include "ai/Keychain.h"
#include "services/Preferences.h"
#include "share/ShareConfig.h"
#include "share/ui/ShareSection.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {
// The keychain account under which the share key is stored, used by every test.
const QString keyAccount = QString::fromLatin1(ShareConfig::keyAccount);
}

// The share settings section, on the real keychain and the real server.
class ShareSectionTest : public QObject
{
    Q_OBJECT

    SecretServiceDaemon m_keyring;
    ShareServer m_server;
    // Given to every section built here; keyReceivedFromTheDashboard announces through it to make
    // a shown section reload.
    ShareConfigChanges m_changes;

    // A shown section, once it has read the stored key.
    std::unique_ptr<ShareSection> shownSection()
    {
        auto section = std::make_unique<ShareSection>(m_changes);
        QSignalSpy loaded(section.get(), &ShareSection::keyLoaded);
        section->show();
        // A section that has not loaded its key within 10 s yields null, which each test checks
        // before using it.
        if (!loaded.wait(10000))
            return nullptr;
        return section;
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
        Preferences::remove(Preferences::Keys::shareExpiry);
        QVERIFY(Keychain::set(QString(), keyAccount));
    }

    void keyDecidesTheButtons()
    {
        const auto section = shownSection();
        QVERIFY(section);
        QCOMPARE(section->serverField()->text(), m_server.url());
        QCOMPARE(section->expiryPicker()->currentText(), QStringLiteral("7 dias"));
        // With no key stored, the test button is off and the account page is the sign-up page.
        // Typing a key turns the button on and switches the page to the dashboard.
        QVERIFY(!section->testButton()->isEnabled());
        QCOMPARE(section->accountPage(), QUrl(m_server.url() + QStringLiteral("/cadastro")));

        // The surrounding spaces are typed on purpose, since the key is saved trimmed. The save
        // may land later, so the keychain is polled.
        QTest::keyClicks(section->keyField(), QStringLiteral("  veru_typed  "));
        QVERIFY(section->testButton()->isEnabled());
        QCOMPARE(section->accountPage(), QUrl(m_server.url() + QStringLiteral("/painel")));
        QTRY_COMPARE_WITH_TIMEOUT(Keychain::get(keyAccount), QStringLiteral("veru_typed"), keyringWaitMs); // trimmed

        section->expiryPicker()->setFocus();
        // Home picks the first choice, one hour, which is saved at once as 3600 seconds.
        QTest::keyClick(section->expiryPicker(), Qt::Key_Home);
        QCOMPARE(section->expiryPicker()->currentText(), QStringLiteral("1 hora"));
        QCOMPARE(Preferences::integer(Preferences::Keys::shareExpiry), 3600);

        // The server field saves whatever is typed, even when it is not a usable address; the
        // account page is then absent.
        section->serverField()->clear();
        QTest::keyClicks(section->serverField(), QStringLiteral("sem esquema"));
        QCOMPARE(Preferences::string(Preferences::Keys::shareServer), QStringLiteral("sem esquema"));
        QCOMPARE(section->accountPage(), std::nullopt); // the button then does nothing
    }

    void connectionTest_data()
    {
        QTest::addColumn<bool>("realKey");
        QTest::addColumn<QString>("statusStart");
        // A key of spaces only is trimmed to nothing, so no key is sent, and the server's refusal
        // shows as a failed status.
        QTest::newRow("account key") << true << "✓ ";
        QTest::newRow("spaces only: no key sent") << false << "✗ Compartilhar: ";
    }
    void connectionTest()
    {
        QFETCH(bool, realKey);
        QFETCH(QString, statusStart);
        const auto section = shownSection();
        QVERIFY(section);
        // The account address takes the first character of the row's tag.
        const QString key = realKey ? m_server.addAccount(QStringLiteral("teste%1@example.com").arg(QTest::currentDataTag()[0]))
                                    : QStringLiteral("   ");
        QTest::keyClicks(section->keyField(), key);
        QVERIFY(section->testButton()->isEnabled());
        QSignalSpy tested(section.get(), &ShareSection::tested);
        section->testButton()->click();
        // While the request is in flight, the button shows a busy label and is disabled. The
        // tested signal marks the end, after which the label returns.
        QCOMPARE(section->testButton()->text(), QStringLiteral("Testando…"));
        QVERIFY(!section->testButton()->isEnabled());
        QVERIFY(tested.wait(20000));
        QVERIFY2(section->status().value_or(QString()).startsWith(statusStart), qPrintable(section->status().value_or(QString())));
        QCOMPARE(section->testButton()->text(), QStringLiteral("Testar conexão"));
    }

    void keyReceivedFromTheDashboard()
    {
        const auto section = shownSection();
        QVERIFY(section);
        QSignalSpy loaded(section.get(), &ShareSection::keyLoaded);
        // The server and the key are changed without the section knowing; only announce makes it
        // read them again.
        Preferences::set(Preferences::Keys::shareServer, QStringLiteral("https://links.example"));
        QVERIFY(Keychain::set(QStringLiteral("veru_do_painel"), keyAccount));
        m_changes.announce();
        // The status and the server field change as soon as announce returns, while the key
        // arrives later through another keyLoaded.
        QCOMPARE(section->status(), QStringLiteral("✓ chave recebida do painel"));
        QCOMPARE(section->serverField()->text(), QStringLiteral("https://links.example"));
        QVERIFY(loaded.wait(10000));
        QCOMPARE(section->keyField()->text(), QStringLiteral("veru_do_painel"));
    }
};

ZIVOZODU_TEST_MAIN(ShareSectionTest, QApplication)
#include "tst_sharesection.moc"
