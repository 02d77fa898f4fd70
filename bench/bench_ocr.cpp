// Text recognition with warm engines against the `tesseract` command on the same images, and
// the native description of a screenshot against recognising it alone. The accuracy by text
// size is printed by tests/ai/tst_ocr (characterErrorRateBySize).
#include "BenchUtil.h"

#include "ai/OCR.h"

#include <QCoroTask>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <sys/resource.h>

namespace {

// A white page of `size` on which `write` draws in Noto Sans of `pixelSize` with `ink`.
template <class Write>
QImage textPage(QSize size, int pixelSize, QColor ink, Write write)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(ink);
    write(painter);
    return image;
}

QImage screenshotFullOfText()
{
    return textPage({1920, 1080}, 14, QColor(30, 30, 30), [](QPainter &painter) {
        const QString sentence = QStringLiteral("As configurações de exportação avançadas permitem salvar o histórico "
                                                "em PNG e gerar relatórios");
        for (int column = 0; column < 2; ++column)
            for (int line = 0; line < 46; ++line)
                painter.drawText(QPointF(20 + column * 960, 30 + line * 22), sentence.left(90 - (line % 7) * 4));
    });
}

// A selection of prose in 17-pixel text, as dense as a page of a document on screen.
QImage denseRegion()
{
    return textPage({1200, 800}, 17, QColor(32, 32, 32), [](QPainter &painter) {
        const QStringList words = QStringLiteral("o relatório mensal mostra que as vendas cresceram bastante no último "
                                                 "trimestre graças às novas configurações de exportação e ao "
                                                 "atendimento mais rápido dos pedidos feitos pelos clientes da região sul")
                                      .split(u' ');
        // The fixed seed and linear congruential steps give the same 27 lines of 14 words on every
        // run. The word is picked from the high bits (seed >> 16) because the low bits of such a
        // generator repeat quickly.
        quint32 seed = 7;
        for (int line = 0; line < 27; ++line) {
            QStringList picked;
            for (int i = 0; i < 14; ++i) {
                seed = seed * 1664525u + 1013904223u;
                picked << words[(seed >> 16) % words.size()];
            }
            QString text = picked.join(u' ') + u'.';
            // Capitalises the first letter so each line reads as a sentence.
            text[0] = text[0].toUpper();
            painter.drawText(QPointF(16, 24 + line * 29), text);
        }
    });
}

QImage screenshotWithPicture()
{
    QImage image = screenshotFullOfText();
    QPainter painter(&image);
    // The fill is 140 px taller than the picture drawn over it, which leaves a plain band below
    // the photo.
    painter.fillRect(QRect(980, 100, 900, 700), QColor(70, 120, 170));
    const QImage face(QStringLiteral(ZIVOZODU_FIXTURES "/face.jpg"));
    painter.drawImage(QRect(980, 100, 900, 560), face);
    return image;
}

// CPU time of this process and of its finished children, in ms: on a busy machine it shows
// what a run costs better than the wall clock does.
double cpuMillis()
{
    double total = 0;
    // RUSAGE_CHILDREN counts only children that have ended and been waited for. Each tesseract run
    // is therefore included once waitForFinished has returned.
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        // User plus system time: seconds are scaled up to ms and microseconds down to ms.
        total += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    return total;
}

struct Timing {
    Figures wall;
    double cpuPerRun;
};

template<typename Work>
Timing time(int runs, Work work)
{
    std::vector<double> samples;
    // CPU time is taken over all runs and divided by runs, giving a per-run average. Wall time
    // keeps each run separately for median, p90 and max.
    const double cpuStart = cpuMillis();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        samples.push_back(microsSince(start) / 1000.0);
    }
    return {figures(samples), (cpuMillis() - cpuStart) / runs};
}

Timing report(const QString &what, const Timing &t)
{
    std::printf("%-50s median %7.0f ms  p90 %7.0f ms  max %7.0f ms  cpu %7.0f ms/run\n", qPrintable(what),
                t.wall.median, t.wall.p90, t.wall.max, t.cpuPerRun);
    // Returns its argument so a timing can be printed and kept in one expression.
    return t;
}

void ratio(const QString &what, const Timing &slow, const Timing &fast)
{
    // Divides slow by fast, so 900 ms against 300 ms prints 3.0x; a value above 1 means the second
    // timing is quicker.
    std::printf("%-50s %.1fx wall, %.1fx cpu\n", qPrintable(what), slow.wall.median / fast.wall.median,
                slow.cpuPerRun / fast.cpuPerRun);
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    pinHome(home);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    OCR ocr;

    const QString large = home.filePath(QStringLiteral("screen-1920x1080.png"));
    const QString dense = home.filePath(QStringLiteral("region-1200x800.png"));
    const QString crop = home.filePath(QStringLiteral("crop-600x200.png"));
    const QString mixed = home.filePath(QStringLiteral("screen-with-picture.png"));
    const QImage screen = screenshotFullOfText();
    screen.save(large);
    denseRegion().save(dense);
    screen.copy(20, 14, 600, 200).save(crop);
    screenshotWithPicture().save(mixed);

    // The timed runs below therefore exclude engine start-up; the crop is the smallest image to
    // warm them with.
    QCoro::waitFor(ocr.recognize(crop)); // warm the engines
    const QString command = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    // The last field names the figures in the table scripts/bench prints.
    for (const auto &[name, path, runs, key] :
         {std::tuple{"600x200 crop", crop, 5, "crop"}, std::tuple{"1200x800 region, 17 px", dense, 3, "region"},
          std::tuple{"1920x1080 screenshot", large, 3, "screenshot"}}) {
        const Timing ours = report(QStringLiteral("OCR::recognize, %1").arg(name),
                                   time(runs, [&] { QCoro::waitFor(ocr.recognize(path)); }));
        benchRow(qPrintable(QStringLiteral("ocr.%1_ms").arg(key)), ours.wall.median);
        // Without the command, only OCR::recognize is timed and recorded for each image.
        if (command.isEmpty()) {
            std::printf("tesseract command not installed: no comparison\n");
            continue;
        }
        const Timing theirs = report(QStringLiteral("tesseract command, %1").arg(name), time(runs, [&] {
                   QProcess process;
                   // Output goes to the null device so no pipe reading slows the tool. "-" prints
                   // text instead of writing a file, por+eng loads both languages, and --oem 1
                   // selects the LSTM engine.
                   process.setStandardOutputFile(QProcess::nullDevice());
                   process.setStandardErrorFile(QProcess::nullDevice());
                   process.start(command, {path, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("por+eng"),
                                           QStringLiteral("--oem"), QStringLiteral("1")});
                   process.waitForFinished(-1);
               }));
        benchRow(qPrintable(QStringLiteral("ocr.tesseract_%1_ms").arg(key)), theirs.wall.median);
        ratio(QStringLiteral("  command / OCR::recognize"), theirs, ours);
    }
    const Timing alone = report(QStringLiteral("OCR::recognize, screenshot with a picture"),
                                time(3, [&] { QCoro::waitFor(ocr.recognize(mixed)); }));
    const Timing described = report(QStringLiteral("OCR::nativeDescription, same screenshot"),
                                     time(3, [&] { QCoro::waitFor(ocr.nativeDescription(mixed)); }));
    ratio(QStringLiteral("  nativeDescription / recognize"), described, alone);
    benchRow("ocr.picture_alone_ms", alone.wall.median);
    benchRow("ocr.picture_described_ms", described.wall.median);
    // Prints only the first two lines of the description as a sample.
    std::printf("%s\n", qPrintable(QCoro::waitFor(ocr.nativeDescription(mixed)).section(u'\n', 0, 1)));
    std::printf("character error rate by text size: tests/run <build> -R tst_ocr -V, characterErrorRateBySize\n");
    return 0;
}
