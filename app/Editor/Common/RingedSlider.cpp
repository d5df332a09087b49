#include "app/Editor/Common/RingedSlider.h"

#include "app/Common/PopoverStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

namespace App {

RingedSlider::RingedSlider(const PMPalette& palette, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), AccessibleSlider(this), palette_(palette) {}

void RingedSlider::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    if (!hasFocus()) return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect knob = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ring;
    ring.addEllipse(QRectF(knob).adjusted(-1.5, -1.5, 1.5, 1.5));
    PopoverStyle::focusRing(painter, ring, palette_.text);
}

} // namespace App
