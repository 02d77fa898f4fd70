/*
 * Checks Preferences, static accessors over keys kept in a config file. Absent keys read as their
 * defaults, stored values override them, writes reach the file, and values are visible across
 * threads. init removes every key first so that each test starts with no settings.
 */
#include "TestMain.h"

#include "services/Preferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <thread>

class PreferencesTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Values persist in the config file, so without this a value from an earlier test or run
        // would hide the defaults.
        for (const Preferences::Key &key : Preferences::allKeys())
            Preferences::remove(key);
    }

    // What the program does with no settings at all: system audio on, microphone off, links
    // for a week, no provider, default shortcuts.
    void absentKeysReadAsTheirDefaults()
    {
        using namespace Preferences;
        QVERIFY(!contains(Keys::recSystem));
        QCOMPARE(boolean(Keys::recSystem), true);
        QCOMPARE(boolean(Keys::recMic), false);
        // 604800 s is 7 × 86400, the week for links.
        QCOMPARE(integer(Keys::shareExpiry), 604800);
        // string returns an optional that is empty when nothing is stored.
        QVERIFY(!string(Keys::activeProvider));
        QVERIFY(!string(modelKey(QStringLiteral("openai"))));
        QVERIFY(!data(shortcutKey(QStringLiteral("region"))));
        // A stored value wins over the default, false included.
        set(Keys::recSystem, false);
        QCOMPARE(boolean(Keys::recSystem), false);
    }

    void writtenValuesPersistInTheConfigFile()
    {
        const QByteArray json = R"({"keyCode":35,"modifiers":2304})";
        using namespace Preferences;
        set(Keys::activeProvider, QStringLiteral("openai"));
        set(baseKey(QStringLiteral("custom")), QStringLiteral("http://127.0.0.1:8080/v1/"));
        set(Keys::recMic, true);
        set(Keys::shareExpiry, qint64(3600));
        set(Keys::shortcutRegion, json);

        QCOMPARE(string(Keys::activeProvider).value_or(""), QStringLiteral("openai"));
        // baseKey("custom") names the same key as Keys::baseCustom, since a value written through
        // one is read back through the other.
        QCOMPARE(string(Keys::baseCustom).value_or(""), QStringLiteral("http://127.0.0.1:8080/v1/"));
        QCOMPARE(integer(Keys::shareExpiry), 3600);
        QCOMPARE(data(Keys::shortcutRegion).value_or(""), json);

        // Reads the file directly under XDG_CONFIG_HOME to prove the written value is in it.
        QFile file(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Zivozodu/Zivozodu.conf");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("activeProvider=openai"));

        remove(Keys::recMic);
        QVERIFY(!contains(Keys::recMic));
    }

    void writesAreSeenFromOtherThreads()
    {
        Preferences::set(Preferences::Keys::recMic, true);
        bool seen = false;
        // join finishes the thread before seen is checked, so the read and the check never
        // overlap.
        std::thread([&] { seen = Preferences::boolean(Preferences::Keys::recMic); }).join();
        QVERIFY(seen);
        std::thread([] { Preferences::set(Preferences::Keys::modelOpenAI, QStringLiteral("gpt-4o")); }).join();
        QCOMPARE(Preferences::string(Preferences::Keys::modelOpenAI).value_or(""), QStringLiteral("gpt-4o"));
    }
};

ZIVOZODU_TEST_MAIN(PreferencesTest, QCoreApplication)
#include "tst_preferences.moc"
