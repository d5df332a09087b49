#include "Editor/Look/VideoBackgroundStyling.h"

#include "Editor/Foundation/Clamping.h"

#include <cmath>

namespace Editor {

const VideoInsetStyling& VideoInsetStyling::none() {
    static const VideoInsetStyling styling{0, SerializableColor::fromHex("#276FAA", 1.0), 1.0, {0.5, 0.5}};
    return styling;
}

const VideoBackgroundStyling& VideoBackgroundStyling::none() {
    static const VideoBackgroundStyling styling{BackgroundStyle::transparent(), 0, 0, 0, 0, VideoInsetStyling::none()};
    return styling;
}

Rect VideoInsetGeometry::contentRect(const Rect& plate, double amountRatio, const VideoInsetBalance& balance) {
    double w = plate.width;
    double h = plate.height;
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return {};
    double keep = 1 - clampedToRange(amountRatio, 0, 0.95);
    double slackX = std::max(w - keep * w, 0.0);
    double slackY = std::max(h - keep * h, 0.0);
    return {plate.minX() + slackX * clampedToRange(balance.left, 0, 1),
            plate.minY() + slackY * clampedToRange(balance.top, 0, 1), keep * w, keep * h};
}

} // namespace Editor
