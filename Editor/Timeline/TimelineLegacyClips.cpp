#include "Editor/Timeline/TimelineLegacyClips.h"

#include "Editor/Timeline/TimelineClipList.h"

#include <QByteArray>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>

namespace Editor {
namespace {

// Boundaries closer than this are one boundary, and pieces or gaps no longer than this are dropped.
constexpr double mergeDistance = 0.001;
// How far clips may overlap or overrun the recording and still be written in legacy form.
constexpr double legacyTolerance = 0.0005;
// Derived trim region ids count from here, clear of any clip index.
constexpr int64_t firstTrimIndex = 1000000;

bool usableDuration(double duration) { return std::isfinite(duration) && duration > 0; }

// Sorted ascending, keeping a value only when it is more than 0.001 above the last one kept.
std::vector<double> sortedDistinct(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::vector<double> kept;
    for (double value : values)
        if (kept.empty() || value - kept.back() > mergeDistance) kept.push_back(value);
    return kept;
}

std::vector<TimelineSpan> keptTrimSpans(const std::vector<TimelineTrimRegion>& trimRegions, double duration) {
    std::vector<TimelineSpan> spans;
    for (const auto& region : trimRegions) {
        TimelineSpan span{std::min(std::max(region.span.start, 0.0), duration),
                          std::min(std::max(region.span.end, 0.0), duration)};
        if (span.end - span.start > mergeDistance) spans.push_back(span);
    }
    std::stable_sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return spans;
}

bool expressibleInLegacyForm(const std::vector<TimelineClip>& clips, double duration) {
    if (!usableDuration(duration) || clips.empty()) return false;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const TimelineClip& clip = clips[i];
        if (clip.source || clip.sound || clip.cameraHidden || clip.cameraFullScreen) return false;
        if (i > 0 && clip.start < clips[i - 1].end - legacyTolerance) return false;
    }
    return clips.front().start >= -legacyTolerance && clips.back().end <= duration + legacyTolerance;
}

std::vector<TimelineTrimRegion> gapsBetween(const std::vector<TimelineClip>& clips, double duration) {
    std::vector<TimelineSpan> gaps;
    double cursor = 0;
    for (const auto& clip : clips) {
        if (clip.start - cursor > mergeDistance) gaps.push_back({cursor, clip.start});
        cursor = clip.end;
    }
    if (duration - cursor > mergeDistance) gaps.push_back({cursor, duration});
    std::vector<TimelineTrimRegion> regions;
    for (std::size_t i = 0; i < gaps.size(); ++i)
        regions.push_back({TimelineClipList::derivedID(firstTrimIndex + int64_t(i), gaps[i].start), gaps[i]});
    return regions;
}

// The step of the first clip, in list order, that plays across the middle of each piece; pieces no clip plays
// across, or whose clip's speed is not finite, keep the default. The pieces come in ascending order, so one sweep
// finds them all: a clip becomes a candidate once it starts before a middle, and drops out for good once a middle
// reaches its end. (A search of every clip for every piece made saving 100,000 clips take half a minute.)
std::map<int64_t, double> speedsOfPieces(const std::vector<TimelineClip>& clips, double duration,
                                         const std::vector<double>& splitTimes) {
    std::vector<std::size_t> byStart;
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (!std::isnan(clips[i].start)) byStart.push_back(i);
    std::stable_sort(byStart.begin(), byStart.end(),
                     [&](std::size_t a, std::size_t b) { return clips[a].start < clips[b].start; });
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> candidates; // list positions
    std::size_t nextToStart = 0;
    std::map<int64_t, double> speeds;
    for (const auto& segment : TimelineClipSegment::segments(duration, splitTimes, {})) {
        double middle = (segment.start + segment.end) * 0.5;
        while (nextToStart < byStart.size() && clips[byStart[nextToStart]].start < middle)
            candidates.push(byStart[nextToStart++]);
        while (!candidates.empty() && !(middle < clips[candidates.top()].end)) candidates.pop();
        if (candidates.empty() || !std::isfinite(clips[candidates.top()].speed)) continue;
        double step = TimelineClipSpeed::normalized(clips[candidates.top()].speed);
        if (step != 1) speeds[segment.index] = step;
    }
    return speeds;
}

} // namespace

std::vector<TimelineClipSegment> TimelineClipSegment::segments(double duration, const std::vector<double>& splitTimes,
                                                               const std::map<int64_t, double>& clipSpeeds) {
    if (!usableDuration(duration)) return {{0, 0, 0, 1}};
    std::vector<double> boundaries;
    auto addBoundary = [&](double value) {
        double clamped = std::min(std::max(value, 0.0), duration);
        if (!std::isnan(value)) boundaries.push_back(clamped);
    };
    addBoundary(0);
    addBoundary(duration);
    for (double time : splitTimes) addBoundary(time);
    auto taken = sortedDistinct(std::move(boundaries));
    std::vector<TimelineClipSegment> result;
    for (std::size_t i = 0; i + 1 < taken.size(); ++i) {
        if (!(taken[i + 1] - taken[i] > mergeDistance)) continue;
        auto speed = clipSpeeds.find(int64_t(i));
        double value = speed == clipSpeeds.end() ? 1.0 : TimelineClipSpeed::normalized(speed->second);
        result.push_back({int64_t(i), taken[i], taken[i + 1], value});
    }
    return result;
}

std::vector<TimelineClip> TimelineClipList::fromLegacy(const std::vector<TimelineTrimRegion>& trimRegions,
                                                       const std::vector<double>& splitTimes,
                                                       const std::map<int64_t, double>& clipSpeeds, double duration) {
    if (!usableDuration(duration)) return {};
    auto spans = keptTrimSpans(trimRegions, duration);
    std::vector<TimelineClip> clips;
    auto append = [&](double start, double end, double speed) {
        clips.push_back({derivedID(int64_t(clips.size()), start), start, end, speed, {}, {}, {}, {}});
    };
    // The trims that start at or before a piece only push its first clip's start to the latest of their ends;
    // the others are walked in order. The pieces ascend, so each trim is walked for one piece at most.
    std::size_t begun = 0;
    double begunEnd = -std::numeric_limits<double>::infinity();
    for (const auto& segment : TimelineClipSegment::segments(duration, splitTimes, clipSpeeds)) {
        for (; begun < spans.size() && spans[begun].start <= segment.start; ++begun)
            begunEnd = std::max(begunEnd, spans[begun].end);
        double cursor = std::max(segment.start, begunEnd);
        for (std::size_t i = begun; i < spans.size() && spans[i].start < segment.end; ++i) {
            const TimelineSpan& span = spans[i];
            if (!(cursor < span.end)) continue;
            if (span.start - cursor > mergeDistance) append(cursor, std::min(segment.end, span.start), segment.speed);
            cursor = std::max(cursor, span.end);
        }
        if (segment.end - cursor > mergeDistance) append(cursor, segment.end, segment.speed);
    }
    return clips;
}

QUuid TimelineClipList::derivedID(int64_t index, double start) {
    QByteArray bytes(16, '\0');
    auto indexBits = std::bit_cast<uint64_t>(index);
    auto startBits = std::bit_cast<uint64_t>(start);
    for (int i = 0; i < 8; ++i) {
        bytes[i] = char((indexBits >> (56 - 8 * i)) & 0xFF);
        bytes[8 + i] = char((startBits >> (56 - 8 * i)) & 0xFF);
    }
    bytes[6] = char(0x80 | (uint8_t(bytes[6]) & 0x0F));
    return QUuid::fromRfc4122(bytes);
}

std::optional<TimelineLegacyCut> TimelineClipList::legacy(const std::vector<TimelineClip>& clips, double duration) {
    if (!expressibleInLegacyForm(clips, duration)) return std::nullopt;
    std::vector<double> edges;
    for (const auto& clip : clips)
        for (double edge : {clip.start, clip.end})
            if (mergeDistance < edge && edge < duration - mergeDistance) edges.push_back(edge);
    TimelineLegacyCut cut;
    cut.splitTimes = sortedDistinct(std::move(edges));
    cut.trimRegions = gapsBetween(clips, duration);
    cut.clipSpeeds = speedsOfPieces(clips, duration, cut.splitTimes);
    return cut;
}

} // namespace Editor
