#pragma once

// The pointer's path over the screen video, from a take's telemetry file: linear interpolation between the
// samples, optional looping, normalised look-ups for the zoom focus and smoothed positions for the drawn cursor.
//
// A track is an immutable value except for its cache of smoothed paths, which every copy shares and which is
// guarded by its own lock, so the compositor's rendering threads and the export may ask at the same time.
// Public operations take seconds; inside, times are the samples' milliseconds. Positions are the telemetry's
// points (the units of `width` and `height`).

#include "Editor/CursorTelemetry/CursorMotionSmoothing.h"
#include "Editor/Foundation/Geometry.h"
#include "Platform/foundation/CursorTelemetry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Editor {

class CursorTelemetryTrack {
public:
    // Width and height below 1 become 1; samples are sorted by time (equal times keep file order).
    // `videoDurationSeconds` is the length of the screen video the track belongs to, when known: smoothed paths
    // then span the video's time at most (nothing before 0 or after its end is ever drawn), so a file whose
    // samples run far beyond it costs no more than the video. A duration that is not finite and at least 0
    // counts as unknown.
    explicit CursorTelemetryTrack(const Platform::CursorTelemetryPayload& payload,
                                  std::optional<double> videoDurationSeconds = std::nullopt);

    int64_t width() const { return width_; }
    int64_t height() const { return height_; }
    const std::vector<Platform::CursorTelemetrySample>& samples() const { return samples_; }
    const std::vector<Platform::CursorTelemetryClick>& clicks() const { return clicks_; }

    // The position drawn at `seconds`: smoothed when `smoothing` gives a path, else interpolated. With `loops`
    // the time wraps over the samples' span, else it is clamped to it. None without samples or for a time that
    // is not finite.
    std::optional<Point> point(double seconds, bool loops, double smoothing) const;

    // The smoothed path for a strength (clamped to 0 … 2, NaN as 0), built once and then served from the shared
    // cache; none without samples or for a strength below 0.01. Blocks while another caller builds a path.
    SmoothedCursorPathCache::Path smoothedPath(double smoothing) const;

    // The last sample at or before `seconds` (clamped to the samples' span) as fractions of width and height,
    // each clamped to 0 … 1; no interpolation, no looping. None without samples or for a time that is not finite.
    std::optional<Point> normalizedPointAtOrBefore(double seconds) const;

    // The cache every copy of this track shares.
    const SmoothedCursorPathCache& smoothedPaths() const { return *smoothedPaths_; }

    // The cache is not compared.
    bool operator==(const CursorTelemetryTrack& other) const;

private:
    double normalizedTimestamp(double ms, bool loops) const;
    std::optional<Point> interpolatedPoint(double ms, bool loops) const;
    double firstMs() const { return double(samples_.front().timestamp); }
    double lastMs() const { return double(samples_.back().timestamp); }
    double smoothingStartMs() const;
    double smoothingEndMs() const;

    int64_t width_;
    int64_t height_;
    std::vector<Platform::CursorTelemetrySample> samples_;
    std::vector<Platform::CursorTelemetryClick> clicks_;
    std::optional<double> videoEndMs_;
    std::shared_ptr<SmoothedCursorPathCache> smoothedPaths_;
};

} // namespace Editor
