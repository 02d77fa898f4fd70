#include "TestMain.h"

#include "ai/Keychain.h"
#include "ai/Provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>

// Run with a session bus address that leads nowhere: no Secret Service exists at all.
class TestKeychainAbsent : public QObject
{
    Q_OBJECT

private slots:
    void keysCannotBeKeptAndNothingFallsBackToAFile()
    {
        QVERIFY(!Keychain::isAvailable());
        QVERIFY(!Keychain::set(QStringLiteral("sk-secret-value"), QStringLiteral("key.openai")));
        QCOMPARE(Keychain::get(QStringLiteral("key.openai")), std::nullopt);
        QCOMPARE(Provider(Provider::openai).apiKey(), QString());
        QVERIFY(!Provider(Provider::openai).isConfigured());

        // The secret was written nowhere under the (temporary) home.
        QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("sk-secret-value"), qPrintable(file.fileName()));
        }
    }
};

ZIVOZODU_TEST_MAIN(TestKeychainAbsent, QCoreApplication)
#include "tst_keychain_absent.moc"
