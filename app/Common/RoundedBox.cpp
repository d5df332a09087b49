#include "app/Common/RoundedBox.h"

#include "app/Common/PopoverStyle.h"

#include <QPainter>

namespace App {

RoundedBox::RoundedBox(double radius, QColor fill, QColor line, double lineWidth, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(fill), line_(line), lineWidth_(lineWidth) {}

void RoundedBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PopoverStyle::roundedRect(painter, rect(), radius_, fill_, line_, lineWidth_);
}

} // namespace App
