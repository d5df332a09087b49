#include "Editor/Compositor/FacecamOverlayLayout.h"

#include <algorithm>
#include <cmath>

namespace Editor::FacecamOverlayLayout {

Rect frame(Size renderSize, const FacecamSettings& settings) {
    FacecamSettings s = settings.clamped();
    double W = renderSize.width;
    double H = renderSize.height;
    if (!s.enabled || !std::isfinite(W) || !std::isfinite(H) || W <= 0 || H <= 0) return {};
    double shortSide = std::min(W, H);
    double side = std::max(shortSide * s.size / 100, 1.0);
    double margin = shortSide * s.margin / 100;
    double r = side / 2;
    FacecamAnchor anchor = fromRawValue<FacecamAnchor>(s.anchor).value_or(FacecamAnchor::bottomRight);
    double x = W / 2;
    double y = H / 2;
    switch (anchor) {
    case FacecamAnchor::topLeft:
    case FacecamAnchor::left:
    case FacecamAnchor::bottomLeft:
        x = margin + r;
        break;
    case FacecamAnchor::topRight:
    case FacecamAnchor::right:
    case FacecamAnchor::bottomRight:
        x = W - margin - r;
        break;
    default:
        break;
    }
    switch (anchor) {
    case FacecamAnchor::topLeft:
    case FacecamAnchor::top:
    case FacecamAnchor::topRight:
        y = margin + r;
        break;
    case FacecamAnchor::bottomLeft:
    case FacecamAnchor::bottom:
    case FacecamAnchor::bottomRight:
        y = H - margin - r;
        break;
    default:
        break;
    }
    return {x - r, y - r, side, side};
}

double cornerRadius(const Rect& rect, const FacecamSettings& settings) {
    FacecamSettings s = settings.clamped();
    double half = std::min(std::abs(rect.width), std::abs(rect.height)) / 2;
    if (s.normalizedShape() == "circle") return half;
    return std::min(s.cornerRadius, half);
}

} // namespace Editor::FacecamOverlayLayout
