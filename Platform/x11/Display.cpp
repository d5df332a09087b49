#include "Platform/x11/Display.h"

#include <algorithm>

namespace Platform {

const Display* DisplayLayout::display(uint32_t id) const {
    for (const auto& candidate : displays)
        if (candidate.id == id) return &candidate;
    return nullptr;
}

const Display* DisplayLayout::mainDisplay() const {
    for (const auto& candidate : displays)
        if (candidate.isPrimary) return &candidate;
    return nullptr;
}

Rect DisplayLayout::visibleBounds(const Display& display) const {
    const Rect bounds = display.bounds.standardized();
    if (!workArea) return bounds;
    const Rect area = workArea->standardized();
    const double left = std::max(bounds.minX(), area.minX());
    const double top = std::max(bounds.minY(), area.minY());
    const double right = std::min(bounds.maxX(), area.maxX());
    const double bottom = std::min(bounds.maxY(), area.maxY());
    if (right <= left || bottom <= top) return bounds;
    return {left, top, right - left, bottom - top};
}

Point DisplayLayout::globalPoint(double rootX, double rootY) const {
    return {(rootX - rootOriginX) / backingScale, (rootY - rootOriginY) / backingScale};
}

Rect DisplayLayout::globalRect(double rootX, double rootY, double width, double height) const {
    Point origin = globalPoint(rootX, rootY);
    return {origin.x, origin.y, width / backingScale, height / backingScale};
}

Point DisplayLayout::rootPoint(Point global) const {
    return {global.x * backingScale + rootOriginX, global.y * backingScale + rootOriginY};
}

} // namespace Platform
