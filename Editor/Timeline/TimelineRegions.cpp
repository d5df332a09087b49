#include "Editor/Timeline/TimelineRegions.h"

namespace Editor {

std::size_t hashValue(const TimelineZoomRegion& region) {
    return hashMembers(region.id, region.span, region.depth, region.focusX, region.focusY, region.mode,
                       region.animationPreset, region.sourceClickTimestamp, region.softness, region.easing,
                       region.followsCursor, region.source);
}

std::size_t hashValue(const TimelineTrimRegion& region) { return hashMembers(region.id, region.span); }

std::size_t hashValue(const TimelineAnnotationRegion& region) {
    return hashMembers(region.id, region.span, region.text, region.x, region.y, region.fontSize);
}

std::size_t hashFacecamSettings(const FacecamSettings& settings) {
    return hashMembers(settings.enabled, settings.shape, settings.size, settings.cornerRadius, settings.borderWidth,
                       settings.borderColor, settings.margin, settings.anchor);
}

std::size_t hashValue(const TimelineCameraClip& clip) {
    return hashMembers(clip.id, clip.span, hashFacecamSettings(clip.settings));
}

} // namespace Editor
