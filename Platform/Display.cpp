#include "Platform/Display.h"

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
