#include "TestMain.h"
#include "TestServices.h"
#include "TraceText.h"

#include "FakeProviderServer.h"
#include "JournalCapture.h"
#include "SecretServiceDaemon.h"
#include "ShareServer.h"

#include "ai/Keychain.h"
#include "ai/Provider.h"
#include "ai/ui/ProviderSection.h"
#include "app/AppDelegate.h"
#include "library/PngEncoder.h"
#include "services/Preferences.h"
#include "services/Trace.h"
#include "settings/ui/SettingsView.h"
#include "share/ShareConfig.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QCoroTask>

// The program's secrets (an API key typed in the settings, a share key from the
// authentication link, the delete token of a shared link) go through every flow that uses
// them, failures included, on a private X display; then none of them may be found in the
// trace log, its copy in the system journal, the settings file, the library's texts (the
// clipboard history among them), the toasts or any process's command line.
class SecretsTest : public QObject
{
    Q_OBJECT

    JournalCapture m_journal; // first, so it hears every line the flows log
    SecretServiceDaemon m_keyring;
    ShareServer m_server;
    QTemporaryDir m_library;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_journal.ready(), "the journal's socket can be neither read nor listened on");
        QVERIFY(m_keyring.start());
        QVERIFY(m_server.start());
    }

    void secretsStayInTheKeyring()
    {
        const QString apiKey = QStringLiteral("sk-segredo-da-api-0123456789");
        const QString shareKey = m_server.addAccount(QStringLiteral("segredos@example.com"));
        FakeProviderServer provider;
        Preferences::set(Preferences::Keys::shareServer, m_server.url());
        Preferences::set(Preferences::baseKey(QStringLiteral("openai")), provider.url());

        Services services(testServices(m_library.path()));
        AppDelegate delegate(services);
        QSignalSpy toasts(&services.toast, &Toast::shown);

        // The API key typed into its field; its provider becomes the active one.
        delegate.showSettings();
        SettingsView *view = delegate.windows().settingsView();
        QVERIFY(view);
        ProviderSection *openai = view->providerSections().at(1);
        QCOMPARE(openai->provider(), Provider::openai);
        QSignalSpy saved(openai, &ProviderSection::keySaved);
        openai->keyField()->setFocus();
        QTest::keyClicks(openai->keyField(), apiKey);
        QTRY_COMPARE_WITH_TIMEOUT(Keychain::get(QStringLiteral("key.openai")), apiKey, keyringWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!saved.isEmpty(), keyringWaitMs);

        // The share key from the authentication link.
        delegate.openURLs({QStringLiteral("zivozodu://auth?key=") + shareKey});
        QCOMPARE(Keychain::get(QString::fromLatin1(ShareConfig::keyAccount)), shareKey);

        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        const Item item = services.store.addImage(*pngData(image), ItemKind::screenshot).value();

        // A description, and a provider that echoes the key in its refusal, as some do.
        provider.answer(200, "{\"choices\":[{\"message\":{\"content\":\"Um quadrado roxo.\"}}]}");
        QCoro::waitFor(delegate.runDescribe(item));
        QVERIFY(provider.requests.last().headers.value("authorization").contains(apiKey.toUtf8()));
        provider.answer(401, "{\"error\":{\"message\":\"Incorrect API key provided: " + apiKey.toUtf8() + "\"}}");
        QCoro::waitFor(delegate.runDescribe(item));

        // A shared link and its delete token; then the link revoked.
        QCoro::waitFor(delegate.share(item));
        std::optional<QString> token;
        for (const Item &each : services.store.items())
            if (each.id == item.id)
                token = each.shareToken;
        QVERIFY(token && !token->isEmpty());
        QCoro::waitFor(delegate.revoke(services.store.items().last()));

        // Where the secrets must not be.
        Trace::flush();
        QFile log(Trace::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray trace = log.readAll();
        QVERIFY(trace.contains("open url: zivozodu://auth")); // the log the flows wrote
        QByteArray journal;
        QTRY_VERIFY_WITH_TIMEOUT((journal = m_journal.entries()).contains("open url: zivozodu://auth"), 30'000);
        QByteArray commandLines;
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (pid.front().isDigit() && cmdline.open(QIODevice::ReadOnly))
                commandLines += cmdline.readAll() + '\n';
        }
        QVERIFY(commandLines.contains("zivozodu-share")); // the server started by this test
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zivozodu"),
                           QStringLiteral("Zivozodu")); // the file the preferences write
        settings.sync();
        QFile settingsFile(settings.fileName());
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        const QByteArray stored = settingsFile.readAll();
        QVERIFY(stored.contains("share.server"));
        QStringList texts;
        for (const Item &each : services.store.items())
            texts << each.text.value_or(QString());
        texts << QGuiApplication::clipboard()->text(); // the link the share copied, and only it
        const QByteArray libraryTexts = texts.join(u'\n').toUtf8();
        QVERIFY(libraryTexts.contains("/s/"));
        QStringList shown;
        for (const QList<QVariant> &toast : std::as_const(toasts))
            shown << toast.first().toString();
        QVERIFY(shown.join(u'\n').contains(QStringLiteral("OpenAI respondeu 401")));

        for (const QString &secret : {apiKey, shareKey, *token}) {
            QVERIFY2(!trace.contains(secret.toUtf8()), qPrintable(QStringLiteral("log: ") + secret));
            QVERIFY2(!journal.contains(secret.toUtf8()), qPrintable(QStringLiteral("journal: ") + secret));
            QVERIFY2(!commandLines.contains(secret.toUtf8()), qPrintable(QStringLiteral("command line: ") + secret));
            QVERIFY2(!stored.contains(secret.toUtf8()), qPrintable(QStringLiteral("settings: ") + secret));
            QVERIFY2(!libraryTexts.contains(secret.toUtf8()), qPrintable(QStringLiteral("library: ") + secret));
            QVERIFY2(!shown.join(u'\n').contains(secret), qPrintable(QStringLiteral("toast: ") + secret));
        }
    }
};

ZIVOZODU_TEST_MAIN(SecretsTest, QApplication)
#include "tst_secrets.moc"
