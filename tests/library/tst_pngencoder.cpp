#include "TestMain.h"

#include "library/PngEncoder.h"
#include "library/Store.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QRandomGenerator>
#include <QBuffer>

namespace {

// Colours that differ pixel to pixel and row to row, so that a filter mistake shows.
QImage pattern(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba((x * 37) & 0xff, (y * 91) & 0xff, (x * y + 7) & 0xff, 255 - ((x + y) * 5 & 0x7f)));
    return image.convertToFormat(format);
}

} // namespace

class PngEncoderTest : public QObject
{
    Q_OBJECT

private slots:
    void decodesToTheSamePixels_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("screen grab (RGB32)") << pattern({97, 41}, QImage::Format_RGB32) << false;
        QTest::newRow("translucent (ARGB32)") << pattern({33, 20}, QImage::Format_ARGB32) << true;
        QTest::newRow("premultiplied") << pattern({16, 9}, QImage::Format_ARGB32_Premultiplied) << true;
        QTest::newRow("RGB888") << pattern({31, 7}, QImage::Format_RGB888) << false;
        QTest::newRow("grayscale") << pattern({12, 12}, QImage::Format_Grayscale8) << false;
        QTest::newRow("one pixel") << pattern({1, 1}, QImage::Format_RGB32) << false;
        QTest::newRow("one column") << pattern({1, 300}, QImage::Format_ARGB32) << true;
    }
    void decodesToTheSamePixels()
    {
        QFETCH(QImage, image);
        QFETCH(bool, alpha);
        const std::optional<QByteArray> png = pngData(image);
        QVERIFY(png);
        QBuffer buffer(const_cast<QByteArray *>(&*png));
        QImageReader reader(&buffer, "png");
        const QImage back = reader.read();
        QVERIFY2(!back.isNull(), qPrintable(reader.errorString())); // libpng checks every CRC
        QCOMPARE(back.hasAlphaChannel(), alpha);
        // Premultiplied pixels are compared premultiplied: dividing them out may round either
        // way, and multiplying back must give the very same pixels.
        const QImage::Format compare = image.format() == QImage::Format_ARGB32_Premultiplied ? image.format()
            : alpha                                                                           ? QImage::Format_ARGB32
                                                                                              : QImage::Format_RGB32;
        QCOMPARE(back.convertToFormat(compare), image.convertToFormat(compare));
        QCOMPARE(back.dotsPerMeterX(), image.dotsPerMeterX());
    }

    // The level is really handed to the compressor: on screen-like content with some noise,
    // the slowest level makes a smaller file than the fastest, and both decode the same.
    void higherLevelsMakeSmallerFiles()
    {
        QImage image(256, 256, QImage::Format_RGB32);
        QRandomGenerator noise(7);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(40 * int(noise.bounded(4)), x & 0xf0, 200));
        const QByteArray fast = *PngEncoder::encode(image, 1);
        const QByteArray small = *PngEncoder::encode(image, 12);
        QVERIFY2(small.size() < fast.size(), qPrintable(QStringLiteral("%1 ≥ %2").arg(small.size()).arg(fast.size())));
        QCOMPARE(QImage::fromData(small).convertToFormat(QImage::Format_RGB32), image);
    }

    void nullImageGivesNothing()
    {
        QVERIFY(!pngData(QImage()));
    }
};

ZIVOZODU_TEST_MAIN(PngEncoderTest, QGuiApplication)
#include "tst_pngencoder.moc"
