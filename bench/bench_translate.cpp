// On-device translation of a 500-word Portuguese text into English.
#include "BenchUtil.h"

#include "ai/LocalTranslator.h"

#include <QCoreApplication>
#include <QStringList>

#include <QCoroTask>

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    pinHome(home);
    QCoreApplication app(argc, argv);

    const QString sentence = QStringLiteral(
        "O relatório mensal mostra que as vendas cresceram bastante nas regiões do sul e a equipe recomenda "
        "ampliar os estoques antes do verão. ");
    QString text;
    // The sentence has 23 words, so 22 copies (506 words) are the first to reach 500.
    while (text.split(u' ', Qt::SkipEmptyParts).size() < 500)
        text += sentence;
    const qsizetype words = text.split(u' ', Qt::SkipEmptyParts).size();

    std::vector<double> samples;
    bool failed = false;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // waitFor blocks here until the coroutine finishes, and the timing includes the whole
        // translation.
        const Outcome<QString> result = QCoro::waitFor(LocalTranslator::translate(text, QStringLiteral("en")));
        samples.push_back(microsSince(start) / 1000.0);
        // One failed round marks the whole run as failed, even if the other rounds succeed.
        failed = failed || std::holds_alternative<AIError>(result);
    }
    const Figures f = figures(samples);
    std::printf("LocalTranslator pt->en, %lld words: median %6.0f ms  p90 %6.0f ms  max %6.0f ms%s\n",
                static_cast<long long>(words), f.median, f.p90, f.max, failed ? "  (FAILED)" : "");
    // The exit code is 1 if any round returned an AIError.
    return failed ? 1 : 0;
}
