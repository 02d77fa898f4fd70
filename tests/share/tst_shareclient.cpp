/*
 * Tests the share client against two kinds of server: a FakeProviderServer that records each raw
 * request and replies with canned bytes, and a real ShareServer started once per run beside a
 * SecretServiceDaemon that holds the account key. useServer writes the server address to
 * Preferences and the key to the Keychain, which is where ShareConfig and ShareClient read them,
 * so each network test calls it before its request. init clears the stored server and expiry so
 * each test starts from the defaults. Coroutine results are taken with await, each Outcome is
 * checked by which alternative it holds, and messageOf turns an error into readable failure text.
 */
#include "TestMain.h"
#include "Await.h"

#include "FakeProviderServer.h"
#include "SecretServiceDaemon.h"
#include "ShareServer.h"

#include "ai/Keychain.h"
#include "library/PngEncoder.h"
#include "services/Preferences.h"
#include "share/ShareClient.h"
#include "share/ShareConfig.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

// Lets QTest data columns hold std::optional<double>, which remainingLifetime_data uses so that an
// empty value can stand for "no date".
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Gives a 64×40 solid-colour image encoded as PNG bytes; the dereference assumes pngData succeeds
// on such an image.
QByteArray samplePng()
{
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    return *pngData(image);
}

// Turns a possibly null error into text for failure output. A null error means the Outcome held a
// success, and it yields a fixed placeholder, so a comparison against an expected message fails
// instead of crashing.
QString messageOf(const AIError *error) { return error ? error->message : QStringLiteral("(sem erro)"); }

} // namespace

// The client of the link-sharing server: its settings, the upload's body byte for byte, the
// answers it decodes, and the three requests against the real server on loopback.
class ShareClientTest : public QObject
{
    Q_OBJECT

    SecretServiceDaemon m_keyring;
    // Started once in initTestCase and shared by every test; realServerRoundTrip adds an account
    // to it.
    ShareServer m_server;

    // Points the client at a server by storing the address in Preferences and the key in the
    // Keychain under ShareConfig's account. QVERIFY only returns from this helper, so a failed
    // keychain write is reported but the calling test goes on.
    void useServer(const QString &url, const QString &key)
    {
        Preferences::set(Preferences::Keys::shareServer, url);
        QVERIFY(Keychain::set(key, QString::fromLatin1(ShareConfig::keyAccount)));
    }

private slots:
    void initTestCase()
    {
        // Both daemons must be up before any test touches the keychain or the server; a failure
        // here stops the whole case.
        QVERIFY(m_keyring.start());
        QVERIFY(m_server.start());
    }

    void init()
    {
        // With both preferences removed, ShareConfig falls back to its defaults: the default
        // server and a 7-day expiry.
        Preferences::remove(Preferences::Keys::shareServer);
        Preferences::remove(Preferences::Keys::shareExpiry);
    }

    void settings_data()
    {
        QTest::addColumn<QVariant>("storedServer");
        QTest::addColumn<QString>("server");
        QTest::newRow("nothing stored") << QVariant() << ShareConfig::defaultServer();
        QTest::newRow("empty") << QVariant(QString()) << ShareConfig::defaultServer();
        QTest::newRow("slashes and spaces") << QVariant(QStringLiteral(" https://links.example/ / ")) << "https://links.example";
    }
    void settings()
    {
        QFETCH(QVariant, storedServer);
        QFETCH(QString, server);
        // Set only when the row has a value, so the "nothing stored" row reads the preference
        // exactly as init left it.
        if (storedServer.isValid())
            Preferences::set(Preferences::Keys::shareServer, storedServer);
        QCOMPARE(ShareConfig::server(), server);
        QVERIFY(ShareConfig::defaultServer().startsWith(QStringLiteral("https://")));

        QCOMPARE(ShareConfig::expiry(), ShareExpiry::d7);
        // 120 is not one of the known expiry choices, so the 7-day default is kept, while 0 is
        // accepted and reads as never.
        Preferences::set(Preferences::Keys::shareExpiry, 120);
        QCOMPARE(ShareConfig::expiry(), ShareExpiry::d7);
        Preferences::set(Preferences::Keys::shareExpiry, 0);
        QCOMPARE(ShareConfig::expiry(), ShareExpiry::never);
    }

    void remainingLifetime_data()
    {
        QTest::addColumn<std::optional<double>>("ahead");
        QTest::addColumn<QString>("text");
        // The rows pin the boundaries. Zero or less reads as expired, and 30 s still shows 1 min.
        // Below 3600 s the text is in minutes, so 3599 s shows 59 min. From 3600 s it is in hours,
        // and 5400 s shows 2 h. Whole days appear at 172800 s, and 6.5 days shows 7 days.
        QTest::newRow("no date") << std::optional<double>() << "sem expirar";
        QTest::newRow("past") << std::optional<double>(-5) << "expirado";
        QTest::newRow("now") << std::optional<double>(0) << "expirado";
        QTest::newRow("30 s") << std::optional<double>(30) << "expira em 1 min";
        QTest::newRow("3599 s") << std::optional<double>(3599) << "expira em 59 min";
        QTest::newRow("3600 s") << std::optional<double>(3600) << "expira em 1 h";
        QTest::newRow("5400 s") << std::optional<double>(5400) << "expira em 2 h";
        QTest::newRow("172800 s") << std::optional<double>(172800) << "expira em 2 dias";
        QTest::newRow("6.5 days") << std::optional<double>(6.5 * 86400) << "expira em 7 dias";
    }
    void remainingLifetime()
    {
        QFETCH(std::optional<double>, ahead);
        QFETCH(QString, text);
        // A fixed now keeps the expected text independent of the clock. Each row's offset is added
        // to it, and a row without a value passes no date at all.
        const Timestamp now = 800'000'000;
        QCOMPARE(expiryText(ahead ? std::optional<Timestamp>(now + *ahead) : std::nullopt, now), text);
    }

    void uploadAnswers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error"); // empty: decodes
        // Extra fields such as "x" are ignored, and expires_at may be a number, null or absent.
        // Only the number sets expiresAt, which the test checks by looking for that number in the
        // JSON.
        QTest::newRow("full") << QByteArray("{\"id\":\"a\",\"url\":\"u\",\"expires_at\":1700000000,\"delete_token\":\"t\",\"x\":1}") << "";
        QTest::newRow("null expiry") << QByteArray("{\"id\":\"a\",\"url\":\"u\",\"expires_at\":null,\"delete_token\":\"t\"}") << "";
        QTest::newRow("no expiry") << QByteArray("{\"id\":\"a\",\"url\":\"u\",\"delete_token\":\"t\"}") << "";
        // Error rows are matched by containment, so the not-JSON row checks only the client's
        // prefix and not the parser's own wording after it.
        QTest::newRow("missing id") << QByteArray("{\"url\":\"u\",\"delete_token\":\"t\"}") << "campo \"id\" ausente";
        QTest::newRow("number token") << QByteArray("{\"id\":\"a\",\"url\":\"u\",\"delete_token\":5}") << "\"delete_token\" não é texto";
        QTest::newRow("not JSON") << QByteArray("<html>") << "Resposta inválida do servidor de links: ";
    }
    void uploadAnswers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        // Decoding needs no network, so these rows test the answer parser on its own.
        const Outcome<ShareResult> decoded = ShareResult::decode(json);
        if (error.isEmpty()) {
            QVERIFY2(std::holds_alternative<ShareResult>(decoded), qPrintable(messageOf(std::get_if<AIError>(&decoded))));
            const ShareResult &result = std::get<ShareResult>(decoded);
            QCOMPARE(result.deleteToken, QStringLiteral("t"));
            // Only the "full" row carries 1700000000, so only that row must yield an expiry date.
            QCOMPARE(result.expiresAt.has_value(), json.contains("1700000000"));
        } else {
            QVERIFY2(messageOf(std::get_if<AIError>(&decoded)).contains(error), qPrintable(messageOf(std::get_if<AIError>(&decoded))));
        }
    }

    // The body and headers as the server reads them, byte for byte.
    void uploadRequestIsExact()
    {
        // Each test gets a fresh fake, so requests holds only this test's traffic.
        FakeProviderServer fake;
        fake.answer(200, "{\"id\":\"k\",\"url\":\"https://x/s/k\",\"delete_token\":\"d\"}");
        // The trailing slash in the address must not double the slash before /api/upload, as the
        // path comparison below shows.
        useServer(fake.url() + QStringLiteral("/"), QStringLiteral(" "));
        // Overwrites the space-only key with an empty one, so the upload goes out with no key.
        QVERIFY(Keychain::set(QString(), QString::fromLatin1(ShareConfig::keyAccount)));
        const QByteArray png = samplePng();
        // ShareExpiry::never is sent as the form value 0, as the body comparison below checks.
        const Outcome<ShareResult> result = await(ShareClient::upload(png, ShareExpiry::never));
        QVERIFY2(std::holds_alternative<ShareResult>(result), qPrintable(messageOf(std::get_if<AIError>(&result))));
        QCOMPARE(fake.requests.size(), 1);
        const FakeProviderServer::Request &request = fake.requests.first();
        QCOMPARE(request.path, QByteArray("/api/upload"));
        QVERIFY(request.headers.contains("x-veru-key"));
        QCOMPARE(request.headers.value("x-veru-key"), QByteArray()); // always sent, empty without a key
        const QByteArray type = request.headers.value("content-type");
        QVERIFY(type.startsWith("multipart/form-data; boundary=Zivozodu-"));
        // The boundary is everything after the '='. Its 45 characters are the 9-character prefix
        // checked above plus 36 characters, none of them lower case.
        const QByteArray boundary = type.mid(type.indexOf('=') + 1);
        QCOMPARE(boundary.size(), 9 + 36);
        QCOMPARE(boundary.mid(9), boundary.mid(9).toUpper());
        // The body must match exactly. The expires field comes first, then the file part named
        // screenshot.png with the raw PNG bytes. Each part opens with "--" and the boundary, and
        // the closing boundary is followed by "--" and CRLF.
        QCOMPARE(request.body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"expires\"\r\n\r\n0\r\n--" + boundary
                                   + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"screenshot.png\"\r\n"
                                     "Content-Type: image/png\r\n\r\n"
                                   + png + "\r\n--" + boundary + "--\r\n");
    }

    void failuresReadAsTheUserSeesThem_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("message");
        // Each row pins what the user reads. A string "error" field in JSON is shown after the
        // "Compartilhar: " prefix. An HTML page, or an error that is an object rather than a
        // string, falls back to the HTTP status.
        QTest::newRow("401 with a JSON error") << 401 << QByteArray("{\"error\":\"Chave inválida\"}") << QByteArray("application/json")
                                               << "Compartilhar: Chave inválida";
        QTest::newRow("413 page from a proxy") << 413 << QByteArray("<html>too large</html>") << QByteArray("text/html")
                                               << "Compartilhar: HTTP 413";
        QTest::newRow("nested error object") << 500 << QByteArray("{\"error\":{\"message\":\"x\"}}") << QByteArray("application/json")
                                             << "Compartilhar: HTTP 500";
    }
    void failuresReadAsTheUserSeesThem()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(QString, message);
        FakeProviderServer fake;
        fake.answer(status, body, type);
        // Any key will do here, since the fake never checks it.
        useServer(fake.url(), QStringLiteral("veru_qualquer"));
        const Outcome<ShareResult> result = await(ShareClient::upload(samplePng(), ShareExpiry::h1));
        QCOMPARE(messageOf(std::get_if<AIError>(&result)), message);
    }

    void unusableServersFailWithoutACrash()
    {
        // An address without a scheme is rejected before any connection is tried, with the
        // client's own prefixed message.
        useServer(QStringLiteral("servidor sem esquema"), QStringLiteral("veru_x"));
        const Outcome<QString> invalid = await(ShareClient::ping());
        QVERIFY(messageOf(std::get_if<AIError>(&invalid)).startsWith(QStringLiteral("Compartilhar: endereço do servidor inválido")));

        useServer(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("veru_x")); // nobody listens there
        const Outcome<QString> down = await(ShareClient::ping());
        // A refused connection still yields an error, even though no HTTP answer ever arrives.
        QVERIFY(std::holds_alternative<AIError>(down));
        QVERIFY2(!messageOf(std::get_if<AIError>(&down)).startsWith(QStringLiteral("Compartilhar:")),
                 qPrintable(messageOf(std::get_if<AIError>(&down)))); // the network's own words
    }

    // Upload, ping and revoke against the real server; the link serves the PNG until revoked.
    void realServerRoundTrip()
    {
        // The server issues a fresh key for the new account; the prefix check guards against an
        // error text being returned in its place.
        const QString key = m_server.addAccount(QStringLiteral("ana@example.com"));
        QVERIFY2(key.startsWith(QStringLiteral("veru_")), qPrintable(key));
        useServer(m_server.url(), key);

        // With a valid key, ping must succeed with a non-empty text.
        const Outcome<QString> ping = await(ShareClient::ping());
        QVERIFY2(std::holds_alternative<QString>(ping), qPrintable(messageOf(std::get_if<AIError>(&ping))));
        QVERIFY(!std::get<QString>(ping).isEmpty());

        const Outcome<ShareResult> uploaded = await(ShareClient::upload(samplePng(), ShareExpiry::d1));
        QVERIFY2(std::holds_alternative<ShareResult>(uploaded), qPrintable(messageOf(std::get_if<AIError>(&uploaded))));
        const ShareResult result = std::get<ShareResult>(uploaded);
        // The link must end in /s/ followed by the item's id.
        QVERIFY(result.url.endsWith(QStringLiteral("/s/") + result.id));
        QVERIFY(result.expiresAt);
        // An expiry one day ahead, as ShareExpiry::d1 asks, is shown as 24 h rather than as a day
        // count.
        QCOMPARE(expiryText(result.expiryTimestamp()), QStringLiteral("expira em 24 h"));
        const QString path = QUrl(result.url).path();
        // statusOf fetches the link's path from the server, and 200 means the image is still
        // served there.
        QCOMPARE(m_server.statusOf(path), 200);

        // A wrong delete token must fail with the client's prefixed message; the correct token
        // then removes the link, so its path answers 404.
        const Outcome<bool> wrong = await(ShareClient::revoke(result.id, QStringLiteral("errado")));
        QVERIFY(messageOf(std::get_if<AIError>(&wrong)).startsWith(QStringLiteral("Compartilhar: ")));
        const Outcome<bool> revoked = await(ShareClient::revoke(result.id, result.deleteToken));
        QVERIFY2(std::holds_alternative<bool>(revoked), qPrintable(messageOf(std::get_if<AIError>(&revoked))));
        QCOMPARE(m_server.statusOf(path), 404);

        // A key of the right shape that no account holds; the server refuses it, and ping reports
        // a prefixed error.
        QVERIFY(Keychain::set(QStringLiteral("veru_") + QString(40, u'Z'), QString::fromLatin1(ShareConfig::keyAccount)));
        const Outcome<QString> refused = await(ShareClient::ping());
        QVERIFY(messageOf(std::get_if<AIError>(&refused)).startsWith(QStringLiteral("Compartilhar: ")));
    }
};

// A QCoreApplication is enough here, since the client needs an event loop but no widgets.
ZIVOZODU_TEST_MAIN(ShareClientTest, QCoreApplication)
#include "tst_shareclient.moc"
