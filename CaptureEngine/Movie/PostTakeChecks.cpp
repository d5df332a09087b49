#include "CaptureEngine/Movie/PostTakeChecks.h"

#include <fmt/format.h>

#include <cmath>

namespace CaptureEngine {

std::string PostTakeChecks::decibelText(float peak) {
    const float level = 20.0f * std::log10(peak);
    return fmt::format("{:.1f}", level);
}

std::optional<std::string> PostTakeChecks::microphoneLevelWarning(int bufferCount, float peak) {
    if (bufferCount == 0) return std::string("microphone produced no audio \u2014 check input device");
    if (peak < silentPeak)
        return "no microphone signal detected (peak " + decibelText(peak) + " dBFS) \u2014 mic may be muted";
    return std::nullopt;
}

} // namespace CaptureEngine
