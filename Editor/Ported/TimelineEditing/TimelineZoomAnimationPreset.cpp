#include "Editor/Ported/TimelineEditing/TimelineZoomAnimationPreset.h"

namespace Editor {

std::string_view displayTitle(TimelineZoomAnimationPreset preset) {
    switch (preset) {
    case TimelineZoomAnimationPreset::balanced:
        return "Balanced";
    case TimelineZoomAnimationPreset::subtle:
        return "Subtle";
    case TimelineZoomAnimationPreset::snappy:
        return "Snappy";
    case TimelineZoomAnimationPreset::cinematic:
        return "Cinematic";
    case TimelineZoomAnimationPreset::guided:
        return "Guided";
    }
    return "Balanced";
}

} // namespace Editor
