#include "TestMain.h"
#include "Await.h"

#include "FakeProviderServer.h"
#include "SecretServiceDaemon.h"

#include "ai/AIClient.h"
#include "ai/Keychain.h"
#include "services/Preferences.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QCoroTask>

Q_DECLARE_METATYPE(Outcome<QString>)

namespace {

QString describeOutcome(const Outcome<QString> &outcome)
{
    if (const auto *error = std::get_if<AIError>(&outcome))
        return QStringLiteral("error: ") + error->message;
    return QStringLiteral("text: ") + std::get<QString>(outcome);
}

QJsonObject json(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

// The AI client against a provider server on 127.0.0.1; keys in a Secret Service of the test.
class TestAIClient : public QObject
{
    Q_OBJECT

    SecretServiceDaemon m_daemon;
    QTemporaryDir m_dir;
    QString m_image;

    void configure(Provider provider, const QString &base, const QString &key, const QString &model)
    {
        Preferences::set(Preferences::baseKey(provider.rawValue()), base);
        Preferences::set(Preferences::modelKey(provider.rawValue()), model);
        QVERIFY(Keychain::set(key, provider.keyAccount()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_daemon.start());
        QImage image(3000, 1000, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        m_image = m_dir.filePath(QStringLiteral("shot.png"));
        QVERIFY(image.save(m_image));
    }

    void scaledPNGLimitsTheLongerSide()
    {
        QImage scaled = QImage::fromData(*AIClient::scaledPNG(m_image, AIClient::imageLimit), "PNG");
        QCOMPARE(scaled.size(), QSize(1568, 522));
        QImage small(300, 200, QImage::Format_RGB32);
        small.fill(Qt::red);
        const QString smallPath = m_dir.filePath(QStringLiteral("small.png"));
        small.save(smallPath);
        QCOMPARE(QImage::fromData(*AIClient::scaledPNG(smallPath, 1568), "PNG").size(), QSize(300, 200));
        QCOMPARE(AIClient::scaledPNG(m_dir.filePath(QStringLiteral("missing.png")), 1568), std::nullopt);
    }

    void anthropicDescribeRequest()
    {
        FakeProviderServer server;
        const Provider provider(Provider::anthropic);
        configure(provider, server.url() + QStringLiteral("/ "), QStringLiteral("sk-ant-1"), QStringLiteral("claude-x"));
        server.answer(200, R"({"content":[{"type":"text","text":"  Uma tela azul. "}]})");

        QCOMPARE(describeOutcome(await(AIClient::describe(m_image, provider))), QStringLiteral("text: Uma tela azul."));
        QCOMPARE(server.requests.size(), 1);
        const FakeProviderServer::Request &request = server.requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/v1/messages"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(request.headers.value("x-api-key"), QByteArray("sk-ant-1"));
        QCOMPARE(request.headers.value("anthropic-version"), QByteArray("2023-06-01"));
        QVERIFY(!request.headers.contains("authorization"));

        const QJsonObject body = json(request.body);
        const QJsonObject message = body["messages"].toArray().at(0).toObject();
        const QJsonArray content = message["content"].toArray();
        const QByteArray png = QByteArray::fromBase64(content[0]["source"]["data"].toString().toLatin1());
        QCOMPARE(QImage::fromData(png, "PNG").size(), QSize(1568, 522));
        const QJsonObject expected{
            {"model", "claude-x"},
            {"max_tokens", 1500},
            {"messages", QJsonArray{QJsonObject{
                             {"role", "user"},
                             {"content", QJsonArray{QJsonObject{{"type", "image"},
                                                                {"source", QJsonObject{{"type", "base64"},
                                                                                       {"media_type", "image/png"},
                                                                                       {"data", content[0]["source"]["data"]}}}},
                                                    QJsonObject{{"type", "text"}, {"text", AIClient::describePrompt()}}}}}}}};
        QCOMPARE(body, expected);
        QVERIFY(AIClient::describePrompt().endsWith(QStringLiteral("chamada \"Texto na imagem\".")));
    }

    void chatCompletionsDescribeRequest()
    {
        FakeProviderServer server;
        const Provider provider(Provider::openai);
        configure(provider, server.url() + QStringLiteral("/v1/"), QStringLiteral("sk-open"), QString());
        server.answer(200, R"({"choices":[{"message":{"content":"Descrição"}}]})");

        QCOMPARE(describeOutcome(await(AIClient::describe(m_image, provider))), QStringLiteral("text: Descrição"));
        const FakeProviderServer::Request &request = server.requests.first();
        QCOMPARE(request.path, QByteArray("/v1/chat/completions"));
        QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer sk-open"));
        QVERIFY(!request.headers.contains("x-api-key"));
        const QJsonObject body = json(request.body);
        QCOMPARE(body["model"].toString(), QStringLiteral("gpt-4o-mini"));
        QCOMPARE(body["max_tokens"].toInt(), 1500);
        const QJsonArray content = body["messages"][0]["content"].toArray();
        QCOMPARE(content.size(), 2);
        QCOMPARE(content[0].toObject(), (QJsonObject{{"type", "text"}, {"text", AIClient::describePrompt()}}));
        QCOMPARE(content[1]["type"].toString(), QStringLiteral("image_url"));
        QVERIFY(content[1]["image_url"]["url"].toString().startsWith(QStringLiteral("data:image/png;base64,iVBOR")));
    }

    void translateRequests_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("anthropic") << int(Provider::anthropic) << "k1" << QByteArray("/v1/messages")
                                   << QByteArray(R"({"content":[{"type":"text","text":"Hello"}]})");
        QTest::newRow("custom without key") << int(Provider::custom) << "" << QByteArray("/v1/chat/completions")
                                            << QByteArray(R"({"choices":[{"message":{"content":"Hello"}}]})");
        QTest::newRow("custom with key") << int(Provider::custom) << "local" << QByteArray("/v1/chat/completions")
                                         << QByteArray(R"({"choices":[{"message":{"content":"Hello"}}]})");
    }
    void translateRequests()
    {
        QFETCH(int, provider);
        QFETCH(QString, key);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, answer);
        FakeProviderServer server;
        const Provider chosen{Provider::Case(provider)};
        const QString base = chosen.usesMessagesAPI() ? server.url() : server.url() + QStringLiteral("/v1");
        configure(chosen, base, key, QStringLiteral("m1"));
        server.answer(200, answer);

        const QString text = QStringLiteral("Olá\nmundo");
        QCOMPARE(describeOutcome(await(AIClient::translate(text, QStringLiteral("Inglês"), chosen))),
                 QStringLiteral("text: Hello"));
        const FakeProviderServer::Request &request = server.requests.first();
        QCOMPARE(request.path, path);
        const QJsonObject expected{
            {"model", "m1"},
            {"max_tokens", 4000},
            {"messages", QJsonArray{QJsonObject{
                             {"role", "user"},
                             {"content", QStringLiteral("Traduza o texto a seguir para Inglês. Responda apenas com a "
                                                        "tradução, sem comentários.\n\nOlá\nmundo")}}}}};
        QCOMPARE(json(request.body), expected);
        if (chosen.usesMessagesAPI())
            QCOMPARE(request.headers.value("x-api-key"), key.toUtf8());
        else if (key.isEmpty())
            QVERIFY(!request.headers.contains("authorization"));
        else
            QCOMPARE(request.headers.value("authorization"), "Bearer " + key.toUtf8());
    }

    void answers_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QByteArray page = "<html><body>" + QByteArray(300, 'x') + "</body></html>";
        QTest::newRow("401 with JSON message") << int(Provider::anthropic) << 401
            << QByteArray(R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})")
            << "error: Claude respondeu 401: invalid x-api-key";
        QTest::newRow("502 HTML page") << int(Provider::openai) << 502 << page
                                       << "error: OpenAI respondeu 502: " + QString::fromLatin1(page.left(200));
        QTest::newRow("non-UTF-8 body") << int(Provider::deepseek) << 500 << QByteArray("\xff\xfe\xc3(")
                                        << "error: DeepSeek respondeu 500: ";
        QTest::newRow("error without message string") << int(Provider::openai) << 429
            << QByteArray(R"({"error":{"message":42}})") << R"(error: OpenAI respondeu 429: {"error":{"message":42}})";
        QTest::newRow("white space only") << int(Provider::openai) << 200
            << QByteArray(R"({"choices":[{"message":{"content":" \n\t "}}]})") << "error: Resposta vazia do provedor.";
        QTest::newRow("empty choices") << int(Provider::openai) << 200 << QByteArray(R"({"choices":[]})")
                                       << "error: Resposta vazia do provedor.";
        QTest::newRow("content not a string") << int(Provider::openai) << 200
            << QByteArray(R"({"choices":[{"message":{"content":[1]}}]})") << "error: Resposta vazia do provedor.";
        QTest::newRow("not JSON") << int(Provider::openai) << 200 << QByteArray("ok") << "error: Resposta vazia do provedor.";
        QTest::newRow("text blocks around a tool block") << int(Provider::anthropic) << 200
            << QByteArray(R"({"content":[{"type":"text","text":"um"},{"type":"tool_use","id":"t"},{"type":"text","text":"dois"}]})")
            << "text: um\ndois";
        QTest::newRow("anthropic without text") << int(Provider::anthropic) << 200
            << QByteArray(R"({"content":[{"type":"tool_use"}]})") << "error: Resposta vazia do provedor.";
    }
    void answers()
    {
        QFETCH(int, provider);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        FakeProviderServer server;
        const Provider chosen{Provider::Case(provider)};
        configure(chosen, server.url(), QStringLiteral("k"), QString());
        server.answer(status, body, status >= 500 ? "text/html" : "application/json");
        QCOMPARE(describeOutcome(await(AIClient::translate(QStringLiteral("oi"), QStringLiteral("Inglês"), chosen))),
                 expected);
    }

    void answerWithoutStatus()
    {
        AIClient::Request request;
        request.shortName = QStringLiteral("Personalizado");
        QCOMPARE(describeOutcome(AIClient::parseAnswer(request, 0, QByteArray())),
                 QStringLiteral("error: Personalizado respondeu 0: "));
    }

    void failuresBeforeAnyAnswer()
    {
        const Provider custom(Provider::custom);
        // A port nobody listens on: the network layer's own description comes through.
        quint16 closedPort;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            closedPort = probe.serverPort();
        }
        configure(custom, QStringLiteral("http://127.0.0.1:%1/v1").arg(closedPort), QString(), QStringLiteral("m"));
        const QString refused = describeOutcome(await(AIClient::translate(QStringLiteral("oi"), QStringLiteral("Inglês"), custom)));
        QVERIFY2(refused.startsWith(QStringLiteral("error: ")) && !refused.contains(QStringLiteral("respondeu"))
                     && refused.size() > 8,
                 qPrintable(refused));

        configure(custom, QStringLiteral("//"), QString(), QStringLiteral("m"));
        QCOMPARE(describeOutcome(await(AIClient::translate(QStringLiteral("oi"), QStringLiteral("Inglês"), custom))),
                 QStringLiteral("error: URL inválida: /chat/completions"));

        configure(custom, QStringLiteral("http://127.0.0.1:1/v1"), QString(), QStringLiteral("m"));
        QCOMPARE(describeOutcome(await(AIClient::describe(m_dir.filePath(QStringLiteral("missing.png")), custom))),
                 QStringLiteral("error: Não consegui ler a imagem."));
    }
};

ZIVOZODU_TEST_MAIN(TestAIClient, QGuiApplication)
#include "tst_aiclient.moc"
