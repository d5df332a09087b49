#include "app/Editor/Timeline/TimelineResizeHandle.h"

#include "app/Editor/Common/PointerCursor.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace App {

namespace {

// A drag starts once the pointer has moved this far from the press.
constexpr double handleDragThreshold = 1;
constexpr double gripOpacity = 0.35;

} // namespace

double TimelineResizeHandle::draggedHeight(double startHeight, double travel) {
    return std::clamp(startHeight - travel, shortestTimeline, tallestTimeline);
}

TimelineResizeHandle::TimelineResizeHandle(const PMPalette& palette, std::function<double()> currentHeight,
                                           std::function<void(double height)> resized, QWidget* parent)
    : QWidget(parent), palette_(palette), currentHeight_(std::move(currentHeight)), resized_(std::move(resized)) {
    setObjectName(QStringLiteral("timelineResizeHandle"));
    setAccessibleName(QStringLiteral("Timeline height"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pointerCursor(this, Qt::SizeVerCursor);
}

void TimelineResizeHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF band = rect();
    const double middle = band.center().y();
    painter.fillRect(QRectF(band.left(), std::floor(middle), band.width(), 1), palette_.hair);
    QColor grip = palette_.faint;
    grip.setAlphaF(float(grip.alphaF() * gripOpacity));
    QPainterPath capsule;
    const QRectF gripRect(band.center().x() - gripWidth / 2, middle - gripHeight / 2, gripWidth, gripHeight);
    capsule.addRoundedRect(gripRect, gripHeight / 2, gripHeight / 2);
    painter.fillPath(capsule, grip);
}

void TimelineResizeHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    drag_ = Drag{currentHeight_ ? currentHeight_() : 0, event->globalPosition(), false};
    event->accept();
}

void TimelineResizeHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_) return QWidget::mouseMoveEvent(event);
    const QPointF travel = event->globalPosition() - drag_->startPoint;
    if (!drag_->moved && std::hypot(travel.x(), travel.y()) < handleDragThreshold) return;
    drag_->moved = true;
    if (resized_) resized_(draggedHeight(drag_->startHeight, travel.y()));
    event->accept();
}

void TimelineResizeHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (!drag_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    drag_.reset();
    event->accept();
}

} // namespace App
