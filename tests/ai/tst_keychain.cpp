// libsecret first: glib names a struct member `signals`, which Qt defines as a macro.
#include <libsecret/secret.h>

#include "TestMain.h"

#include "SecretServiceDaemon.h"

#include "ai/Keychain.h"
#include "ai/Provider.h"
#include "services/Preferences.h"

#include <QCoreApplication>
#include <QSet>
#include <QElapsedTimer>

// Keys and provider rules against a real Secret Service started for the test.
class TestKeychain : public QObject
{
    Q_OBJECT

    SecretServiceDaemon m_daemon;

    // How many items the service holds for `account` under the program's service name.
    static int itemCount(const QString &account)
    {
        GHashTable *attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
        g_hash_table_insert(attributes, g_strdup("service"), g_strdup(Keychain::service));
        g_hash_table_insert(attributes, g_strdup("account"), g_strdup(account.toUtf8().constData()));
        GError *error = nullptr;
        GList *items = secret_service_search_sync(nullptr, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
        g_hash_table_unref(attributes);
        if (error) {
            g_error_free(error);
            return -1;
        }
        const int count = int(g_list_length(items));
        g_list_free_full(items, g_object_unref);
        return count;
    }

    static void clearProviderSettings()
    {
        Preferences::remove(Preferences::Keys::activeProvider);
        for (Provider provider : Provider::all()) {
            Preferences::remove(Preferences::modelKey(provider.rawValue()));
            Preferences::remove(Preferences::baseKey(provider.rawValue()));
            QVERIFY(Keychain::set(QString(), provider.keyAccount()));
        }
    }

private slots:
    void initTestCase() { QVERIFY2(m_daemon.start(), "gnome-keyring-daemon did not come up on the session bus"); }
    void init() { clearProviderSettings(); }

    void setReplacesAndEmptyDeletes()
    {
        QVERIFY(Keychain::isAvailable());
        QCOMPARE(Keychain::get(QStringLiteral("share.key")), std::nullopt);
        QVERIFY(Keychain::set(QStringLiteral("primeira"), QStringLiteral("share.key")));
        QVERIFY(Keychain::set(QStringLiteral("segunda ✓"), QStringLiteral("share.key")));
        QCOMPARE(Keychain::get(QStringLiteral("share.key")), QStringLiteral("segunda ✓"));
        QCOMPARE(itemCount(QStringLiteral("share.key")), 1);
        // Accounts are separate items.
        QCOMPARE(Keychain::get(QStringLiteral("key.openai")), std::nullopt);
        QVERIFY(Keychain::set(QString(), QStringLiteral("share.key")));
        QCOMPARE(Keychain::get(QStringLiteral("share.key")), std::nullopt);
        QCOMPARE(itemCount(QStringLiteral("share.key")), 0);
    }

    // Every provider survives the round trip through its stored name; other names are none.
    void providersAreFoundByTheirStoredNames()
    {
        QSet<QString> names;
        for (const Provider &provider : Provider::all()) {
            QCOMPARE(Provider::fromRawValue(provider.rawValue()), provider);
            QVERIFY(!provider.shortName().isEmpty());
            names.insert(provider.displayName());
        }
        QCOMPARE(names.size(), int(Provider::all().size()));
        QCOMPARE(Provider::fromRawValue(QStringLiteral("OpenAI")), std::nullopt);
        QCOMPARE(Provider::fromRawValue(QString()), std::nullopt);
    }

    void activeProvider_data()
    {
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("customModel");
        QTest::addColumn<QString>("expected"); // raw value, "" for none

        QTest::newRow("openai without key") << "openai" << "" << "" << "" << "";
        QTest::newRow("openai with key") << "openai" << "key.openai" << "sk-1" << "" << "openai";
        QTest::newRow("key of another provider") << "openai" << "key.deepseek" << "sk-1" << "" << "";
        QTest::newRow("key of spaces counts") << "deepseek" << "key.deepseek" << "  " << "" << "deepseek";
        QTest::newRow("custom with model, no key") << "custom" << "" << "" << "llava" << "custom";
        QTest::newRow("custom without model") << "custom" << "key.custom" << "k" << "" << "";
        QTest::newRow("unknown name") << "gemini" << "" << "" << "" << "";
        QTest::newRow("none chosen") << "" << "key.openai" << "sk-1" << "" << "";
    }
    void activeProvider()
    {
        QFETCH(QString, active);
        QFETCH(QString, account);
        QFETCH(QString, key);
        QFETCH(QString, customModel);
        QFETCH(QString, expected);
        Preferences::set(Preferences::Keys::activeProvider, active);
        if (!account.isEmpty())
            QVERIFY(Keychain::set(key, account));
        if (!customModel.isEmpty())
            Preferences::set(Preferences::Keys::modelCustom, customModel);
        const std::optional<Provider> provider = Provider::active();
        QCOMPARE(provider ? provider->rawValue() : QString(), expected);
    }

    void storedValuesAndTheirTrimming()
    {
        const Provider openai(Provider::openai);
        QVERIFY(Keychain::set(QStringLiteral(" sk-with-spaces \n"), openai.keyAccount()));
        QCOMPARE(openai.apiKey(), QStringLiteral(" sk-with-spaces \n"));
        Preferences::set(Preferences::Keys::modelOpenAI, QStringLiteral(" gpt-4o "));
        QCOMPARE(openai.model(), QStringLiteral(" gpt-4o "));
        Preferences::set(Preferences::Keys::modelOpenAI, QString());
        QCOMPARE(openai.model(), QStringLiteral("gpt-4o-mini"));
        Preferences::set(Preferences::Keys::baseOpenAI, QStringLiteral("  http://127.0.0.1:8080/v1/ "));
        QCOMPARE(openai.baseURL(), QStringLiteral("http://127.0.0.1:8080/v1"));
        Preferences::set(Preferences::Keys::baseOpenAI, QStringLiteral("/ / /"));
        QCOMPARE(openai.baseURL(), QString());
    }

    void unansweringServiceCountsAsAbsent()
    {
        QVERIFY(Keychain::set(QStringLiteral("guardada"), QStringLiteral("share.key")));
        m_daemon.pause();
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(Keychain::get(QStringLiteral("share.key")), std::nullopt);
        QVERIFY(!Keychain::isAvailable());
        QVERIFY(!Keychain::set(QStringLiteral("outra"), QStringLiteral("share.key")));
        // Three calls, each given up after the answer timeout instead of D-Bus's 25 s.
        QVERIFY2(waited.elapsed() < 3 * (Keychain::answerTimeoutMs + 1000), qPrintable(QString::number(waited.elapsed())));
        m_daemon.resume();
        QTRY_VERIFY(Keychain::isAvailable());
        QCOMPARE(Keychain::get(QStringLiteral("share.key")).has_value(), true);
        QVERIFY(Keychain::set(QString(), QStringLiteral("share.key")));
    }

    void cleanupTestCase() { clearProviderSettings(); }
};

ZIVOZODU_TEST_MAIN(TestKeychain, QCoreApplication)
#include "tst_keychain.moc"
