/*
 * Paints a made-up desktop picture and cuts fixed regions out of it. The picture has a gradient
 * wallpaper, a menu bar, a document window with a sales table, and a dock. make draws in logical
 * coordinates onto an image scale times larger than size, so every drawing function uses the same
 * fixed numbers at any scale. sampleCrops reads that scale back from the image's device pixel
 * ratio and converts each logical crop rectangle into pixels.
 */
#include "shots/DemoDesktop.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QColor systemRed(0xff, 0x3b, 0x30);
const QColor systemYellow(0xff, 0xcc, 0x00);
const QColor systemGreen(0x28, 0xcd, 0x41);
const QColor darkGray(0x55, 0x55, 0x55);

QColor whiteLevel(double level, double alpha = 1.0)
{
    // A gray with equal channels, from 0 for black to 1 for white; 0.93, for example, is a light
    // gray.
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Text whose top-left corner is at `at`, as the layout of the picture gives it.
void drawText(QPainter &painter, QPointF at, const QString &text, const QFont &font, const QColor &color)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(at, QSizeF(2000, 200)), Qt::AlignLeft | Qt::AlignTop, text);
}

// A linear gradient at `degrees` counter-clockwise from the x axis as seen on screen (the
// picture's y grows downwards), spread so that its ends touch the rectangle's far corners.
QLinearGradient angledGradient(const QRectF &rect, double degrees)
{
    const double radians = degrees * M_PI / 180.0;
    // The sine is negated because y grows downwards. For example, -35 degrees gives about (0.82,
    // 0.57), pointing right and down on screen.
    const QPointF direction(std::cos(radians), -std::sin(radians));
    // Half the rectangle's extent measured along the direction, so the gradient's ends reach the
    // corners it meets first and last. At 0 degrees it is simply half the width.
    const double reach = std::abs(rect.width() / 2 * direction.x()) + std::abs(rect.height() / 2 * direction.y());
    QLinearGradient gradient(rect.center() - direction * reach, rect.center() + direction * reach);
    gradient.setColorAt(0.0, QColor::fromRgbF(0.16f, 0.27f, 0.62f));
    gradient.setColorAt(0.5, QColor::fromRgbF(0.55f, 0.30f, 0.70f));
    gradient.setColorAt(1.0, QColor::fromRgbF(0.95f, 0.55f, 0.45f));
    return gradient;
}

void drawWindow(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.25f));
    // The shadow extends 4 points beyond the window on the left, right and top, and 12 below it.
    // It is drawn first, so the white window covers everything but that rim.
    painter.drawRoundedRect(QRectF(216, 114, 1008, 648), 14, 14);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(220, 110, 1000, 640), 12, 12);

    // The title bar: rounded at the top only.
    QPainterPath titleBar;
    titleBar.addRoundedRect(QRectF(220, 110, 1000, 48), 12, 12);
    QPainterPath squareBottom;
    // This square band covers the bar's lower half, from 134 to 158. The union therefore has
    // square bottom corners and meets the white body flat.
    squareBottom.addRect(QRectF(220, 134, 1000, 24));
    painter.setBrush(whiteLevel(0.93));
    painter.drawPath(titleBar.united(squareBottom));

    const QColor buttons[] = {systemRed, systemYellow, systemGreen};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(buttons[i]);
        // Three 13-point circles, 20 points apart, starting at x 234.
        painter.drawEllipse(QRectF(234 + 20 * i, 127, 13, 13));
    }
    drawText(painter, {580, 125}, QStringLiteral("Relatório de vendas — 3º trimestre.pages"),
             systemFont(13, QFont::Medium), darkGray);
}

void drawReport(QPainter &painter)
{
    drawText(painter, {280, 200}, QStringLiteral("Relatório de vendas — 3º trimestre"), systemFont(28, QFont::Bold),
             Qt::black);
    drawText(painter, {280, 260}, QStringLiteral("Resumo por região"), systemFont(17, QFont::DemiBold), darkGray);

    // Row 0 is the header. The Norte change starts with the U+2212 minus sign, the only mark that
    // turns a cell red.
    static const char *const cells[6][3] = {
        {"Região", "Receita", "Variação"},   {"Sul", "R$ 182.400", "+12%"},       {"Sudeste", "R$ 401.950", "+8%"},
        {"Nordeste", "R$ 96.300", "+21%"},   {"Norte", "R$ 41.700", "\u22123%"}, {"Centro-Oeste", "R$ 77.250", "+5%"},
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteLevel(0.95));
    painter.drawRect(QRectF(280, 292, 620, 34));
    for (int row = 0; row < 6; ++row) {
        // Each row sits 36 points below the previous one from y 300, and the shaded band at
        // 292–326 lies behind row 0.
        const double y = 300 + 36 * row;
        for (int column = 0; column < 3; ++column) {
            const QString text = QString::fromUtf8(cells[row][column]);
            const QColor color = text.startsWith(QChar(0x2212)) ? systemRed : QColor(Qt::black);
            drawText(painter, {292.0 + 210 * column, y}, text,
                     systemFont(15, row == 0 ? QFont::DemiBold : QFont::Normal), color);
        }
        // A rule runs under each data row, 26 points below its text top; the header row gets none.
        if (row >= 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(whiteLevel(0.88));
            painter.drawRect(QRectF(280, y + 26, 620, 1));
        }
    }

    // Rounded gray bars, 26 points apart from y 540, standing in for lines of text.
    const int widths[] = {560, 610, 480, 590, 300};
    painter.setBrush(whiteLevel(0.85));
    for (int i = 0; i < 5; ++i)
        painter.drawRoundedRect(QRectF(280, 540 + 26 * i, widths[i], 12), 6, 6);
}

void drawDock(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.35f));
    painter.drawRoundedRect(QRectF(460, 826, 520, 62), 18, 18);
    for (int k = 0; k < 9; ++k) {
        // Nine hues spaced evenly around the colour wheel at k/9, with their icons 56 points
        // apart.
        painter.setBrush(QColor::fromHsvF(float(k) / 9.0f, 0.55f, 0.95f));
        painter.drawRoundedRect(QRectF(474 + 56 * k, 836, 42, 42), 10, 10);
    }
}

} // namespace

namespace DemoDesktop {

QImage make(double scale)
{
    // size times scale gives the pixel size, and the device pixel ratio lets the painter keep
    // working in logical units. At scale 2 every pixel dimension doubles while the coordinates
    // below stay the same.
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF canvas(QPointF(0, 0), QSizeF(size));

    painter.fillRect(canvas, angledGradient(canvas, -35));
    // The menu bar is 26 points high, drawn after the wallpaper as a translucent band over it.
    painter.fillRect(QRectF(0, 0, 1440, 26), QColor::fromRgbF(1, 1, 1, 0.75f));
    drawText(painter, {8, 5}, QStringLiteral("  Finder   Arquivo   Editar   Visualizar   Ir   Janela   Ajuda"),
             systemFont(13, QFont::DemiBold), Qt::black);
    drawWindow(painter);
    drawReport(painter);
    drawDock(painter);
    return image;
}

QList<QImage> sampleCrops(const QImage &desktop)
{
    const double scale = desktop.devicePixelRatio();
    QList<QImage> crops;
    for (const QRect &rect : cropRects) {
        // Logical rectangle to pixels: (100, 50, 200, 100) at scale 2 gives (200, 100, 400, 200).
        // The crop keeps the ratio, so it still has its logical size.
        const QRect pixels(QPoint(int(rect.x() * scale), int(rect.y() * scale)), rect.size() * scale);
        QImage crop = desktop.copy(pixels);
        crop.setDevicePixelRatio(scale);
        crops << crop;
    }
    return crops;
}

} // namespace DemoDesktop
