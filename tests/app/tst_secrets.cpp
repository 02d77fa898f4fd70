#include "TestMain.h"
#include "TestServices.h"
#include "TraceText.h"

#include "FakeProviderServer.h"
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
// trace log, the settings file or the library's texts.
class SecretsTest : public QObject
{
    Q_OBJECT

    SecretServiceDaemon m_keyring;
    ShareServer m_server;
    QTemporaryDir m_library;

private slots:
    void initTestCase()
    {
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
        const QByteArray libraryTexts = texts.join(u'\n').toUtf8();
        QStringList shown;
        for (const QList<QVariant> &toast : std::as_const(toasts))
            shown << toast.first().toString();
        QVERIFY(shown.join(u'\n').contains(QStringLiteral("OpenAI respondeu 401")));

        for (const QString &secret : {apiKey, shareKey, *token}) {
            QVERIFY2(!trace.contains(secret.toUtf8()), qPrintable(QStringLiteral("log: ") + secret));
            QVERIFY2(!stored.contains(secret.toUtf8()), qPrintable(QStringLiteral("settings: ") + secret));
            QVERIFY2(!libraryTexts.contains(secret.toUtf8()), qPrintable(QStringLiteral("library: ") + secret));
            QVERIFY2(!shown.join(u'\n').contains(secret), qPrintable(QStringLiteral("toast: ") + secret));
        }
    }
};

ZIVOZODU_TEST_MAIN(SecretsTest, QApplication)
#include "tst_secrets.moc"
