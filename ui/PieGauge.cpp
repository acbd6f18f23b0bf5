#include "ui/PieGauge.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

TCGauge::TCGauge(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

void TCGauge::SetProgress(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == Value) return;
    Value = percent;
    repaint();
}

void TCGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(rect(), face);

    QRectF disc = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    p.setBrush(face);
    p.drawEllipse(disc);

    // Qt angles run counter-clockwise from three o'clock in 1/16 degree; the
    // pie grows clockwise from twelve o'clock.
    QPainterPath slice;
    if (Value > 0) {
        slice.moveTo(disc.center());
        slice.arcTo(disc, 90.0, -360.0 * Value / 100.0);
        slice.closeSubpath();
        p.setBrush(Fore);
        p.drawPath(slice);
    }

    // The text reads dark on the face and light on the slice.
    const QString text = QString::number(Value) + QLatin1Char('%');
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, text);
    if (Value > 0) {
        p.setClipPath(slice);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text);
    }
}
