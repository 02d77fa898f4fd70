/*
 * Tests the OCR result view and the host that shows it: the host keeps one window at a time, the
 * Translate button depends on there being text, and translation goes either to a configured
 * provider (here a fake HTTP server) or to the local translator routed through installed language
 * pairs. Before every test `init` clears the active provider, so a view translates locally unless
 * the test configures one. A secret-service daemon is started once before all tests.
 */
#include "TestMain.h"

#include "FakeProviderServer.h"
#include "SecretServiceDaemon.h"

#include "ai/LocalTranslationDriver.h"
#include "ai/LocalTranslator.h"
#include "ai/ui/OCRResultView.h"
#include "ai/ui/OCRResultWindow.h"
#include "services/Preferences.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>

namespace {

const QString portuguese = QStringLiteral("O relatório mensal mostra que as vendas cresceram bastante no último trimestre.");
const QString english = QStringLiteral("The monthly report shows that sales grew a lot in the last quarter.");

// Linear search by code; an unknown code returns a default-constructed TargetLanguage.
TargetLanguage language(const QString &code)
{
    for (const TargetLanguage &candidate : TargetLanguage::all())
        if (candidate.code == code)
            return candidate;
    return {};
}

// Matches the exact button text among all descendants and returns nullptr when none matches.
QPushButton *button(QWidget *view, const QString &title)
{
    for (QPushButton *candidate : view->findChildren<QPushButton *>())
        if (candidate->text() == title)
            return candidate;
    return nullptr;
}

// Local translations can be slow, so they get a minute; the test without a pair needs only 5 s, as
// it fails before translating anything.
constexpr int translatorTimeoutMs = 60'000;

} // namespace

class TestOCRResultWindow : public QObject
{
    Q_OBJECT

    SecretServiceDaemon m_daemon;

private slots:
    void initTestCase() { QVERIFY(m_daemon.start()); }
    void init() { Preferences::set(Preferences::Keys::activeProvider, QString()); }

    void oneWindowAtATime()
    {
        QStringList copied;
        OCRResultWindow host;
        host.show(QStringLiteral("primeiro"), [&](const QString &text) { copied << text; });
        // QPointer turns the first window's deletion into something the test can observe.
        QPointer<QWidget> first = host.window();
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("Zivozodu — Resultado do OCR"));
        QCOMPARE(first->size(), QSize(560, 420));

        host.show(QStringLiteral("segundo"), [&](const QString &text) { copied << text; });
        // The first window goes through deferred deletion, so it is gone only once DeferredDelete
        // events are processed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QWidget *second = host.window();
        QVERIFY(second && second->isVisible());
        QCOMPARE(second->findChild<QPlainTextEdit *>()->toPlainText(), QStringLiteral("segundo"));

        // The copy callback receives only the second window's text.
        button(second, QStringLiteral("Copiar"))->click();
        QCOMPARE(copied, QStringList{"segundo"});
        second->close();
    }

    void translateNeedsText()
    {
        // Whitespace-only text leaves the Translate button disabled; typing real text enables it.
        OCRResultView view(QStringLiteral("  \n\t "), [](const QString &) {});
        QPushButton *translate = button(&view, QStringLiteral("Traduzir"));
        QVERIFY(!translate->isEnabled());
        view.findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("Olá"));
        QVERIFY(translate->isEnabled());
        QCOMPARE(view.target(), TargetLanguage::all().first());
    }

    void providerTranslationAndItsFailure()
    {
        FakeProviderServer server;
        Preferences::set(Preferences::Keys::activeProvider, QStringLiteral("custom"));
        Preferences::set(Preferences::Keys::modelCustom, QStringLiteral("m"));
        // Points the custom provider at the fake server.
        Preferences::set(Preferences::Keys::baseCustom, server.url() + QStringLiteral("/v1"));
        // Answers are queued in order: the first request succeeds, the second gets a 500.
        server.answer(200, R"({"choices":[{"message":{"content":"Hello"}}]})");
        server.answer(500, R"({"error":{"message":"modelo indisponível"}})");

        QStringList copied;
        OCRResultView view(QStringLiteral("Olá"), [&](const QString &text) { copied << text; });
        view.setTarget(language(QStringLiteral("en")));
        view.translate();
        QVERIFY(view.busy());
        QVERIFY(!button(&view, QStringLiteral("Traduzir"))->isEnabled());
        QTRY_VERIFY(!view.busy());
        QCOMPARE(view.translated(), QStringLiteral("Hello"));
        QCOMPARE(view.engine(), QStringLiteral("Personalizado"));
        QCOMPARE(view.error(), std::nullopt);
        // Zero runs shows the local translator was never used while a provider is active.
        QCOMPARE(view.localTranslator()->runs(), 0);
        const QJsonObject body = QJsonDocument::fromJson(server.requests.first().body).object();
        // The prompt names the target language in Portuguese.
        QVERIFY(body["messages"][0]["content"].toString().startsWith(QStringLiteral("Traduza o texto a seguir para Inglês.")));
        button(&view, QStringLiteral("Copiar tradução"))->click();
        QCOMPARE(copied, QStringList{"Hello"});

        // A failed translation shows its message and keeps the earlier one.
        view.translate();
        QTRY_VERIFY(!view.busy());
        // The error reads as engine name, status code and the server's message.
        QCOMPARE(view.error(), QStringLiteral("Personalizado respondeu 500: modelo indisponível"));
        // The earlier translation stays, and so does the browser showing it.
        QCOMPARE(view.translated(), QStringLiteral("Hello"));
        QVERIFY(view.findChild<QTextBrowser *>()->isVisibleTo(&view));
        QCOMPARE(view.localTranslator()->runs(), 0);
        // Clears the provider again for the tests that follow.
        Preferences::set(Preferences::Keys::activeProvider, QString());
    }

    void routesThroughInstalledPairs_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        // An empty list expects the same language; "none" stands for no route.
        QTest::addColumn<QStringList>("expected"); // empty: same language; "none": unreachable
        QTest::newRow("pt to es, direct") << "pt" << "es" << QStringList{"pt-es"};
        QTest::newRow("es to pt-BR, the Brazilian variant") << "es" << "pt-BR" << QStringList{"es-pt_BR"};
        QTest::newRow("en to pt-BR, through Spanish") << "en" << "pt-BR" << QStringList{"eng-spa", "es-pt_BR"};
        QTest::newRow("pt to it, through Spanish") << "pt" << "it" << QStringList{"pt-es", "spa-ita"};
        QTest::newRow("pt to pt-BR, nothing to do") << "pt" << "pt-BR" << QStringList{};
        QTest::newRow("pt to de, no pair") << "pt" << "de" << QStringList{"none"};
        QTest::newRow("en to zh-Hans, no pair") << "en" << "zh-Hans" << QStringList{"none"};
    }
    void routesThroughInstalledPairs()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QStringList, expected);
        // Pair names mix two- and three-letter codes, and the Brazilian variant is written pt_BR.
        const QStringList modes{"eng-spa", "spa-eng", "pt-es", "es-pt", "es-pt_BR", "es-fr", "fr-es", "spa-ita", "ita-spa"};
        // Unreachable targets give nullopt, which value_or turns into the "none" marker.
        const std::optional<QStringList> route = LocalTranslator::route(source, target, modes);
        QCOMPARE(route.value_or(QStringList{"none"}), expected);
    }

    void localTranslation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expectedWord");
        QTest::newRow("pt to es") << portuguese << "es" << "informe";
        QTest::newRow("en to pt-BR") << english << "pt-BR" << "relatório";
    }
    void localTranslation()
    {
        QFETCH(QString, text);
        QFETCH(QString, target);
        QFETCH(QString, expectedWord);
        OCRResultView view(text, [](const QString &) {});
        view.setTarget(language(target));
        view.translate();
        QTRY_VERIFY_WITH_TIMEOUT(!view.busy(), translatorTimeoutMs);
        QVERIFY2(!view.error(), qPrintable(view.error().value_or(QString())));
        QVERIFY2(view.translated().contains(expectedWord), qPrintable(view.translated()));
        QCOMPARE(view.engine(), QStringLiteral("Apertium"));
    }

    void sameTargetRunsAgainAndANewTargetReconfigures()
    {
        OCRResultView view(portuguese, [](const QString &) {});
        // The driver pointer is kept so the test can see the same driver reconfigured instead of
        // replaced.
        LocalTranslationDriver *driver = view.localTranslator();
        view.setTarget(language(QStringLiteral("es")));
        view.translate();
        QTRY_VERIFY_WITH_TIMEOUT(!view.busy(), translatorTimeoutMs);
        QCOMPARE(driver->configuredTarget(), QStringLiteral("es"));
        const QString first = view.translated();

        view.translate(); // the same target translates again
        QTRY_VERIFY_WITH_TIMEOUT(!view.busy(), translatorTimeoutMs);
        // Translating again to the same target is a second run on the same configuration.
        QCOMPARE(driver->runs(), 2);
        QCOMPARE(view.translated(), first);

        view.setTarget(language(QStringLiteral("fr")));
        view.translate();
        QTRY_VERIFY_WITH_TIMEOUT(!view.busy(), translatorTimeoutMs);
        QCOMPARE(driver->configuredTarget(), QStringLiteral("fr"));
        // Three translate calls, the last after a target change.
        QCOMPARE(view.localTrigger(), 3);
        QVERIFY(view.translated() != first);
        QVERIFY2(!view.error(), qPrintable(view.error().value_or(QString())));
    }

    void targetWithoutPairFailsWithThePrefix()
    {
        OCRResultView view(portuguese, [](const QString &) {});
        view.setTarget(language(QStringLiteral("de")));
        view.translate();
        QTRY_VERIFY_WITH_TIMEOUT(!view.busy(), 5000);
        QCOMPARE(view.error(),
                 QStringLiteral("Falha na tradução: não há par de idiomas instalado de Português para Alemão"));
        QVERIFY(view.translated().isEmpty());
        // No translation ever arrived, so the result browser stays hidden.
        QVERIFY(!view.findChild<QTextBrowser *>()->isVisibleTo(&view));
    }
};

// Uses QApplication because the view is made of widgets.
ZIVOZODU_TEST_MAIN(TestOCRResultWindow, QApplication)
#include "tst_ocrresultwindow.moc"
