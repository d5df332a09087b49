#include "app/Common/MeterView.h"

#include "app/Common/PopoverStyle.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace App {
namespace {

constexpr double meterBarWidth = 2;
constexpr double meterBarGap = 2;

} // namespace

MeterView::MeterView(double level, QColor color, std::vector<double> weights, QWidget* parent)
    : QWidget(parent), level_(level), color_(color), weights_(std::move(weights)) {
    setFixedSize(sizeHint());
    change_.setDuration(50);
    connect(&change_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        level_ = value.toDouble();
        update();
    });
}

void MeterView::setLevel(double level) {
    change_.stop();
    change_.setStartValue(level_);
    change_.setEndValue(level);
    change_.start();
}

double MeterView::barFraction(double level, double weight) {
    double h = level * weight * 1.4;
    if (!std::isfinite(h) || h < 0) return 0;
    return std::min(h, 1.0);
}

QSize MeterView::sizeHint() const {
    double width = weights_.empty() ? 0 : weights_.size() * meterBarWidth + (weights_.size() - 1) * meterBarGap;
    return {static_cast<int>(std::ceil(width)), frameHeight};
}

void MeterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    double x = 0;
    for (double weight : weights_) {
        double h = barFraction(level_, weight);
        double barHeight = h * 15 + 3;
        QColor fill = color_;
        fill.setAlphaF(static_cast<float>(color_.alphaF() * (h * 0.5 + 0.5)));
        PopoverStyle::roundedRect(painter, QRectF(x, frameHeight - barHeight, meterBarWidth, barHeight), 1, fill);
        x += meterBarWidth + meterBarGap;
    }
}

} // namespace App
