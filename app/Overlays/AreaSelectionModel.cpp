#include "app/Overlays/AreaSelectionModel.h"

#include <algorithm>
#include <cmath>

namespace App {

using Platform::Point;
using Platform::Rect;
using Platform::Size;

Point handleCenter(SelectionHandle handle, Rect r) {
    switch (handle) {
    case SelectionHandle::topLeft:
        return {r.minX(), r.minY()};
    case SelectionHandle::top:
        return {r.midX(), r.minY()};
    case SelectionHandle::topRight:
        return {r.maxX(), r.minY()};
    case SelectionHandle::right:
        return {r.maxX(), r.midY()};
    case SelectionHandle::bottomRight:
        return {r.maxX(), r.maxY()};
    case SelectionHandle::bottom:
        return {r.midX(), r.maxY()};
    case SelectionHandle::bottomLeft:
        return {r.minX(), r.maxY()};
    case SelectionHandle::left:
        return {r.minX(), r.midY()};
    }
    return {};
}

Rect resizedByHandle(SelectionHandle handle, Rect r, Size t, double minSize) {
    double left = r.minX(), top = r.minY(), right = r.maxX(), bottom = r.maxY();
    const bool movesLeft =
        handle == SelectionHandle::topLeft || handle == SelectionHandle::bottomLeft || handle == SelectionHandle::left;
    const bool movesRight = handle == SelectionHandle::topRight || handle == SelectionHandle::bottomRight ||
                            handle == SelectionHandle::right;
    const bool movesTop =
        handle == SelectionHandle::topLeft || handle == SelectionHandle::top || handle == SelectionHandle::topRight;
    const bool movesBottom = handle == SelectionHandle::bottomLeft || handle == SelectionHandle::bottom ||
                             handle == SelectionHandle::bottomRight;
    if (movesLeft) left += t.width;
    if (movesRight) right += t.width;
    if (movesTop) top += t.height;
    if (movesBottom) bottom += t.height;
    return {std::min(left, right), std::min(top, bottom), std::max(std::abs(right - left), minSize),
            std::max(std::abs(bottom - top), minSize)};
}

AreaSelectionModel::AreaSelectionModel(Rect screenFrame, uint32_t displayID)
    : screenFrame_(screenFrame), viewSize_(screenFrame.size()), displayID_(displayID) {}

bool AreaSelectionModel::canConfirm() const {
    return isCommitted_ && rect_ && rect_->width >= minSize && rect_->height >= minSize;
}

void AreaSelectionModel::updateDraw(Point start, Point current) {
    if (!drawing_) {
        drawing_ = true;
        if (onSelectionBegan) onSelectionBegan();
    }
    const Rect drawn{std::min(start.x, current.x), std::min(start.y, current.y), std::abs(start.x - current.x),
                     std::abs(start.y - current.y)};
    const double x0 = std::max(drawn.x, 0.0), y0 = std::max(drawn.y, 0.0);
    const double x1 = std::min(drawn.maxX(), viewSize_.width), y1 = std::min(drawn.maxY(), viewSize_.height);
    publish(Rect{x0, y0, std::max(x1 - x0, 0.0), std::max(y1 - y0, 0.0)}, false);
}

void AreaSelectionModel::endDraw() {
    drawing_ = false;
    if (rect_ && rect_->width >= minSize && rect_->height >= minSize)
        publish(rect_, true);
    else
        publish(std::nullopt, false);
}

void AreaSelectionModel::move(Size translation) {
    if (!isCommitted_) return;
    if (!moveAnchor_) moveAnchor_ = rect_;
    if (!moveAnchor_) return;
    const Rect& anchor = *moveAnchor_;
    publish(clampedInside({anchor.x + translation.width, anchor.y + translation.height, anchor.width, anchor.height}),
            true);
}

void AreaSelectionModel::resize(SelectionHandle handle, Size translation) {
    if (!isCommitted_) return;
    if (!resizeAnchor_) resizeAnchor_ = rect_;
    if (!resizeAnchor_) return;
    publish(clippedToBounds(resizedByHandle(handle, *resizeAnchor_, translation, minSize)), true);
}

void AreaSelectionModel::endAdjusting() {
    moveAnchor_.reset();
    resizeAnchor_.reset();
}

void AreaSelectionModel::nudge(double dx, double dy) {
    if (!isCommitted_ || !rect_) return;
    publish(clampedInside({rect_->x + dx, rect_->y + dy, rect_->width, rect_->height}), true);
}

void AreaSelectionModel::reset() {
    drawing_ = false;
    endAdjusting();
    publish(std::nullopt, false);
}

Rect AreaSelectionModel::clampedInside(Rect r) const {
    r.x = std::min(std::max(r.x, 0.0), std::max(viewSize_.width - r.width, 0.0));
    r.y = std::min(std::max(r.y, 0.0), std::max(viewSize_.height - r.height, 0.0));
    return r;
}

// Cutting a rectangle at the screen's edge can leave a sliver that could never be recorded; the side is grown
// back to the minimum, inward from the edge it was cut at.
Rect AreaSelectionModel::clippedToBounds(Rect r) const {
    const double x0 = std::max(r.minX(), 0.0), y0 = std::max(r.minY(), 0.0);
    const double x1 = std::min(r.maxX(), viewSize_.width), y1 = std::min(r.maxY(), viewSize_.height);
    const double width = std::max(x1 - x0, std::min(minSize, viewSize_.width));
    const double height = std::max(y1 - y0, std::min(minSize, viewSize_.height));
    return clampedInside({x0, y0, width, height});
}

void AreaSelectionModel::publish(std::optional<Rect> rect, bool committed) {
    rect_ = rect;
    isCommitted_ = committed && rect.has_value();
    if (onChanged) onChanged();
}

} // namespace App
