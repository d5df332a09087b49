#include "Editor/CursorTelemetry/CursorMotionSmoothing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace Editor {
namespace {

// The quintic smoothstep, 0 at u ≤ 0 and 1 at u ≥ 1.
double smoothstep(double u) {
    if (u >= 1) return 1;
    if (u < 0) u = 0;
    return u * u * u * (u * (6 * u - 15) + 10);
}

// The spring's time constant in ms, or none when the strength asks for no smoothing.
std::optional<double> timeConstantMs(double smoothing) {
    if (smoothing > 2) return 200.0;
    if (smoothing < 0 || 100 * smoothing < 1 || std::isnan(smoothing)) return std::nullopt;
    return 100 * smoothing;
}

Point rawOrZero(const SmoothedCursorPath::RawPosition& raw, double ms) { return raw(ms).value_or(Point{0, 0}); }

// The spring step, in place: each value is read once, before it is overwritten, so the input can be the output.
template <typename OmegaAt>
void springPassInPlace(std::vector<double>& values, OmegaAt omegaAt, double dt, bool backward) {
    size_t n = values.size();
    if (n < 2) return;
    double p = backward ? values[n - 1] : values[0];
    double v = 0;
    for (size_t k = 1; k < n; ++k) {
        size_t i = backward ? n - 1 - k : k;
        double x = values[i];
        double omega = omegaAt(i);
        double e = std::exp(-omega * dt);
        double d = p - x;
        double a = v + omega * d;
        p = x + e * (d + dt * a);
        v = e * (v - dt * omega * a);
        values[i] = p;
    }
}

} // namespace

std::vector<double> SmoothedCursorPath::springPass(const std::vector<double>& values, const std::vector<double>& omegas,
                                                   double dt, bool backward) {
    std::vector<double> result = values;
    springPassInPlace(
        result, [&](size_t i) { return omegas[i]; }, dt, backward);
    return result;
}

std::pair<std::optional<size_t>, std::optional<size_t>>
SmoothedCursorPath::clickNeighbours(double ms, const std::vector<double>& clickTimes) {
    if (clickTimes.empty()) return {std::nullopt, std::nullopt};
    if (ms < clickTimes.front()) return {std::nullopt, 0};
    size_t before = size_t(std::upper_bound(clickTimes.begin(), clickTimes.end(), ms) - clickTimes.begin()) - 1;
    if (before + 1 < clickTimes.size()) return {before, before + 1};
    return {before, std::nullopt};
}

double SmoothedCursorPath::clickWeight(double ms, const std::vector<double>& clickTimes, double reach) {
    auto [before, after] = clickNeighbours(ms, clickTimes);
    double b = before ? smoothstep((ms - clickTimes[*before]) / reach) : 1;
    double a = after ? smoothstep((clickTimes[*after] - ms) / reach) : 1;
    return 1 - b * a;
}

std::optional<SmoothedCursorPath> SmoothedCursorPath::make(double startMs, double endMs, double smoothing,
                                                           const std::vector<Platform::CursorTelemetryClick>& clicks,
                                                           const RawPosition& raw) {
    auto timeConstant = timeConstantMs(smoothing);
    if (!timeConstant || !std::isfinite(startMs) || !std::isfinite(endMs) || startMs > endMs) return std::nullopt;
    if (endMs - startMs > maximumSpanMs) return std::nullopt;
    double s = *timeConstant;

    SmoothedCursorPath path;
    path.startMs_ = startMs;
    path.endMs_ = endMs;
    path.clickReachMs_ = 4 * s;

    std::map<double, Point> clicksByTime; // a later click at the same time replaces an earlier one
    for (const auto& click : clicks) {
        double time = double(click.timestamp);
        if (time >= startMs && time <= endMs) clicksByTime[time] = {double(click.x), double(click.y)};
    }
    for (const auto& [time, position] : clicksByTime) {
        Point rawPosition = rawOrZero(raw, time);
        path.clickTimes_.push_back(time);
        path.clickOffsets_.push_back({position.x - rawPosition.x, position.y - rawPosition.y});
    }

    size_t n = size_t(std::ceil((endMs - startMs) / stepMs)) + 1;
    auto timeAt = [&](size_t i) { return std::min(endMs, startMs + double(i) * stepMs); };
    path.xs_.resize(n);
    path.ys_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Point p = rawOrZero(raw, timeAt(i));
        path.xs_[i] = p.x;
        path.ys_[i] = p.y;
    }

    // Recomputed per pass rather than stored: a stored table would add half again to the build's peak memory.
    auto omegaAt = [&](size_t i) {
        return 1 / (s * (1 - 0.98 * clickWeight(timeAt(i), path.clickTimes_, path.clickReachMs_)));
    };
    for (auto* values : {&path.xs_, &path.ys_}) {
        springPassInPlace(*values, omegaAt, stepMs, false);
        springPassInPlace(*values, omegaAt, stepMs, true);
    }
    return path;
}

Point SmoothedCursorPath::basePosition(double ms) const {
    size_t n = xs_.size();
    if (n < 2) return {xs_.empty() ? 0 : xs_[0], ys_.empty() ? 0 : ys_[0]};
    double f = std::max((ms - startMs_) / stepMs, 0.0);
    size_t i = std::min(n - 2, size_t(f));
    double w = std::clamp(f - double(i), 0.0, 1.0);
    return {xs_[i] + w * (xs_[i + 1] - xs_[i]), ys_[i] + w * (ys_[i + 1] - ys_[i])};
}

Point SmoothedCursorPath::point(double ms, Point raw) const {
    double t = std::min(endMs_, std::max(startMs_, ms));
    Point base = basePosition(t);
    if (clickTimes_.empty()) return base;

    double weight = clickWeight(t, clickTimes_, clickReachMs_);
    auto [before, after] = clickNeighbours(t, clickTimes_);
    // Never reach past the neighbouring click, so that at a click only its own offset applies.
    double reach = clickReachMs_;
    if (before && after) reach = std::min(reach, clickTimes_[*after] - clickTimes_[*before]);

    Point offset{0, 0};
    if (before) {
        double factor = 1 - smoothstep((t - clickTimes_[*before]) / reach);
        offset.x += clickOffsets_[*before].x * factor;
        offset.y += clickOffsets_[*before].y * factor;
    }
    if (after) {
        double factor = 1 - smoothstep((clickTimes_[*after] - t) / reach);
        offset.x += clickOffsets_[*after].x * factor;
        offset.y += clickOffsets_[*after].y * factor;
    }
    return {base.x + (raw.x - base.x) * weight + offset.x, base.y + (raw.y - base.y) * weight + offset.y};
}

SmoothedCursorPathCache::Path SmoothedCursorPathCache::path(double strength, const Builder& build) {
    std::lock_guard guard(lock_);
    ++useClock_;
    for (auto& entry : entries_) {
        if (entry.strength == strength) {
            entry.lastUse = useClock_;
            return entry.path;
        }
    }
    auto built = build();
    Path result = built ? std::make_shared<const SmoothedCursorPath>(std::move(*built)) : nullptr;
    if (entries_.size() >= maximumStrengths) {
        auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                       [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        entries_.erase(oldest);
    }
    entries_.push_back({strength, result, useClock_});
    return result;
}

size_t SmoothedCursorPathCache::count() const {
    std::lock_guard guard(lock_);
    return entries_.size();
}

std::string displayName(CursorSmoothingLevel level) {
    switch (level) {
    case CursorSmoothingLevel::off:
        return "Off";
    case CursorSmoothingLevel::low:
        return "Low";
    case CursorSmoothingLevel::medium:
        return "Medium";
    case CursorSmoothingLevel::high:
        return "High";
    }
    return "Off";
}

double strength(CursorSmoothingLevel level) {
    switch (level) {
    case CursorSmoothingLevel::off:
        return 0.0;
    case CursorSmoothingLevel::low:
        return 0.2;
    case CursorSmoothingLevel::medium:
        return 0.4;
    case CursorSmoothingLevel::high:
        return 0.8;
    }
    return 0.0;
}

CursorSmoothingLevel nearestCursorSmoothingLevel(double smoothing) {
    CursorSmoothingLevel best = CursorSmoothingLevel::off;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (auto level : allCursorSmoothingLevels) {
        double distance = std::abs(strength(level) - smoothing);
        if (distance < bestDistance) {
            best = level;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace Editor
