#include "app/Common/SpinnerRing.h"

#include <QPainter>

namespace App {

SpinnerRing::SpinnerRing(const PMPalette& palette, double side, QWidget* parent)
    : QWidget(parent), palette_(palette), side_(side) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    turn_.setStartValue(0.0);
    turn_.setEndValue(360.0);
    turn_.setDuration(turnMs);
    turn_.setLoopCount(-1);
    turn_.setEasingCurve(QEasingCurve::Linear);
    connect(&turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toDouble();
        update();
    });
}

void SpinnerRing::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    spinning_ = true;
    if (turn_.state() == QAbstractAnimation::Paused)
        turn_.resume();
    else if (turn_.state() == QAbstractAnimation::Stopped)
        turn_.start();
}

void SpinnerRing::hideEvent(QHideEvent* event) {
    // Nothing turns off screen; being shown again resumes the turn.
    turn_.pause();
    QWidget::hideEvent(event);
}

void SpinnerRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double lineWidth = side_ > defaultSide ? 3 : 2;
    QRectF ring = QRectF(0, 0, side_, side_).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    painter.setPen(QPen(palette_.border, lineWidth));
    painter.drawEllipse(ring);
    QPen arc(palette_.accent, lineWidth);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    painter.translate(side_ / 2, side_ / 2);
    painter.rotate(angle_);
    painter.translate(-side_ / 2, -side_ / 2);
    // A quarter of the circle from its start at three o'clock, running clockwise as the rotation does.
    painter.drawArc(ring, 0, -90 * 16);
}

} // namespace App
