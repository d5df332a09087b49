#include "Editor/Compositor/CursorOverlayGeometry.h"

#include <algorithm>
#include <cmath>

namespace Editor::CursorOverlayGeometry {
namespace {

bool finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

double fitScale(const Rect& contentRect, const Rect& cropRect) {
    double dw = std::max(std::abs(cropRect.width), 1.0);
    double dh = std::max(std::abs(cropRect.height), 1.0);
    return std::min(contentRect.width / dw, contentRect.height / dh);
}

} // namespace

double displayScale(const Rect& contentRect, const Rect& cropRect) {
    if (!finite(contentRect) || !finite(cropRect)) return 0;
    if (!(contentRect.width > 0) || !(contentRect.height > 0)) return 0;
    Rect crop = cropRect.standardized();
    if (!(crop.width > 0) || !(crop.height > 0)) return 0;
    double scale = std::min(contentRect.width / crop.width, contentRect.height / crop.height);
    return std::isfinite(scale) && scale > 0 ? scale : 0;
}

double glyphSize(double displayScale, double sizeFactor) {
    double base = std::isfinite(displayScale) && displayScale > 0 ? displayScale * 20 : 0;
    return std::max(base * sizeFactor, 1.0);
}

Rect fittedRect(const Rect& contentRect, const Rect& cropRect) {
    double scale = fitScale(contentRect, cropRect);
    double width = std::abs(cropRect.width) * scale;
    double height = std::abs(cropRect.height) * scale;
    return {contentRect.midX() - width / 2, contentRect.midY() - height / 2, width, height};
}

Point framePosition(Point trackPoint, Size trackSize, Size sourceSize, const Rect& cropRect, const Rect& contentRect,
                    Size frameSize) {
    double scale = fitScale(contentRect, cropRect);
    Rect fitted = fittedRect(contentRect, cropRect);
    double tw = std::max(trackSize.width, 1.0);
    double th = std::max(trackSize.height, 1.0);
    double x = (sourceSize.width * (trackPoint.x / tw) - cropRect.minX()) * scale + fitted.minX();
    double y = (sourceSize.height * (trackPoint.y / th) - cropRect.minY()) * scale + fitted.minY();
    return {std::clamp(x, 0.0, frameSize.width), std::clamp(y, 0.0, frameSize.height)};
}

} // namespace Editor::CursorOverlayGeometry
