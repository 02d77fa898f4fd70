/*
 * Tests OCR recognition end to end: it draws known text into images with QPainter, saves them in a
 * temporary directory and compares what `recognize` or `nativeDescription` returns with the drawn
 * strings. Each recognition is a coroutine task that `await` blocks on, so the tests run one after
 * another, mostly on the shared `m_ocr`. `textImage` and `blankImage` build the inputs, and
 * `levenshtein` turns misreads into a character error rate measured across sizes, typefaces and
 * themes. The last tests check the static helpers `labels` and `composeDescription` directly, with
 * no image involved.
 */
#include "TestMain.h"
#include "Await.h"

#include "ai/OCR.h"
#include "ai/TextEngine.h"
#include "ai/TextHeight.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <QCoroTask>

#include <omp.h>

#include <thread>
#include <vector>

class TestOCR : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Used by most recognition tests; `idleEnginesAreReleased` builds its own instance so it can
    // pass a constructor argument of 2000.
    OCR m_ocr;

    // Dark text on white, drawn the way the screen draws it at `scale`.
    QString textImage(const QString &name, const QStringList &lines, qreal scale)
    {
        // Every size scales with `scale`: at 2x the font is 28 px, the line slot 44 px and the
        // image 1040 px wide by 40 + 44 per line.
        QFont font(QStringLiteral("Noto Sans"));
        font.setPixelSize(qRound(14 * scale));
        const int lineHeight = qRound(22 * scale);
        QImage image(qRound(520 * scale), qRound(20 * scale) + lineHeight * int(lines.size()), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        // Each baseline sits three quarters of the way down its line slot, below a top margin of
        // 10*scale; at 1x the first is at y = 10 + 22*0.75 = 26.5 and the second at 48.5.
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(12 * scale, 10 * scale + lineHeight * (i + 0.75)), lines[i]);
        painter.end();
        // The caller picks the file name, so two calls with the same name overwrite each other's
        // image.
        const QString path = m_dir.filePath(name);
        image.save(path);
        return path;
    }

    // Edit distance between two texts, in characters.
    static int levenshtein(const QString &a, const QString &b)
    {
        // Single-row dynamic programming: after pass i, row[j] is the distance between the first i
        // characters of `a` and the first j of `b`; it starts as 0..b.size(), the cost of building
        // each prefix of `b` from nothing.
        std::vector<int> row(b.size() + 1);
        for (qsizetype j = 0; j <= b.size(); ++j)
            row[j] = int(j);
        for (qsizetype i = 1; i <= a.size(); ++i) {
            // `diagonal` holds the previous pass's row[j-1] before it is overwritten, which the
            // substitution step needs.
            int diagonal = row[0];
            row[0] = int(i);
            for (qsizetype j = 1; j <= b.size(); ++j) {
                const int above = row[j];
                // Deletion, insertion or substitution/match, whichever is cheapest; for example
                // "abc" against "abd" ends at 1, one substitution.
                row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        // Empty `a` gives b.size(), and empty `b` gives a.size() through row[0].
        return row[b.size()];
    }

    QString blankImage()
    {
        // A flat near-white image with nothing drawn; each call rewrites the same blank.png.
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(QColor(245, 245, 245));
        const QString path = m_dir.filePath(QStringLiteral("blank.png"));
        image.save(path);
        return path;
    }

private slots:
    // Four rows: a single accented line and a two-line text, each drawn at 1x and 2x.
    void recognizesLinesExactly_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qreal>("scale");
        const QStringList accents{QStringLiteral("Configurações de exportação avançadas")};
        const QStringList two{QStringLiteral("Não foi possível salvar o arquivo"),
                              QStringLiteral("Tente novamente em instantes")};
        QTest::newRow("accents at 1x") << accents << 1.0;
        QTest::newRow("accents at 2x") << accents << 2.0;
        QTest::newRow("two lines at 1x") << two << 1.0;
        QTest::newRow("two lines at 2x") << two << 2.0;
    }
    void recognizesLinesExactly()
    {
        QFETCH(QStringList, lines);
        QFETCH(qreal, scale);
        // The data tag names the file, so each row reads its own image.
        const QString path = textImage(QStringLiteral("%1.png").arg(QTest::currentDataTag()), lines, scale);
        // The exact comparison means lines come back joined by single newlines, with no blank
        // lines and no trailing whitespace.
        QCOMPARE(await(m_ocr.recognize(path)), lines.join(u'\n'));
    }

    // A page long enough to be read in parts on several threads: every line comes back once,
    // column by column, also when one column sits on a dark panel.
    void longPageKeepsReadingOrder_data()
    {
        QTest::addColumn<bool>("darkPanel");
        QTest::newRow("light page") << false;
        QTest::newRow("dark panel beside light text") << true;
    }
    void longPageKeepsReadingOrder()
    {
        QFETCH(bool, darkPanel);
        QStringList left, right;
        // Twelve numbered lines per column, so a wrong order or a repeated or dropped line changes
        // the joined text.
        for (int i = 1; i <= 12; ++i) {
            left << QStringLiteral("Item %1 do relatório mensal de vendas").arg(i);
            right << QStringLiteral("Pedido %1 aguardando confirmação").arg(100 + i);
        }
        QFont font(QStringLiteral("Noto Sans"));
        font.setPixelSize(17);
        // A 1000 x 400 page; with `darkPanel` the right half from x = 500 is dark and its text
        // light, while the left text stays dark on white.
        QImage image(1000, 40 + 30 * 12, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        if (darkPanel)
            painter.fillRect(QRect(500, 0, 500, image.height()), QColor(32, 33, 36));
        for (int i = 0; i < 12; ++i) {
            painter.setPen(QColor(30, 30, 30));
            painter.drawText(QPointF(20, 40 + 30 * i), left[i]);
            painter.setPen(darkPanel ? QColor(232, 234, 237) : QColor(30, 30, 30));
            painter.drawText(QPointF(560, 40 + 30 * i), right[i]);
        }
        painter.end();
        const QString path = m_dir.filePath(QStringLiteral("columns-%1.png").arg(darkPanel));
        QVERIFY(image.save(path));
        // All left lines come first, then all right lines, so the left column must be read top to
        // bottom before the right one starts.
        QCOMPARE(await(m_ocr.recognize(path)), (left + right).join(u'\n'));
    }

    // Small text is enlarged before recognition, larger text is read at its own size; both
    // must read exactly, on light and on dark backgrounds.
    void lineHeightDecidesEnlarging_data()
    {
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("small");
        QTest::newRow("11 px") << 11 << false << true;
        QTest::newRow("13 px") << 13 << false << true;
        QTest::newRow("13 px, dark theme") << 13 << true << true;
        QTest::newRow("15 px") << 15 << false << false;
        QTest::newRow("17 px, dark theme") << 17 << true << false;
    }
    void lineHeightDecidesEnlarging()
    {
        QFETCH(int, pixelSize);
        QFETCH(bool, dark);
        QFETCH(bool, small);
        const QStringList lines{QStringLiteral("Não foi possível salvar o arquivo"),
                                QStringLiteral("Tente novamente em instantes")};
        QFont font(QStringLiteral("Noto Sans"));
        font.setPixelSize(pixelSize);
        // Height 30 + 4*pixelSize: each line gets two font sizes of room.
        QImage image(460, 30 + pixelSize * 2 * int(lines.size()), QImage::Format_RGB32);
        image.fill(dark ? QColor(30, 30, 34) : Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(dark ? QColor(220, 220, 220) : QColor(30, 30, 30));
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(10, 15 + pixelSize * (2 * i + 1.2)), lines[i]);
        painter.end();

        // The height is measured on the in-memory image before saving, and `small` fixes which
        // side of `smallLineHeight` each size falls on: 11 and 13 px below it, 15 and 17 px at or
        // above it.
        const std::optional<int> height = TextHeight::typicalLineHeight(image);
        QVERIFY(height);
        QCOMPARE(*height < TextHeight::smallLineHeight, small);
        const QString path = m_dir.filePath(QStringLiteral("%1.png").arg(QTest::currentDataTag()));
        image.save(path);
        QCOMPARE(await(m_ocr.recognize(path)), lines.join(u'\n'));
    }

    // Screen text of every common size, in two typefaces and both themes, with what is
    // easy to misread: accents, an e-mail address, a hex code, digits.
    void characterErrorRateBySize_data()
    {
        QTest::addColumn<int>("pixelSize");
        // Eleven rows, one for each size from 10 to 20 px.
        for (int size = 10; size <= 20; ++size)
            QTest::addRow("%d px", size) << size;
    }
    void characterErrorRateBySize()
    {
        QFETCH(int, pixelSize);
        const QStringList lines{QStringLiteral("Usuário: joana.silva@exemplo.com.br"),
                                QStringLiteral("Configurações de exportação avançadas"),
                                QStringLiteral("Endereço 0x1F4A, pedido 48213 em 07/03/2024"),
                                QStringLiteral("Não foi possível concluir a ação às 14:35")};
        const QString reference = lines.join(u'\n');
        int errors = 0, characters = 0;
        QStringList misreads;
        for (const QString &family : {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")}) {
            QFont font(family);
            font.setPixelSize(pixelSize);
            // Fails the row when the system substituted another family, so the rate always refers
            // to the named typeface.
            QVERIFY2(QFontInfo(font).family() == family, qPrintable(family + " is not installed"));
            // The widest line sets the image width, so the picture ends right after the text, as a
            // tight selection does.
            const QFontMetrics metrics(font);
            int width = 0;
            for (const QString &line : lines)
                width = std::max(width, metrics.horizontalAdvance(line));
            for (const bool dark : {false, true}) {
                // Spaced as a dialog spaces its lines, cut close as a selection is.
                const int margin = qMax(6, pixelSize / 2), advance = qRound(pixelSize * 1.4);
                QImage image(width + 2 * margin, 2 * margin + advance * int(lines.size()), QImage::Format_RGB32);
                image.fill(dark ? QColor(32, 33, 36) : QColor(250, 250, 250));
                QPainter painter(&image);
                painter.setFont(font);
                painter.setPen(dark ? QColor(232, 234, 237) : QColor(33, 33, 33));
                for (int i = 0; i < lines.size(); ++i)
                    painter.drawText(QPointF(margin, margin + advance * i + metrics.ascent()), lines[i]);
                painter.end();
                const QString path = m_dir.filePath(QStringLiteral("cer-%1-%2-%3.png").arg(family).arg(pixelSize).arg(dark));
                QVERIFY(image.save(path));
                // Trimmed, so whitespace around the result costs nothing.
                const QString read = await(m_ocr.recognize(path)).trimmed();
                const int distance = levenshtein(read, reference);
                errors += distance;
                // Four images per size (two typefaces, two themes) each add the full reference
                // length to the denominator.
                characters += int(reference.size());
                if (distance > 0)
                    misreads << QStringLiteral("%1%2: %3").arg(family, dark ? QStringLiteral(", dark") : QString(), read);
            }
        }
        // Errors as a percentage of all characters across the four images.
        const double rate = 100.0 * errors / characters;
        qInfo("CER at %2d px: %.2f %% (%d of %d characters)", pixelSize, rate, errors, characters);
        for (const QString &misread : std::as_const(misreads))
            qInfo("  %s", qPrintable(misread));
        // At most 1.5 % may be misread; on failure the message lists every image read with errors.
        QVERIFY2(rate <= 1.5, qPrintable(misreads.join(u'\n')));
    }

    // Runs on a fresh std::thread, so the OpenMP settings checked are that thread's own. After
    // `TextEngine::warmUp` the test expects max active levels to be 0, and then a region asking
    // for four threads still runs with a team of one.
    void engineThreadsRunOpenMPSingleThreaded()
    {
        // -1 shows a value the worker never set.
        int levels = -1, team = -1;
        std::thread worker([&] {
            QVERIFY(TextEngine::warmUp());
            levels = omp_get_max_active_levels();
#pragma omp parallel num_threads(4)
            // Only thread 0 writes `team`, so no two threads store to it.
            if (omp_get_thread_num() == 0)
                team = omp_get_num_threads();
        });
        worker.join();
        QCOMPARE(levels, 0);
        QCOMPARE(team, 1);
    }

    // Engines left unused go, with their memory, and come back for the next recognition.
    void idleEnginesAreReleased()
    {
        const QString path = textImage(QStringLiteral("idle.png"), {QStringLiteral("Relatório mensal")}, 1);
        // Other tests may already have engines loaded, so the count is taken relative to this
        // baseline.
        const int before = TextEngine::loadedEngines();
        OCR ocr(2000);
        QCOMPARE(await(ocr.recognize(path)), QStringLiteral("Relatório mensal"));
        // The recognition must have loaded at least one more engine.
        QVERIFY(TextEngine::loadedEngines() > before);
        // The test waits up to 30 s for the count to drop back to the baseline.
        QTRY_COMPARE_WITH_TIMEOUT(TextEngine::loadedEngines(), before, 30'000);
        // A recognition after the release still succeeds, so released engines are loaded again on
        // demand.
        QCOMPARE(await(ocr.recognize(path)), QStringLiteral("Relatório mensal"));
    }

    void nothingToReadGivesEmptyText()
    {
        // A blank image, a missing file and a .png file holding plain text all give an empty
        // string.
        QCOMPARE(await(m_ocr.recognize(blankImage())), QString());
        QCOMPARE(await(m_ocr.recognize(m_dir.filePath(QStringLiteral("missing.png")))), QString());
        const QString notAnImage = m_dir.filePath(QStringLiteral("notes.png"));
        QFile file(notAnImage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        QCOMPARE(await(m_ocr.recognize(notAnImage)), QString());
    }

    void blankImageIsHeadingOnly()
    {
        // With nothing found, or no file at all, only the heading is returned.
        QCOMPARE(await(m_ocr.nativeDescription(blankImage())), OCR::descriptionHeading());
        QCOMPARE(await(m_ocr.nativeDescription(m_dir.filePath(QStringLiteral("missing.png")))),
                 OCR::descriptionHeading());
    }

    void textImageHasLabelsAndText()
    {
        const QStringList lines{QStringLiteral("O relatório mensal mostra que as vendas cresceram bastante"),
                                QStringLiteral("nas regiões do sul e do nordeste durante o último trimestre"),
                                QStringLiteral("e a equipe recomenda ampliar os estoques antes do verão")};
        // Drawn at 2x; the three long Portuguese lines give the detector enough text to name a
        // language and a script.
        const QString description = await(m_ocr.nativeDescription(textImage(QStringLiteral("report.png"), lines, 2)));
        const QString expectedStart = OCR::descriptionHeading() + QStringLiteral("\nElementos detectados: ");
        QVERIFY2(description.startsWith(expectedStart), qPrintable(description));
        // Section 1 is the second line, the label list.
        const QString labelLine = description.section(u'\n', 1, 1);
        QVERIFY2(labelLine.contains(QStringLiteral("text block")), qPrintable(labelLine));
        QVERIFY2(labelLine.contains(QStringLiteral("Portuguese language")), qPrintable(labelLine));
        QVERIFY2(labelLine.contains(QStringLiteral("Latin script")), qPrintable(labelLine));
        // Label names come back with no underscores.
        QVERIFY(!labelLine.contains(u'_'));
        // The text comes last, after a blank line and its own header, lines joined exactly as
        // drawn.
        QVERIFY(description.endsWith(QStringLiteral("\n\nTexto na imagem:\n") + lines.join(u'\n')));
    }

    void photographOfAPersonHasAFace()
    {
        // A press photograph of a footballer shipped with OpenCV's documentation samples.
        const QString path = QStringLiteral(ZIVOZODU_FIXTURES "/face.jpg");
        const QString description = await(m_ocr.nativeDescription(path));
        const QString labelLine = description.section(u'\n', 1, 1);
        QVERIFY2(labelLine.startsWith(QStringLiteral("Elementos detectados: ")), qPrintable(description));
        QVERIFY2(labelLine.contains(QStringLiteral("human face")), qPrintable(labelLine));
        // When no text is read, the text section is left out entirely.
        QVERIFY(!description.contains(QStringLiteral("Texto na imagem")));
    }

    void labelsKeepTheStrongestSixAboveThreshold()
    {
        // Eight entries score above 0.1, and keeping the six strongest drops seventh (0.21) and
        // at_threshold; the equal 0.5 scores come out as tie a then tie b, the reverse of input
        // order, and every underscore becomes a space.
        const Detections detections{
            {QStringLiteral("at_threshold"), 0.2f}, {QStringLiteral("weak"), 0.1f},
            {QStringLiteral("a_b_c"), 0.9f},        {QStringLiteral("second"), 0.8f},
            {QStringLiteral("tie_b"), 0.5f},        {QStringLiteral("tie_a"), 0.5f},
            {QStringLiteral("fifth"), 0.4f},        {QStringLiteral("sixth"), 0.3f},
            {QStringLiteral("seventh"), 0.21f},
        };
        QCOMPARE(OCR::labels(detections),
                 (QStringList{"a b c", "second", "tie a", "tie b", "fifth", "sixth"}));
    }

    void compositionShapes()
    {
        const QString heading = OCR::descriptionHeading();
        // With no labels and only whitespace as text, just the heading remains.
        QCOMPARE(OCR::composeDescription({}, QStringLiteral(" \n \n")), heading);
        // Labels alone add the label line and no text section.
        QCOMPARE(OCR::composeDescription({"face"}, QString()), heading + "\nElementos detectados: face");
        // Text is trimmed of surrounding spaces and newlines, and with no labels the blank line
        // and text header follow the heading directly.
        QCOMPARE(OCR::composeDescription({}, QStringLiteral("\n Olá \n")), heading + "\n\nTexto na imagem:\nOlá");
        // Several labels are joined with ", ".
        QCOMPARE(OCR::composeDescription({"a", "b"}, QStringLiteral("x")),
                 heading + "\nElementos detectados: a, b\n\nTexto na imagem:\nx");
    }
};

// Built on QGuiApplication, because the tests draw text with fonts but open no widgets.
ZIVOZODU_TEST_MAIN(TestOCR, QGuiApplication)
#include "tst_ocr.moc"
