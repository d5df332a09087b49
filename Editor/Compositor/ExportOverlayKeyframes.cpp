#include "Editor/Compositor/ExportOverlayKeyframes.h"

#include <algorithm>
#include <cmath>

namespace Editor::ExportOverlayKeyframes {

int keyframeCount(double outputDuration) {
    double duration = std::isfinite(outputDuration) ? std::max(outputDuration, 0.001) : 0.001;
    double count = std::ceil(30 * std::min(duration, double(maxKeyframeCount))) + 1;
    return static_cast<int>(std::clamp(count, 2.0, double(maxKeyframeCount)));
}

double keyframeTime(int index, int count, double outputDuration) {
    double duration = std::isfinite(outputDuration) ? std::max(outputDuration, 0.001) : 0.001;
    return duration * index / std::max(count - 1, 1);
}

double annotationOpacity(double time, double start, double end) {
    if (!std::isfinite(time) || !std::isfinite(start) || !std::isfinite(end)) return 0;
    double span = std::max(std::max(end - start, 0.0), 0.05);
    double fraction = (time - start) / span;
    if (fraction < 0 || fraction > 1) return 0;
    KeyframeTrack<double> fade{{0, 0.08, 0.92, 1}, {0, 1, 1, 0}};
    return fade.valueAt(fraction, [](double a, double b, double t) { return a + (b - a) * t; });
}

} // namespace Editor::ExportOverlayKeyframes
