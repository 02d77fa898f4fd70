/*
 * Checks that, when the keyring refuses a key, both the AI provider section and the share section
 * show KeychainWriter's failure message, keep what was typed, and report nothing as stored.
 */
#include "TestMain.h"

#include "ai/Keychain.h"
#include "ai/KeychainWriter.h"
#include "ai/Provider.h"
#include "ai/ui/ProviderSection.h"
#include "services/Preferences.h"
#include "share/ShareConfig.h"
#include "share/ui/ShareSection.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

// Run with a session bus address that leads nowhere: the keyring cannot take a key, and the
// key fields must say so instead of pretending it was saved.
class KeyFieldsWithoutKeyringTest : public QObject
{
    Q_OBJECT

private slots:
    // Guards the setup: with a working keyring the failures below would not happen.
    void initTestCase() { QVERIFY(!Keychain::isAvailable()); }

    void providerKeyThatCannotBeStored()
    {
        ProviderSection section(Provider::openai);
        QSignalSpy loaded(&section, &ProviderSection::keyLoaded);
        QSignalSpy saved(&section, &ProviderSection::keySaved);
        section.show();
        // The key is typed only after the section's initial read from the keychain has finished.
        QVERIFY(loaded.wait(10000));

        section.keyField()->setFocus();
        QTest::keyClicks(section.keyField(), QStringLiteral("sk-kept"));
        QTRY_VERIFY_WITH_TIMEOUT(!section.failureLine()->isHidden(), 15000);
        QCOMPARE(section.failureLine()->text(), KeychainWriter::failureMessage());
        QCOMPARE(section.keyField()->text(), QStringLiteral("sk-kept")); // nothing typed is lost
        QVERIFY(saved.isEmpty());                                         // not reported as saved
        // No key was stored, so no provider becomes active, unlike after a successful first save.
        QCOMPARE(Preferences::string(Preferences::Keys::activeProvider), std::nullopt);
    }

    void shareKeyThatCannotBeStored()
    {
        ShareConfigChanges changes;
        ShareSection section(changes);
        QSignalSpy loaded(&section, &ShareSection::keyLoaded);
        section.show();
        QVERIFY(loaded.wait(10000));

        section.keyField()->setFocus();
        QTest::keyClicks(section.keyField(), QStringLiteral("veru_kept"));
        // The share section reports the failure through its status text, prefixed with a cross.
        QTRY_COMPARE_WITH_TIMEOUT(section.status(), QStringLiteral("✗ ") + KeychainWriter::failureMessage(), 15000);
        QCOMPARE(section.keyField()->text(), QStringLiteral("veru_kept"));
    }
};

ZIVOZODU_TEST_MAIN(KeyFieldsWithoutKeyringTest, QApplication)
#include "tst_keyfields_nokeyring.moc"
