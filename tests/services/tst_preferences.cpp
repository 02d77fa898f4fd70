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
        for (const Preferences::Key &key : Preferences::allKeys())
            Preferences::remove(QString::fromLatin1(key.name));
    }

    void tableHoldsEveryKeyOnce()
    {
        QSet<QString> names;
        for (const Preferences::Key &key : Preferences::allKeys())
            names.insert(QString::fromLatin1(key.name));
        QCOMPARE(names.size(), 19);
        for (const QString provider : {"anthropic", "openai", "deepseek", "custom"}) {
            QVERIFY(names.contains(Preferences::modelKey(provider)));
            QVERIFY(names.contains(Preferences::baseKey(provider)));
        }
        for (const QString action : {"region", "full", "ocr", "describe", "record", "history"})
            QVERIFY(names.contains(Preferences::shortcutKey(action)));
        QCOMPARE(Preferences::find("share.expiry")->whenAbsent.toLongLong(), 604800);
        QCOMPARE(Preferences::find("rec.system")->whenAbsent.toBool(), true);
        QCOMPARE(Preferences::find("rec.mic")->whenAbsent.toBool(), false);
        QVERIFY(!Preferences::find("key.openai")); // secrets are not settings
    }

    void absentKeysReadAsNothing()
    {
        QVERIFY(!Preferences::contains("rec.system"));
        QCOMPARE(Preferences::boolean("rec.system"), false);
        QCOMPARE(Preferences::integer("share.expiry"), 0);
        QVERIFY(!Preferences::string("activeProvider"));
        QVERIFY(!Preferences::data("shortcut.region"));
    }

    void writtenValuesPersistInTheConfigFile()
    {
        const QByteArray json = R"({"keyCode":35,"modifiers":2304})";
        Preferences::set("activeProvider", QStringLiteral("openai"));
        Preferences::set("base.custom", QStringLiteral("http://127.0.0.1:8080/v1/"));
        Preferences::set("rec.system", false);
        Preferences::set("share.expiry", qint64(3600));
        Preferences::set("shortcut.region", json);

        QCOMPARE(Preferences::string("activeProvider").value_or(""), QStringLiteral("openai"));
        QCOMPARE(Preferences::string("base.custom").value_or(""), QStringLiteral("http://127.0.0.1:8080/v1/"));
        QVERIFY(Preferences::contains("rec.system"));
        QCOMPARE(Preferences::boolean("rec.system"), false);
        QCOMPARE(Preferences::integer("share.expiry"), 3600);
        QCOMPARE(Preferences::data("shortcut.region").value_or(""), json);

        QFile file(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Zivozodu/Zivozodu.conf");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("activeProvider=openai"));

        Preferences::remove("rec.system");
        QVERIFY(!Preferences::contains("rec.system"));
    }

    void writesAreSeenFromOtherThreads()
    {
        Preferences::set("rec.mic", true);
        bool seen = false;
        std::thread([&] { seen = Preferences::boolean("rec.mic"); }).join();
        QVERIFY(seen);
        std::thread([] { Preferences::set("model.openai", QStringLiteral("gpt-4o")); }).join();
        QCOMPARE(Preferences::string("model.openai").value_or(""), QStringLiteral("gpt-4o"));
    }
};

ZIVOZODU_TEST_MAIN(PreferencesTest, QCoreApplication)
#include "tst_preferences.moc"
