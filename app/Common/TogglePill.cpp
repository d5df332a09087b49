#include "app/Common/TogglePill.h"

#include "app/Common/PopoverStyle.h"

#include <QPainter>

namespace App {
namespace {

constexpr double pillKnobSide = 19;
constexpr double pillKnobInset = 2;

QColor mixedColor(const QColor& from, const QColor& to, double amount) {
    auto mix = [amount](double a, double b) { return a + (b - a) * amount; };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

} // namespace

TogglePill::TogglePill(bool isOn, const PMPalette& palette, QWidget* parent)
    : QAbstractButton(parent), AccessibleChoice(Kind::switchControl), isOn_(isOn), palette_(palette),
      position_(isOn ? 1 : 0) {
    setFixedSize(width, height);
    setCheckable(false);
    setFocusPolicy(Qt::TabFocus);
    slide_.setDuration(150);
    slide_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        position_ = value.toDouble();
        update();
    });
}

void TogglePill::setOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    announceChosenChange(*this);
    slide_.stop();
    slide_.setStartValue(position_);
    slide_.setEndValue(on ? 1.0 : 0.0);
    slide_.start();
}

void TogglePill::paintEvent(QPaintEvent*) {
    PopoverStyle::paintControl(*this, [this](QPainter& painter) { drawPill(painter); });
}

void TogglePill::drawPill(QPainter& painter) const {
    QRectF track(0, 0, width, height);
    PopoverStyle::roundedRect(painter, track, height / 2.0, mixedColor(palette_.s3, palette_.accent, position_));
    double travel = width - pillKnobSide - 2 * pillKnobInset;
    QRectF knob(pillKnobInset + travel * position_, pillKnobInset, pillKnobSide, pillKnobSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, static_cast<int>(0.3 * 255)));
    painter.drawEllipse(knob.translated(0, 1)); // the knob's shadow, one point down
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
    if (hasFocus())
        PopoverStyle::focusRing(painter, track.adjusted(0.5, 0.5, -0.5, -0.5), height / 2.0 - 0.5, palette_.text);
}

} // namespace App
