#include "Editor/TimelineEdits/PlaybackTime.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

namespace Editor {

std::string formatPlaybackTime(double seconds) {
    if (!(seconds >= 0) || std::isinf(seconds)) return "0:00"; // -0.0 passes and reads as 0
    // Beyond 2^63 seconds the whole number no longer fits; such times show as the largest one that does.
    constexpr double limit = 9223372036854775807.0;
    int64_t whole = seconds >= limit ? INT64_MAX : int64_t(seconds);
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

} // namespace Editor
