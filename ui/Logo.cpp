/*
 * Paints the logo with QPainter: a gradient, a fading sine, bars that follow the sine in coarse
 * steps, and two lines of text. Curve and bars each hold a copy of the same formula, so a change
 * to one must be made in the other.
 */
#include "ui/Logo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

QImage MakeLogoImage() {
    // The pixels start out undefined; the gradient fill covers them all.
    QImage image(246, 51, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 51);
    sky.setColorAt(0.0, QColor(44, 22, 84));
    sky.setColorAt(1.0, QColor(96, 30, 120));
    p.fillRect(image.rect(), sky);

    // A sine that the quantiser follows in 4-bit steps.
    const double midY = 25.5;
    QPainterPath wave;
    for (int x = 6; x <= 66; ++x) {
        const double y = midY - 16.0 * std::sin((x - 6) * 0.21) * std::exp(-(x - 6) / 90.0);
        if (x == 6)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    p.setPen(QPen(QColor(140, 210, 255), 2.0));
    p.drawPath(wave);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 196, 64));
    for (int x = 6; x < 66; x += 6) {
        // Sampled at x + 3, the middle of a bar that spans x + 1 to x + 5.
        const double y = midY - 16.0 * std::sin((x + 3 - 6) * 0.21) * std::exp(-(x + 3 - 6) / 90.0);
        const double level = std::round((y - midY) / 4.0) * 4.0;
        const QRectF bar =
            level < 0 ? QRectF(x + 1, midY + level, 4, -level) : QRectF(x + 1, midY, 4, std::max(level, 1.0));
        p.drawRect(bar);
    }

    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(26);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(76, 2, 166, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZOVIRAVA"));

    QFont tag = title;
    tag.setPixelSize(10);
    tag.setBold(false);
    tag.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    p.setFont(tag);
    p.setPen(QColor(255, 196, 64));
    p.drawText(QRect(78, 33, 166, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ADPCM SOUND TOOLS"));
    p.end();
    return image;
}
