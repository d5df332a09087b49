#include "CaptureEngine/CursorTelemetryLog.h"

#include "CaptureEngine/WindowCapture.h"

#include <cmath>
#include <limits>

namespace CaptureEngine {

using Platform::MediaTime;
using Platform::Point;
using Platform::Rect;

namespace {

const MediaTime sampleInterval(1, 60);
const MediaTime doubleClickInterval(1, 2);

// Nearest integer, halves away from zero; what cannot be held becomes 0 or the nearest end of the range.
int64_t rounded(double value) {
    if (std::isnan(value)) return 0;
    constexpr double limit = 9.2e18;
    if (value >= limit) return std::numeric_limits<int64_t>::max();
    if (value <= -limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::round(value));
}

} // namespace

CursorTelemetryLog::CursorTelemetryLog(Rect region, LiveRegion liveRegion, PointerSource source,
                                       std::shared_ptr<PauseClock> pauseClock)
    : region_(region), liveRegion_(std::move(liveRegion)), source_(std::move(source)),
      pauseClock_(std::move(pauseClock)) {}

std::optional<MediaTime> CursorTelemetryLog::recordingTime(MediaTime hostTime) const {
    if (!pauseClock_) return hostTime;
    return pauseClock_->recordingTime(hostTime);
}

void CursorTelemetryLog::followButtons(const CursorTelemetrySnapshot& snapshot) {
    previousLeft_ = snapshot.leftDown;
    previousRight_ = snapshot.rightDown;
}

void CursorTelemetryLog::tick(MediaTime hostTime) {
    const auto time = recordingTime(hostTime);
    const CursorTelemetrySnapshot snapshot = source_();
    if (!time) {
        pendingLeftPress_ = pendingRightPress_ = false;
        pendingEventPresses_.clear();
        followButtons(snapshot);
        return;
    }
    const Rect region = liveRegion_ ? liveRegion_() : region_;
    rawSamples_.push_back({*time, snapshot.location, region});

    bool left, right;
    if (clicksFromEvents_) {
        left = pendingEventPresses_.count("left") > 0;
        right = pendingEventPresses_.count("right") > 0;
        pendingEventPresses_.clear();
    } else {
        left = pendingLeftPress_ || (snapshot.leftDown && !previousLeft_);
        right = pendingRightPress_ || (snapshot.rightDown && !previousRight_);
        // One count per tick even when both buttons were pressed and released since the last one.
        if ((pendingLeftPress_ && !snapshot.leftDown) || (pendingRightPress_ && !snapshot.rightDown))
            ++caughtBetweenSamples_;
    }
    pendingLeftPress_ = pendingRightPress_ = false;
    followButtons(snapshot);
    if (left) emitClick("left", *time, snapshot.location, region);
    if (right) emitClick("right", *time, snapshot.location, region);
}

void CursorTelemetryLog::pollButtons(MediaTime hostTime) {
    const bool paused = !recordingTime(hostTime);
    const CursorTelemetrySnapshot snapshot = source_();
    if (paused) {
        pendingLeftPress_ = pendingRightPress_ = false;
    } else {
        if (snapshot.leftDown && !previousLeft_) pendingLeftPress_ = true;
        if (snapshot.rightDown && !previousRight_) pendingRightPress_ = true;
    }
    followButtons(snapshot);
}

void CursorTelemetryLog::handleClickEvent(const ClickEvent& event) {
    if (!clicksFromEvents_) return;
    if (event.kind == ClickEvent::Kind::down) {
        handlePress(event);
        return;
    }
    auto press = pressStarts_.find(event.button);
    if (press == pressStarts_.end()) return; // its press came during a pause or before events started
    if (event.hostTime - press->second < sampleInterval) ++caughtBetweenSamples_;
    pressStarts_.erase(press);
}

void CursorTelemetryLog::handlePress(const ClickEvent& event) {
    const auto time = recordingTime(event.hostTime);
    if (!time) return;
    pressStarts_[event.button] = event.hostTime;
    if (rawSamples_.empty() || rawSamples_.back().time < *time) {
        pendingEventPresses_.insert(event.button);
        return;
    }
    // The event came in after samples later than the press: place it at the earliest of them.
    size_t index = rawSamples_.size() - 1;
    while (index > 0 && rawSamples_[index - 1].time >= *time) --index;
    const RawSample& sample = rawSamples_[index];
    emitClick(event.button, sample.time, sample.point, sample.region);
}

void CursorTelemetryLog::emitClick(const std::string& button, MediaTime time, Point location, Rect region) {
    int64_t count = 1;
    if (lastClick_ && lastClick_->button == button && time - lastClick_->time < doubleClickInterval)
        count = lastClick_->count + 1;
    lastClick_ = LastClick{button, time, count};
    rawClicks_.push_back({time, location, region, button, count});
}

CursorTelemetryPayload CursorTelemetryLog::payload(Rect region, const std::vector<RawSample>& samples,
                                                   const std::vector<RawClick>& clicks, MediaTime videoStart) {
    CursorTelemetryPayload payload;
    payload.width = rounded(region.width);
    payload.height = rounded(region.height);
    // Milliseconds from the first frame; nullopt for records before it or when either time is not a number.
    auto timestamp = [&](MediaTime time) -> std::optional<int64_t> {
        const double seconds = (time - videoStart).seconds();
        if (!(seconds >= 0)) return std::nullopt;
        return rounded(seconds * 1000);
    };
    auto position = [&](Point point, Rect at) { return WindowCaptureMapper::mapToPayload(point, at, region); };
    for (const auto& sample : samples) {
        auto milliseconds = timestamp(sample.time);
        if (!milliseconds) continue;
        Point where = position(sample.point, sample.region);
        payload.samples.push_back({rounded(where.x), rounded(where.y), *milliseconds, "arrow"});
    }
    for (const auto& click : clicks) {
        auto milliseconds = timestamp(click.time);
        if (!milliseconds) continue;
        Point where = position(click.point, click.region);
        payload.clicks.push_back({rounded(where.x), rounded(where.y), *milliseconds, click.button, click.clickCount});
    }
    return payload;
}

} // namespace CaptureEngine
