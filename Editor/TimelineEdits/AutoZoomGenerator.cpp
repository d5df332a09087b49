#include "Editor/TimelineEdits/AutoZoomGenerator.h"

#include "Editor/Foundation/Clamping.h"
#include "Editor/Timeline/TimelineBounds.h"
#include "Editor/Timeline/TimelineZoomAnimationPreset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace Editor::AutoZoomGenerator {
namespace {

using Config = TimelineZoomAnimationConfiguration;
using Click = Platform::CursorTelemetryClick;
using Sample = Platform::CursorTelemetrySample;

// A proposed zoom before it becomes a region. Times in milliseconds, focus normalized.
struct ZoomCandidate {
    int64_t startTimestamp = 0;
    double focusX = 0.5;
    double focusY = 0.5;
    int64_t endTimestamp = 0;
    double confidence = 0;
    std::optional<int64_t> sourceClickTimestamp; // the run's last click; none for lingering pointer candidates
};

// Where the pointer is looked at after a click: from 80 ms (the hand is still on the button) to 2 s later.
constexpr int64_t afterClickFrom = 80;
constexpr int64_t afterClickTo = 2000;
// Lingering pointer: a window of at most 2.2 s, at least 0.9 s, kept 0.5 s clear of any click.
constexpr int64_t activityWindow = 2200;
constexpr int64_t activityShortest = 900;
constexpr int64_t activityClickClearance = 500;
constexpr std::size_t activityLeastSamples = 8;
constexpr std::size_t activityStride = 4;
// The most samples one click's score, or one lingering window, looks at. A 60 Hz track has some 115 in the two
// seconds after a click and some 130 in a window; a crafted one may pack millions into them, and then an even
// spread of this many stands for them all, so that no track costs more than its clicks and length allow.
constexpr std::size_t scoredSamplesAtMost = 1024;
constexpr std::size_t windowSamplesAtMost = 256;

struct Area {
    double width;
    double height;
};

// Pointer times come from a file: a crafted one may hold timestamps near the 64-bit limit, where adding a window
// would wrap around to a negative time and shrink every range to nothing.
int64_t later(int64_t time, int64_t by) {
    int64_t result = 0;
    if (__builtin_add_overflow(time, by, &result)) return by > 0 ? INT64_MAX : INT64_MIN;
    return result;
}

double clampedFocus(double value, const Config& config) {
    return clampedToRange(value, config.focusMin, config.focusMax);
}

template <typename T>
std::vector<T> keptInTimeOrder(const std::vector<T>& items) {
    std::vector<T> kept;
    std::copy_if(items.begin(), items.end(), std::back_inserter(kept),
                 [](const T& item) { return item.timestamp >= 0; });
    std::stable_sort(kept.begin(), kept.end(), [](const T& a, const T& b) { return a.timestamp < b.timestamp; });
    return kept;
}

// `items` as they stand when they already are kept in time order (a recorder's track always is, and a day's holds
// millions of samples: a copy and a sort of them cost seconds and half a gigabyte), else a kept copy in `copy`.
template <typename T>
const std::vector<T>& inTimeOrder(const std::vector<T>& items, std::vector<T>& copy) {
    const bool kept = items.empty() || items.front().timestamp >= 0;
    if (kept &&
        std::is_sorted(items.begin(), items.end(), [](const T& a, const T& b) { return a.timestamp < b.timestamp; }))
        return items;
    copy = keptInTimeOrder(items);
    return copy;
}

// Runs of clicks, each click at most `mergeThresholdSeconds` after the one before it.
std::vector<std::vector<Click>> clusteredClicks(const std::vector<Click>& clicks, double mergeThresholdSeconds) {
    std::vector<std::vector<Click>> runs;
    for (const Click& click : clicks) {
        if (!runs.empty() && double(click.timestamp - runs.back().back().timestamp) / 1000 <= mergeThresholdSeconds)
            runs.back().push_back(click);
        else
            runs.push_back({click});
    }
    return runs;
}

// The samples with a timestamp within [from, to]; `samples` is in time order.
std::pair<std::size_t, std::size_t> samplesBetween(const std::vector<Sample>& samples, int64_t from, int64_t to) {
    auto first = std::lower_bound(samples.begin(), samples.end(), from,
                                  [](const Sample& sample, int64_t time) { return sample.timestamp < time; });
    auto last = std::upper_bound(first, samples.end(), to,
                                 [](int64_t time, const Sample& sample) { return time < sample.timestamp; });
    return {std::size_t(first - samples.begin()), std::size_t(last - samples.begin())};
}

struct ClickScore {
    double confidence;
    int64_t end;
};

// Every how many samples to look at so that at most `most` of `count` are looked at; 1 up to `most`.
std::size_t spreadStep(std::size_t count, std::size_t most) {
    return std::max<std::size_t>(1, (count + most - 1) / most);
}

// How sure a click is a moment worth a zoom, from what the pointer did in the two seconds after it.
ClickScore scoreClick(const Click& click, const std::vector<Sample>& samples, Area area) {
    auto [first, last] =
        samplesBetween(samples, later(click.timestamp, afterClickFrom), later(click.timestamp, afterClickTo));
    if (first == last) return {click.clickCount >= 2 ? 0.82 : 0.55, click.timestamp};
    const std::size_t step = spreadStep(last - first, scoredSamplesAtMost);
    double largest = 0, sumX = 0, sumY = 0;
    for (std::size_t i = first; i < last; i += step) {
        // In doubles: differences of crafted 64-bit positions could overflow as integers.
        double dx = std::abs(double(samples[i].x) - double(click.x)) / area.width;
        double dy = std::abs(double(samples[i].y) - double(click.y)) / area.height;
        largest = std::max(largest, std::hypot(dx, dy));
        sumX += dx;
        sumY += dy;
    }
    // The spread's sums stand for the sums over every sample (a step of 1 changes nothing).
    sumX *= double(step);
    sumY *= double(step);
    const Sample& final = samples[last - 1];
    if (click.clickCount >= 2) return {0.88, final.timestamp};
    if (sumX > 0.06 && sumX > 1.8 * sumY) return {0.86, final.timestamp}; // mostly sideways: reading along a line
    if ((double(final.y) - double(click.y)) / area.height > 0.035 && sumY > 1.35 * sumX)
        return {0.78, final.timestamp}; // mostly downwards: scrolling through what the click opened
    if (largest < 0.018) return {0.7, std::min(later(click.timestamp, 900), final.timestamp)};
    if (last - first < 3 || largest <= 0.16) return {0.64, std::min(later(click.timestamp, 700), final.timestamp)};
    return {0.38, final.timestamp}; // the pointer went far away: the click was on the way elsewhere
}

ZoomCandidate runCandidate(const std::vector<Click>& run, const std::vector<Sample>& samples, Area area,
                           const Config& config) {
    double best = 0;
    int64_t end = run.back().timestamp;
    double focusX = double(run.back().x) / area.width, focusY = double(run.back().y) / area.height;
    for (const Click& click : run) {
        ClickScore score = scoreClick(click, samples, area);
        if (score.confidence >= best) { // a tie goes to the later click
            best = score.confidence;
            focusX = double(click.x) / area.width;
            focusY = double(click.y) / area.height;
            end = std::max(score.end, click.timestamp);
        } else {
            end = std::max(end, score.end);
        }
    }
    double runBonus = std::min(double(run.size() - 1) * 0.06, 0.18);
    return {run.front().timestamp,          clampedFocus(focusX, config), clampedFocus(focusY, config), end,
            std::min(best + runBonus, 1.0), run.back().timestamp};
}

// A pointer that lingered in a small area, or moved slowly down it, for a while without clicking: the samples
// [first, last), every `step`th of them looked at.
std::optional<ZoomCandidate> cursorActivityCandidate(const std::vector<Sample>& samples, std::size_t first,
                                                     std::size_t last, std::size_t step, Area area,
                                                     const Config& config) {
    if (last - first < activityLeastSamples) return std::nullopt;
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300, path = 0;
    for (std::size_t i = first; i < last; i += step) {
        double x = double(samples[i].x) / area.width, y = double(samples[i].y) / area.height;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        if (i > first)
            path += std::hypot((double(samples[i].x) - double(samples[i - step].x)) / area.width,
                               (double(samples[i].y) - double(samples[i - step].y)) / area.height);
    }
    // Kept samples are in time order from 0 on: the difference cannot overflow.
    int64_t lasting = samples[last - 1].timestamp - samples[first].timestamp;
    double lengthBonus = double(lasting) / 10000;
    if (lasting < activityShortest || path < 0.018 || path > 0.75) return std::nullopt;
    double spanX = maxX - minX, spanY = maxY - minY;
    double confidence = 0;
    if (spanY >= 0.055 && spanY <= 0.32 && spanX <= 0.12)
        confidence = lengthBonus < 0.12 ? std::min(lengthBonus + 0.56, 1.0) : 0.68;
    else if (std::max(spanX, spanY) <= 0.13)
        confidence = lengthBonus < 0.12 ? std::min(lengthBonus + 0.42, 1.0) : 0.54;
    else
        return std::nullopt;
    return ZoomCandidate{samples[first].timestamp,
                         clampedFocus((minX + maxX) / 2, config),
                         clampedFocus((minY + maxY) / 2, config),
                         samples[last - 1].timestamp,
                         confidence,
                         std::nullopt};
}

// Whether a click lies within [from, to]; `clicks` is in time order.
bool clickBetween(const std::vector<Click>& clicks, int64_t from, int64_t to) {
    auto first = std::lower_bound(clicks.begin(), clicks.end(), from,
                                  [](const Click& click, int64_t time) { return click.timestamp < time; });
    return first != clicks.end() && first->timestamp <= to;
}

std::vector<ZoomCandidate> activityCandidates(const std::vector<Sample>& samples, const std::vector<Click>& clicks,
                                              Area area, const Config& config) {
    std::vector<ZoomCandidate> found;
    std::size_t i = 0;
    while (i < samples.size()) {
        int64_t from = samples[i].timestamp;
        std::size_t after = samplesBetween(samples, from, later(from, activityWindow)).second;
        int64_t to = samples[after - 1].timestamp;
        // A dense window is looked at in a spread, and the next one starts as many samples on as it skipped.
        const std::size_t step = spreadStep(after - i, windowSamplesAtMost);
        std::optional<ZoomCandidate> candidate;
        if (to >= later(from, activityShortest) &&
            !clickBetween(clicks, later(from, -activityClickClearance), later(to, activityClickClearance)))
            candidate = cursorActivityCandidate(samples, i, after, step, area, config);
        if (!candidate) {
            i += activityStride * step;
            continue;
        }
        found.push_back(*candidate);
        i = after;
    }
    return found;
}

std::vector<TimelineZoomRegion> regions(const std::vector<ZoomCandidate>& candidates, double duration,
                                        TimelineZoomAnimationPreset preset, const Config& config) {
    std::vector<TimelineZoomRegion> built;
    for (const ZoomCandidate& candidate : candidates) {
        double start = std::max(double(candidate.startTimestamp) / 1000 - config.leadIn, 0.0);
        double end = std::min(config.holdAfter + double(candidate.endTimestamp) / 1000, duration);
        if (!built.empty()) start = std::max(start, built.back().span.end + config.minimumGap);
        if (end - start < config.minimumDuration) continue;
        TimelineZoomRegion region;
        region.id = QUuid::createUuid();
        region.span = TimelineSpan{start, end}.normalized(duration, config.minimumDuration);
        region.depth = config.depth;
        region.focusX = clampedFocus(candidate.focusX, config);
        region.focusY = clampedFocus(candidate.focusY, config);
        region.mode = TimelineZoomMode::automatic;
        region.animationPreset = preset;
        region.sourceClickTimestamp = candidate.sourceClickTimestamp;
        built.push_back(region);
    }
    return built;
}

} // namespace

std::vector<TimelineZoomRegion> generate(const Platform::CursorTelemetryPayload& telemetry, double duration,
                                         TimelineZoomAnimationPreset preset) {
    if (!std::isfinite(duration) || duration <= 0 || telemetry.width < 1 || telemetry.height < 1) return {};
    const Config& config = configuration(preset);
    const Area area{double(telemetry.width), double(telemetry.height)};
    std::vector<Click> clickCopy;
    std::vector<Sample> sampleCopy;
    const auto& clicks = inTimeOrder(telemetry.clicks, clickCopy);
    const auto& samples = inTimeOrder(telemetry.samples, sampleCopy);

    std::vector<ZoomCandidate> candidates;
    for (const auto& run : clusteredClicks(clicks, config.clickMergeGap))
        candidates.push_back(runCandidate(run, samples, area, config));
    if (preset == TimelineZoomAnimationPreset::guided && samples.size() >= activityLeastSamples) {
        auto lingering = activityCandidates(samples, clicks, area, config);
        candidates.insert(candidates.end(), lingering.begin(), lingering.end());
    }
    std::erase_if(candidates, [&](const ZoomCandidate& c) { return c.confidence < config.minimumConfidence; });
    // A day-long take clicked every second proposes tens of thousands: only the surest are kept, as many as a
    // document's zoom list keeps, so that what is made is what the next opening reads back.
    if (candidates.size() > TimelineBounds::generatedZooms) {
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const ZoomCandidate& a, const ZoomCandidate& b) { return a.confidence > b.confidence; });
        candidates.resize(TimelineBounds::generatedZooms);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const ZoomCandidate& a, const ZoomCandidate& b) {
        return a.startTimestamp != b.startTimestamp ? a.startTimestamp < b.startTimestamp
                                                    : a.endTimestamp < b.endTimestamp;
    });
    return regions(candidates, duration, preset, config);
}

} // namespace Editor::AutoZoomGenerator
