#include "TestMain.h"
#include "Await.h"

#include "ai/OCR.h"
#include "ai/TextEngine.h"
#include "ai/TextHeight.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <QCoroTask>

#include <omp.h>

#include <thread>

class TestOCR : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    OCR m_ocr;

    // Dark text on white, drawn the way the screen draws it at `scale`.
    QString textImage(const QString &name, const QStringList &lines, qreal scale)
    {
        QFont font(QStringLiteral("Noto Sans"));
        font.setPixelSize(qRound(14 * scale));
        const int lineHeight = qRound(22 * scale);
        QImage image(qRound(520 * scale), qRound(20 * scale) + lineHeight * int(lines.size()), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(12 * scale, 10 * scale + lineHeight * (i + 0.75)), lines[i]);
        painter.end();
        const QString path = m_dir.filePath(name);
        image.save(path);
        return path;
    }

    QString blankImage()
    {
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(QColor(245, 245, 245));
        const QString path = m_dir.filePath(QStringLiteral("blank.png"));
        image.save(path);
        return path;
    }

private slots:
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
        const QString path = textImage(QStringLiteral("%1.png").arg(QTest::currentDataTag()), lines, scale);
        QCOMPARE(await(m_ocr.recognize(path)), lines.join(u'\n'));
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
        QImage image(460, 30 + pixelSize * 2 * int(lines.size()), QImage::Format_RGB32);
        image.fill(dark ? QColor(30, 30, 34) : Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(dark ? QColor(220, 220, 220) : QColor(30, 30, 30));
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(10, 15 + pixelSize * (2 * i + 1.2)), lines[i]);
        painter.end();

        const std::optional<int> height = TextHeight::typicalLineHeight(image);
        QVERIFY(height);
        QCOMPARE(*height < TextHeight::smallLineHeight, small);
        const QString path = m_dir.filePath(QStringLiteral("%1.png").arg(QTest::currentDataTag()));
        image.save(path);
        QCOMPARE(await(m_ocr.recognize(path)), lines.join(u'\n'));
    }

    void engineThreadsRunOpenMPSingleThreaded()
    {
        int levels = -1, team = -1;
        std::thread worker([&] {
            QVERIFY(TextEngine::warmUp());
            levels = omp_get_max_active_levels();
#pragma omp parallel num_threads(4)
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
        const int before = TextEngine::loadedEngines();
        OCR ocr(2000);
        QCOMPARE(await(ocr.recognize(path)), QStringLiteral("Relatório mensal"));
        QVERIFY(TextEngine::loadedEngines() > before);
        QTRY_COMPARE_WITH_TIMEOUT(TextEngine::loadedEngines(), before, 30'000);
        QCOMPARE(await(ocr.recognize(path)), QStringLiteral("Relatório mensal"));
    }

    void nothingToReadGivesEmptyText()
    {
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
        QCOMPARE(await(m_ocr.nativeDescription(blankImage())), OCR::descriptionHeading());
        QCOMPARE(await(m_ocr.nativeDescription(m_dir.filePath(QStringLiteral("missing.png")))),
                 OCR::descriptionHeading());
    }

    void textImageHasLabelsAndText()
    {
        const QStringList lines{QStringLiteral("O relatório mensal mostra que as vendas cresceram bastante"),
                                QStringLiteral("nas regiões do sul e do nordeste durante o último trimestre"),
                                QStringLiteral("e a equipe recomenda ampliar os estoques antes do verão")};
        const QString description = await(m_ocr.nativeDescription(textImage(QStringLiteral("report.png"), lines, 2)));
        const QString expectedStart = OCR::descriptionHeading() + QStringLiteral("\nElementos detectados: ");
        QVERIFY2(description.startsWith(expectedStart), qPrintable(description));
        const QString labelLine = description.section(u'\n', 1, 1);
        QVERIFY2(labelLine.contains(QStringLiteral("text block")), qPrintable(labelLine));
        QVERIFY2(labelLine.contains(QStringLiteral("Portuguese language")), qPrintable(labelLine));
        QVERIFY2(labelLine.contains(QStringLiteral("Latin script")), qPrintable(labelLine));
        QVERIFY(!labelLine.contains(u'_'));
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
        QVERIFY(!description.contains(QStringLiteral("Texto na imagem")));
    }

    void labelsKeepTheStrongestSixAboveThreshold()
    {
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
        QCOMPARE(OCR::composeDescription({}, QStringLiteral(" \n \n")), heading);
        QCOMPARE(OCR::composeDescription({"face"}, QString()), heading + "\nElementos detectados: face");
        QCOMPARE(OCR::composeDescription({}, QStringLiteral("\n Olá \n")), heading + "\n\nTexto na imagem:\nOlá");
        QCOMPARE(OCR::composeDescription({"a", "b"}, QStringLiteral("x")),
                 heading + "\nElementos detectados: a, b\n\nTexto na imagem:\nx");
    }
};

ZIVOZODU_TEST_MAIN(TestOCR, QGuiApplication)
#include "tst_ocr.moc"
