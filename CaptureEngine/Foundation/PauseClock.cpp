#include "CaptureEngine/Foundation/PauseClock.h"

namespace CaptureEngine {

using Platform::MediaTime;

void PauseClock::pause(MediaTime hostTime) {
    std::lock_guard guard(lock_);
    if (paused_) return;
    paused_ = true;
    pauseStart_ = hostTime;
}

void PauseClock::resume(MediaTime hostTime) {
    std::lock_guard guard(lock_);
    if (!paused_ || !pauseStart_.isValid()) return;
    accumulatedOffset_ += hostTime - pauseStart_;
    ended_.push_back({pauseStart_, hostTime});
    paused_ = false;
    pauseStart_ = MediaTime::invalid();
}

std::optional<MediaTime> PauseClock::recordingTime(MediaTime hostTime) const {
    std::lock_guard guard(lock_);
    if (paused_ && (!pauseStart_.isValid() || hostTime >= pauseStart_)) return std::nullopt;
    // Late arrivals are rare and recent, so walking back from the newest pause stops at once.
    MediaTime offset = accumulatedOffset_;
    for (auto pause = ended_.rbegin(); pause != ended_.rend() && hostTime < pause->end; ++pause) {
        if (hostTime >= pause->start) return std::nullopt;
        offset = offset - (pause->end - pause->start);
    }
    return hostTime - offset;
}

MediaTime PauseClock::recordedUpTo(MediaTime hostTime) const {
    std::lock_guard guard(lock_);
    if (!paused_) return hostTime - accumulatedOffset_;
    return pauseStart_.isValid() ? pauseStart_ - accumulatedOffset_ : MediaTime::invalid();
}

MediaTime PauseClock::totalPaused(MediaTime hostTime) const {
    std::lock_guard guard(lock_);
    if (paused_ && pauseStart_.isValid()) return accumulatedOffset_ + max(hostTime - pauseStart_, MediaTime::zero());
    return accumulatedOffset_;
}

bool PauseClock::isPaused() const {
    std::lock_guard guard(lock_);
    return paused_;
}

} // namespace CaptureEngine
