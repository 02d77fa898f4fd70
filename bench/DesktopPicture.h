/*
 * Paints a fixed desktop-like scene into an RGB32 image of the requested pixel size, for
 * benchmarks that need a realistic screen to grab and encode. Everything is laid out in a
 * 1920x1080-point space, and one painter scale maps it to the target width. Layers are drawn back
 * to front, so later shapes cover earlier ones: a gradient sky with soft highlights, a top panel,
 * three overlapping document windows, a terminal and a column of icons.
 */
#pragma once

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

// A desktop as a screenshot would find it: a soft wallpaper, a panel, overlapping windows
// with title bars, text in several sizes, a terminal and a few coloured icons. Drawn at
// `scale` device pixels per point over a 1920x1080-point layout.
inline QImage desktopPicture(QSize pixels)
{
    QImage image(pixels, QImage::Format_RGB32);
    // Only the width sets the factor, and it is applied to both axes. For example, 3840x2160 gives
    // 2.0, so the layout fills the height only when the pixel size keeps the 16:9 ratio.
    const qreal scale = pixels.width() / 1920.0;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);

    QLinearGradient sky(0, 0, 1920, 1080);
    sky.setColorAt(0, QColor(32, 58, 96));
    sky.setColorAt(0.55, QColor(94, 129, 172));
    sky.setColorAt(1, QColor(212, 160, 120));
    p.fillRect(QRectF(0, 0, 1920, 1080), sky);
    for (int i = 0; i < 7; ++i) {
        // Seven translucent white spots of radius 260 step 260 points to the right while their y
        // cycles through 300, 520 and 740, so the wallpaper is uneven rather than a flat gradient.
        QRadialGradient blob(QPointF(200 + i * 260, 300 + (i % 3) * 220), 260);
        blob.setColorAt(0, QColor(255, 255, 255, 50));
        blob.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(QRectF(0, 0, 1920, 1080), blob);
    }
    p.fillRect(QRectF(0, 0, 1920, 28), QColor(24, 24, 28));
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Noto Sans"), 10));
    p.drawText(QRectF(12, 0, 600, 28), Qt::AlignVCenter, QStringLiteral("Atividades   Arquivos   Editar   Ver"));
    p.drawText(QRectF(1700, 0, 200, 28), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("qua 16 dez 10:42"));

    const QString paragraph = QStringLiteral(
        "O relatório trimestral mostra crescimento em todas as regiões, com destaque para o Nordeste. "
        "As vendas online subiram 23%, enquanto as lojas físicas ficaram estáveis. A equipe de produto "
        "lançou três recursos novos e reduziu o tempo de carregamento do aplicativo pela metade.");
    // The windows overlap on purpose: each is drawn over the one before, so edges and text cross
    // one another as on a real desktop.
    const QRectF windows[] = {{120, 90, 900, 620}, {700, 260, 820, 560}, {1240, 120, 560, 420}};
    for (int w = 0; w < 3; ++w) {
        const QRectF frame = windows[w];
        p.setPen(QColor(0, 0, 0, 60));
        p.setBrush(QColor(250, 250, 250));
        p.drawRoundedRect(frame, 8, 8);
        p.fillRect(QRectF(frame.x(), frame.y(), frame.width(), 34), QColor(236, 236, 238));
        p.setPen(QColor(40, 40, 40));
        p.setFont(QFont(QStringLiteral("Noto Sans"), 10, QFont::DemiBold));
        p.drawText(QRectF(frame.x() + 14, frame.y(), frame.width(), 34), Qt::AlignVCenter,
                   QStringLiteral("Documento %1 — Editor").arg(w + 1));
        const QColor buttons[] = {QColor(237, 95, 87), QColor(245, 190, 79), QColor(98, 197, 84)};
        // Three title-bar circles, centred 20, 42 and 64 points in from the frame's right edge.
        for (int b = 0; b < 3; ++b) {
            p.setBrush(buttons[b]);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(frame.right() - 20 - b * 22, frame.y() + 17), 6, 6);
        }
        p.setPen(QColor(30, 30, 30));
        p.setFont(QFont(QStringLiteral("Noto Sans"), 16, QFont::Bold));
        p.drawText(QRectF(frame.x() + 24, frame.y() + 50, frame.width() - 48, 30), QStringLiteral("Resultados de 2026"));
        p.setFont(QFont(QStringLiteral("Noto Sans"), 10));
        p.drawText(QRectF(frame.x() + 24, frame.y() + 90, frame.width() - 48, frame.height() - 110),
                   Qt::TextWordWrap, (paragraph + QLatin1Char(' ')).repeated(4));
    }
    const QRectF terminal(300, 640, 760, 380);
    p.setBrush(QColor(30, 32, 36));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(terminal, 8, 8);
    p.setFont(QFont(QStringLiteral("Noto Sans Mono"), 10));
    for (int line = 0; line < 18; ++line) {
        p.setPen(line % 4 == 0 ? QColor(120, 200, 120) : QColor(210, 210, 210));
        p.drawText(QPointF(terminal.x() + 16, terminal.y() + 30 + line * 19),
                   QStringLiteral("$ ninja -C build -j2   [%1/214] Compilando src/app/Captura%2.cpp.o").arg(line * 11).arg(line));
    }
    for (int i = 0; i < 8; ++i) {
        p.setBrush(QColor::fromHsv(i * 45, 160, 220));
        p.drawRoundedRect(QRectF(1820, 200 + i * 90, 64, 64), 14, 14);
    }
    return image;
}
