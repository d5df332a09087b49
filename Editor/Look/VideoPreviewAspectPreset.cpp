#include "Editor/Look/VideoPreviewAspectPreset.h"

#include <algorithm>
#include <cmath>

namespace Editor {

double aspectRatio(VideoPreviewAspectPreset preset, Size exportSourceSize) {
    switch (preset) {
    case VideoPreviewAspectPreset::autoAspect:
        break;
    case VideoPreviewAspectPreset::wide:
        return 16.0 / 9.0;
    case VideoPreviewAspectPreset::square:
        return 1;
    case VideoPreviewAspectPreset::classic:
        return 4.0 / 3.0;
    case VideoPreviewAspectPreset::vertical:
        return 0.5625;
    case VideoPreviewAspectPreset::tall:
        return 0.75;
    case VideoPreviewAspectPreset::portrait:
        return 0.8;
    }
    auto usable = [](double value, double fallback) { return std::isfinite(value) && value > 0 ? value : fallback; };
    double width = usable(exportSourceSize.width, 1920);
    double height = std::max(usable(exportSourceSize.height, 1080), 1.0);
    return width / height;
}

} // namespace Editor
