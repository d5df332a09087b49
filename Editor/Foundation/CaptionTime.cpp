#include "Editor/Foundation/CaptionTime.h"

#include <cmath>
#include <limits>

namespace Editor::CaptionTime {

int64_t milliseconds(double seconds) {
    double ms = std::round(seconds * 1000);
    if (std::isnan(ms)) return 0;
    // 2^63 is exactly representable; anything at or beyond it would overflow the conversion.
    constexpr double limit = 9223372036854775808.0;
    if (ms >= limit) return std::numeric_limits<int64_t>::max();
    if (ms < -limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(ms);
}

double roundedToMilliseconds(double seconds) { return std::round(seconds * 1000) / 1000; }

} // namespace Editor::CaptionTime
