#include "TestMain.h"
#include "Await.h"

#include "ai/LocalTranslator.h"

#include <QCoreApplication>

namespace {

// The pairs the routes are worked out over: Portuguese, Spanish, English, French, Italian.
const QStringList modes {"eng-spa", "spa-eng", "pt-es", "es-pt", "es-pt_BR", "es-fr", "fr-es", "spa-ita", "ita-spa"};

// The language code, or "error: " and the message.
QString describe(const Outcome<QString> &outcome)
{
    if (const auto *error = std::get_if<AIError>(&outcome))
        return QStringLiteral("error: ") + error->message;
    return std::get<QString>(outcome);
}

} // namespace

class TestLocalTranslator : public QObject
{
    Q_OBJECT

private slots:
    // The source is a language a pair starts from: a sure verdict of a translatable language
    // stands, an untranslatable or unsure one leans toward Portuguese, and a failure names
    // the languages in Portuguese.
    void sourceLanguageHasAPair_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Portuguese taken for Galician") << "Texto copiado de outro app" << "en" << "pt";
        QTest::newRow("Portuguese too short to tell") << "Bom dia" << "en" << "pt";
        QTest::newRow("Spanish stays Spanish") << "El informe fue enviado ayer a la dirección" << "en" << "es";
        QTest::newRow("English into Portuguese")
            << "The monthly report shows that sales grew a lot in the last quarter." << "pt-BR" << "en";
        QTest::newRow("German, no pair")
            << "Der Bericht wurde gestern an die Geschäftsleitung gesendet" << "en"
            << "error: não há par de idiomas instalado de Alemão para Inglês";
        QTest::newRow("Dutch, no pair, not in the picker")
            << "Het rapport werd gisteren naar de directie verzonden" << "it"
            << "error: não há par de idiomas instalado de Holandês para Italiano";
    }
    void sourceLanguageHasAPair()
    {
        QFETCH(QString, text);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        QCOMPARE(describe(LocalTranslator::sourceLanguage(text, target, modes)), expected);
    }

    // The text that failed as Galician, through the pairs installed on this machine.
    void translatesShortPortugueseIntoEnglish()
    {
        QVERIFY2(LocalTranslator::installedModes().contains("pt-es"), "the Apertium pairs are not installed");
        const Outcome<QString> result = await(LocalTranslator::translate(QStringLiteral("Texto copiado de outro app"),
                                                                         QStringLiteral("en")));
        const QString text = describe(result);
        QVERIFY2(!text.startsWith(QStringLiteral("error: ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("copied"), Qt::CaseInsensitive), qPrintable(text));
    }
};

ZIVOZODU_TEST_MAIN(TestLocalTranslator, QCoreApplication)
#include "tst_localtranslator.moc"
