#include "Platform/media/encoding/AudioPlacement.h"

#include <algorithm>

namespace Platform {

AudioPlacement placeAudio(std::int64_t expected, std::int64_t position, std::int64_t frameCount,
                          std::int64_t tolerance) {
    std::int64_t difference = position - expected;
    if (difference > tolerance) return {difference, 0};
    if (difference < -tolerance) return {0, std::min(-difference, frameCount)};
    return {};
}

} // namespace Platform
