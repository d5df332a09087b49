#pragma once

// Smoothing of the recorded pointer path, so that the drawn cursor glides instead of following every jitter.
//
// A path resamples the raw track (the telemetry samples interpolated linearly) every 1000/240 ms and runs each
// coordinate through a critically damped spring, forward and then backward (which cancels the lag of a single
// pass). Near clicks the spring stiffens up to fifty-fold, and a lookup blends back toward the raw position and
// adds the click's offset, so that at the instant of a click the cursor stands exactly where the click was
// recorded. Times are milliseconds of the screen video; positions are in the telemetry's points.
//
// A path is immutable once built and may be read from any thread. Building one costs a raw lookup and a few
// dozen operations per resampled instant and holds two doubles per instant, so a track caches its paths per
// strength (`SmoothedCursorPathCache`) and builds none for a span longer than `maximumSpanMs`.

#include "Editor/Foundation/Geometry.h"
#include "Platform/foundation/CursorTelemetry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Editor {

class SmoothedCursorPath {
public:
    // The raw pointer position at a time in milliseconds, or none (counted as (0, 0)).
    using RawPosition = std::function<std::optional<Point>(double)>;

    static constexpr double stepMs = 1000.0 / 240.0;
    // The recorder's limit for one take. A longer span (only a crafted file has one) gets no path, and callers
    // draw the raw position: a path holds 16 bytes per 1/240 s, about 330 MB for 24 hours.
    static constexpr double maximumSpanMs = 24.0 * 60 * 60 * 1000;

    // No path when the strength is below 0.01, negative or NaN, when a bound is not finite, when start > end,
    // or when the span exceeds `maximumSpanMs`. A strength above 2 counts as 2. `raw` is called synchronously and
    // not kept. Only the x, y and timestamp of the clicks are read.
    static std::optional<SmoothedCursorPath> make(double startMs, double endMs, double smoothing,
                                                  const std::vector<Platform::CursorTelemetryClick>& clicks,
                                                  const RawPosition& raw);

    // The position to draw at `ms` (clamped to the span), given the raw position at that same time.
    Point point(double ms, Point raw) const;

    double startMs() const { return startMs_; }
    double endMs() const { return endMs_; }
    const std::vector<double>& xs() const { return xs_; } // at t_i = min(endMs, startMs + i × stepMs)
    const std::vector<double>& ys() const { return ys_; }
    const std::vector<double>& clickTimes() const { return clickTimes_; }    // distinct, ascending, in the span
    const std::vector<Point>& clickOffsets() const { return clickOffsets_; } // click position − raw position
    double clickReachMs() const { return clickReachMs_; }

    // The building blocks, pure and exposed for their tests.
    // One exact step per sample of a critically damped spring following `values`, with stiffness `omegas[i]`
    // (per ms) and step `dt` ms, visiting the indices upwards or downwards.
    static std::vector<double> springPass(const std::vector<double>& values, const std::vector<double>& omegas,
                                          double dt, bool backward);
    // The clicks around `ms`: the last at or before it and the one after that (or the first when `ms` precedes
    // every click).
    static std::pair<std::optional<size_t>, std::optional<size_t>>
    clickNeighbours(double ms, const std::vector<double>& clickTimes);
    // 1 at a click, falling with a quintic smoothstep to 0 one reach away from the clicks on both sides.
    static double clickWeight(double ms, const std::vector<double>& clickTimes, double reach);

private:
    SmoothedCursorPath() = default;
    Point basePosition(double ms) const;

    double startMs_ = 0;
    double endMs_ = 0;
    std::vector<double> xs_;
    std::vector<double> ys_;
    std::vector<double> clickTimes_;
    std::vector<Point> clickOffsets_;
    double clickReachMs_ = 0;
};

// The paths of one track, shared by all copies of the track. At most `maximumStrengths` strengths are kept; the
// least recently used one is dropped to make room (a later request builds it again). Paths are handed out as
// shared pointers, so a dropped path stays valid for whoever holds it.
class SmoothedCursorPathCache {
public:
    static constexpr size_t maximumStrengths = 4; // the editor's levels "Low", "Medium", "High" plus one more
    using Path = std::shared_ptr<const SmoothedCursorPath>;
    using Builder = std::function<std::optional<SmoothedCursorPath>()>;

    // The entry for `strength`, or, on a miss, the result of `build` stored under it (also when there is no
    // path, so that it is not tried again). Holds the lock for the build too: concurrent callers asking for
    // any strength wait for it rather than building twice. Blocks while another caller builds.
    Path path(double strength, const Builder& build);

    size_t count() const;

private:
    struct Entry {
        double strength;
        Path path;
        uint64_t lastUse;
    };

    mutable std::mutex lock_;
    std::vector<Entry> entries_; // guarded by lock_
    uint64_t useClock_ = 0;      // guarded by lock_
};

// The four named smoothing strengths the editor offers.
enum class CursorSmoothingLevel { off, low, medium, high };

inline constexpr std::array<CursorSmoothingLevel, 4> allCursorSmoothingLevels{
    CursorSmoothingLevel::off, CursorSmoothingLevel::low, CursorSmoothingLevel::medium, CursorSmoothingLevel::high};

std::string displayName(CursorSmoothingLevel level); // "Off", "Low", "Medium", "High"
double strength(CursorSmoothingLevel level);         // 0, 0.2, 0.4, 0.8
// The level nearest to a smoothing value; ties go to the lower level and NaN gives off.
CursorSmoothingLevel nearestCursorSmoothingLevel(double smoothing);

} // namespace Editor
