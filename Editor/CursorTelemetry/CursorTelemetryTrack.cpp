#include "Editor/CursorTelemetry/CursorTelemetryTrack.h"

#include "Editor/Foundation/Clamping.h"

#include <algorithm>
#include <cmath>

namespace Editor {

CursorTelemetryTrack::CursorTelemetryTrack(const Platform::CursorTelemetryPayload& payload,
                                           std::optional<double> videoDurationSeconds)
    : width_(std::max<int64_t>(payload.width, 1)), height_(std::max<int64_t>(payload.height, 1)),
      samples_(payload.samples), clicks_(payload.clicks), smoothedPaths_(std::make_shared<SmoothedCursorPathCache>()) {
    if (videoDurationSeconds && std::isfinite(*videoDurationSeconds * 1000) && *videoDurationSeconds >= 0)
        videoEndMs_ = *videoDurationSeconds * 1000;
    std::stable_sort(samples_.begin(), samples_.end(),
                     [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });
}

bool CursorTelemetryTrack::operator==(const CursorTelemetryTrack& other) const {
    return width_ == other.width_ && height_ == other.height_ && samples_ == other.samples_ && clicks_ == other.clicks_;
}

double CursorTelemetryTrack::normalizedTimestamp(double ms, bool loops) const {
    if (samples_.empty()) return 0;
    double first = firstMs();
    double last = lastMs();
    if (!loops || !(first < last)) return std::min(std::max(ms, first), last);
    double span = last - first;
    double r = std::fmod(ms - first, span);
    if (r < 0) r += span;
    return first + r;
}

std::optional<Point> CursorTelemetryTrack::interpolatedPoint(double ms, bool loops) const {
    if (samples_.empty()) return std::nullopt;
    double t = normalizedTimestamp(ms, loops);
    const auto& front = samples_.front();
    const auto& back = samples_.back();
    if (t <= double(front.timestamp)) return Point{double(front.x), double(front.y)};
    if (t >= double(back.timestamp)) return Point{double(back.x), double(back.y)};

    size_t lo = 0;
    size_t hi = samples_.size() - 1;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (t > double(samples_[mid].timestamp))
            lo = mid + 1;
        else
            hi = mid;
    }
    size_t i = std::max<size_t>(lo, 1);
    const auto& a = samples_[i - 1];
    const auto& b = samples_[i];
    // In doubles throughout: differences of crafted 64-bit values could overflow as integers.
    double f = (t - double(a.timestamp)) / std::max(double(b.timestamp) - double(a.timestamp), 1.0);
    f = std::clamp(f, 0.0, 1.0);
    return Point{double(a.x) + (double(b.x) - double(a.x)) * f, double(a.y) + (double(b.y) - double(a.y)) * f};
}

SmoothedCursorPathCache::Path CursorTelemetryTrack::smoothedPath(double smoothing) const {
    if (samples_.empty()) return nullptr;
    double key = clampedToRange(smoothing, 0, 2);
    return smoothedPaths_->path(key, [&] {
        return SmoothedCursorPath::make(smoothingStartMs(), smoothingEndMs(), key, clicks_,
                                        [this](double ms) { return interpolatedPoint(ms, false); });
    });
}

double CursorTelemetryTrack::smoothingStartMs() const { return videoEndMs_ ? std::max(firstMs(), 0.0) : firstMs(); }

double CursorTelemetryTrack::smoothingEndMs() const {
    return videoEndMs_ ? std::min(lastMs(), *videoEndMs_) : lastMs();
}

std::optional<Point> CursorTelemetryTrack::point(double seconds, bool loops, double smoothing) const {
    if (samples_.empty() || !std::isfinite(seconds)) return std::nullopt;
    double t = normalizedTimestamp(seconds * 1000, loops);
    auto path = smoothedPath(smoothing);
    if (!path) return interpolatedPoint(t, loops);
    Point raw = interpolatedPoint(t, loops).value_or(Point{0, 0});
    return path->point(t, raw);
}

std::optional<Point> CursorTelemetryTrack::normalizedPointAtOrBefore(double seconds) const {
    if (samples_.empty() || !std::isfinite(seconds)) return std::nullopt;
    double t = std::min(std::max(seconds * 1000, firstMs()), lastMs());
    size_t lo = 0;
    size_t hi = samples_.size() - 1;
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (t >= double(samples_[mid].timestamp))
            lo = mid;
        else
            hi = mid - 1;
    }
    const auto& sample = samples_[lo];
    return Point{std::clamp(double(sample.x) / double(width_), 0.0, 1.0),
                 std::clamp(double(sample.y) / double(height_), 0.0, 1.0)};
}

} // namespace Editor
