#include "Editor/Media/SourceGeometry.h"

#include <algorithm>
#include <cmath>

namespace Editor::SourceGeometry {

Rect uprightRect(Size naturalSize, const Platform::AffineTransform& preferredTransform) {
    return preferredTransform.apply(Rect{0, 0, naturalSize.width, naturalSize.height});
}

QTransform normalizedTransform(Size naturalSize, const Platform::AffineTransform& t) {
    Rect r = uprightRect(naturalSize, t);
    return QTransform(t.a, t.b, t.c, t.d, t.tx - t.a * r.minX() - t.c * r.minY(),
                      t.ty - t.b * r.minX() - t.d * r.minY());
}

Size normalizedSize(Size naturalSize, const Platform::AffineTransform& preferredTransform) {
    Rect r = uprightRect(naturalSize, preferredTransform);
    return {std::abs(r.width), std::abs(r.height)};
}

Size sourceSize(Size naturalSize, const Platform::AffineTransform& preferredTransform) {
    Size upright = normalizedSize(naturalSize, preferredTransform);
    return {std::max(upright.width, 2.0), std::max(upright.height, 2.0)};
}

QTransform toQTransform(const Platform::AffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }

} // namespace Editor::SourceGeometry
