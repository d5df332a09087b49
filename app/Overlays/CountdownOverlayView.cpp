#include "app/Overlays/CountdownOverlayView.h"

#include "app/Common/OverlayShape.h"
#include "app/Common/PMFont.h"

#include <QPainter>

namespace App {

CountdownOverlayView::CountdownOverlayView(int remaining, QWidget* parent) : QWidget(parent), remaining_(remaining) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    entrance_.setStartValue(0.0);
    entrance_.setEndValue(1.0);
    entrance_.setDuration(300);
    entrance_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&entrance_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Without a compositing manager the dimming would be a black screen: only the disc shows.
    new OverlayShape(this, [this] {
        const QPoint centre = rect().center();
        return QRegion(QRect(centre - QPoint(discRadius, discRadius), QSize(2 * discRadius, 2 * discRadius)),
                       QRegion::Ellipse);
    });
}

void CountdownOverlayView::setRemaining(int remaining) {
    if (remaining == remaining_) return;
    remaining_ = remaining;
    entrance_.stop();
    entrance_.start();
    update();
}

void CountdownOverlayView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.28f));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const QPointF centre = QRectF(rect()).center();
    const double radius = discRadius;
    // A soft shadow around the disc: rings of falling opacity out to 30 points.
    p.setPen(Qt::NoPen);
    for (int ring = 30; ring > 0; ring -= 3) {
        p.setBrush(QColor::fromRgbF(0, 0, 0, float(0.45 / 10 * (1 - ring / 30.0))));
        p.drawEllipse(centre, radius + ring, radius + ring);
    }
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.55f));
    p.drawEllipse(centre, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.25f), 2));
    p.drawEllipse(centre, radius - 1, radius - 1);

    const double progress =
        entrance_.state() == QAbstractAnimation::Running ? entrance_.currentValue().toDouble() : 1.0;
    QFont digits;
    digits.setPointSizeF(PMFont::qtPointSize(180));
    digits.setWeight(QFont::Bold);
    digits.setStyleStrategy(QFont::PreferAntialias);
    p.setFont(digits);
    p.setPen(Qt::white);
    p.setOpacity(progress);
    p.translate(centre);
    p.scale(0.6 + 0.4 * progress, 0.6 + 0.4 * progress);
    p.drawText(QRectF(-radius, -radius, 2 * radius, 2 * radius), Qt::AlignCenter, QString::number(remaining_));
}

} // namespace App
