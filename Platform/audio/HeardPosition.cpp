#include "Platform/audio/HeardPosition.h"

#include <algorithm>

namespace Platform {

std::optional<double> HeardPosition::at(double hostSeconds, double writtenSeconds) {
    if (!last_) return std::nullopt;
    double heard = last_->takenSeconds - last_->latencySeconds;
    if (last_->playing) heard += std::max(0.0, hostSeconds - last_->hostSeconds);
    heard_ = std::max(heard_, std::min(heard, writtenSeconds));
    return heard_;
}

} // namespace Platform
