#include "Editor/Timeline/TimelineClipList.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Editor {
namespace {

// Slack when deciding whether an output time or range lies inside a placed clip.
constexpr double edgeSlack = 1e-9;
// The smallest change that counts: a deleted range, a trim, a piece left after a cut.
constexpr double smallestChange = 0.001;
// The smallest piece a split may leave on either side, and the smallest output a trim may leave.
constexpr double smallestPiece = 0.05;

std::optional<std::size_t> positionOf(const std::vector<TimelineClip>& clips, const QUuid& id) {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].id == id) return i;
    return std::nullopt;
}

std::vector<TimelineClip> pieceAround(const TimelineClip& clip, double headEnd, bool keepHead, double tailStart,
                                      bool keepTail) {
    std::vector<TimelineClip> pieces;
    if (keepHead) {
        TimelineClip head = clip;
        head.end = headEnd;
        pieces.push_back(head);
    }
    if (keepTail) {
        TimelineClip tail = clip;
        tail.start = tailStart;
        if (keepHead) tail.id = QUuid::createUuid();
        pieces.push_back(tail);
    }
    return pieces;
}

} // namespace

double TimelineClipSpeed::normalized(double speed) {
    if (!std::isfinite(speed)) return 1.0;
    double best = values[0];
    for (double step : values)
        if (std::abs(step - speed) < std::abs(best - speed)) best = step;
    return best;
}

std::string TimelineClipSpeed::label(double speed) {
    double step = normalized(speed);
    double whole = std::round(step);
    if (std::abs(step - whole) < 0.001) return fmt::format("{}x", int64_t(whole));
    if (std::abs(step * 2 - std::round(step * 2)) < 0.001) return fmt::format("{:.1f}x", step);
    return fmt::format("{:.2f}x", step);
}

double TimelineClipList::rate(const TimelineClip& clip) {
    return clip.speed >= minimumRate ? clip.speed : minimumRate; // NaN too becomes the smallest rate
}

double TimelineClipList::outputLength(const TimelineClip& clip) {
    return std::max(clip.end - clip.start, 0.0) / rate(clip);
}

std::vector<TimelinePlacedClip> TimelineClipList::placed(const std::vector<TimelineClip>& clips) {
    std::vector<TimelinePlacedClip> result;
    result.reserve(clips.size());
    double cursor = 0;
    for (const auto& clip : clips) {
        double end = cursor + outputLength(clip);
        result.push_back({clip, cursor, end});
        cursor = end;
    }
    return result;
}

double TimelineClipList::outputDuration(const std::vector<TimelineClip>& clips) {
    double total = 0;
    for (const auto& clip : clips) total += outputLength(clip);
    return total;
}

std::optional<std::size_t> TimelineClipList::index(double outputTime, const std::vector<TimelineClip>& clips) {
    if (clips.empty()) return std::nullopt;
    auto placements = placed(clips);
    for (std::size_t i = 0; i < placements.size(); ++i)
        if (placements[i].outputStart - edgeSlack <= outputTime && outputTime < placements[i].outputEnd - edgeSlack)
            return i;
    return clips.size() - 1;
}

double TimelineClipList::sourceTime(double outputTime, std::size_t clipIndex, const std::vector<TimelineClip>& clips) {
    auto placement = placed(clips)[clipIndex];
    const TimelineClip& clip = placement.clip;
    double offset = std::min(std::max(outputTime - placement.outputStart, 0.0), outputLength(clip));
    return std::min(std::max(clip.start + offset * rate(clip), clip.start), clip.end);
}

std::optional<std::vector<TimelineClip>> TimelineClipList::split(const std::vector<TimelineClip>& clips,
                                                                 double outputTime) {
    auto i = index(outputTime, clips);
    if (!i) return std::nullopt;
    auto placement = placed(clips)[*i];
    if (!(outputTime - placement.outputStart >= smallestPiece && placement.outputEnd - outputTime >= smallestPiece))
        return std::nullopt;
    double cut = sourceTime(outputTime, *i, clips);
    std::vector<TimelineClip> result = clips;
    TimelineClip right = clips[*i];
    right.id = QUuid::createUuid();
    right.start = cut;
    result[*i].end = cut;
    result.insert(result.begin() + std::ptrdiff_t(*i) + 1, right);
    return result;
}

std::optional<std::vector<TimelineClip>> TimelineClipList::deleteOutputRange(const std::vector<TimelineClip>& clips,
                                                                             double from, double to) {
    double lo = std::min(from, to), hi = std::max(from, to);
    if (!(hi - lo > smallestChange)) return std::nullopt;
    std::vector<TimelineClip> result;
    for (const auto& [clip, ps, pe] : placed(clips)) {
        bool overlaps = ps + edgeSlack < hi && lo < pe - edgeSlack;
        if (!overlaps) {
            result.push_back(clip);
            continue;
        }
        double clipRate = rate(clip);
        auto pieces = pieceAround(clip, clip.start + (lo - ps) * clipRate, ps + smallestChange < lo,
                                  clip.start + (hi - ps) * clipRate, hi < pe - smallestChange);
        result.insert(result.end(), pieces.begin(), pieces.end());
    }
    if (result.empty() || result == clips) return std::nullopt;
    return result;
}

std::optional<std::vector<TimelineClip>> TimelineClipList::trim(const std::vector<TimelineClip>& clips, const QUuid& id,
                                                                bool leadingEdge, double outputTime) {
    auto i = positionOf(clips, id);
    // A NaN slips through the holding of the time to the clip (min and max pass it on or drop it by argument
    // order) and would leave only the last 0.05 s of a leading edge.
    if (!i || std::isnan(outputTime)) return std::nullopt;
    auto placement = placed(clips)[*i];
    double ps = placement.outputStart, pe = placement.outputEnd;
    std::vector<TimelineClip> result = clips;
    TimelineClip& clip = result[*i];
    double clipRate = rate(clip);
    if (leadingEdge) {
        double x = std::min(pe - smallestPiece, std::max(outputTime, ps));
        if (!(ps + smallestChange < x)) return std::nullopt;
        clip.start = clip.start + clipRate * (x - ps);
    } else {
        double y = std::max(ps + smallestPiece, std::min(pe, outputTime));
        if (!(y < pe - smallestChange)) return std::nullopt;
        clip.end = clip.start + clipRate * (y - ps);
    }
    return result;
}

std::optional<std::vector<TimelineClip>> TimelineClipList::setSpeed(const std::vector<TimelineClip>& clips,
                                                                    const QUuid& id, double speed) {
    auto i = positionOf(clips, id);
    if (!i) return std::nullopt;
    double step = TimelineClipSpeed::normalized(speed);
    if (TimelineClipSpeed::normalized(clips[*i].speed) == step) return std::nullopt;
    std::vector<TimelineClip> result = clips;
    result[*i].speed = step;
    return result;
}

std::optional<std::vector<TimelineClip>> TimelineClipList::deleteClip(const std::vector<TimelineClip>& clips,
                                                                      const QUuid& id) {
    if (clips.size() < 2 || !positionOf(clips, id)) return std::nullopt;
    std::vector<TimelineClip> result;
    std::copy_if(clips.begin(), clips.end(), std::back_inserter(result),
                 [&](const TimelineClip& clip) { return clip.id != id; });
    return result;
}

std::optional<std::vector<TimelineClip>> TimelineClipList::move(const std::vector<TimelineClip>& clips, const QUuid& id,
                                                                int64_t toIndex) {
    auto i = positionOf(clips, id);
    if (!i) return std::nullopt;
    auto target = std::size_t(std::clamp<int64_t>(toIndex, 0, int64_t(clips.size()) - 1));
    if (target == *i) return std::nullopt;
    std::vector<TimelineClip> result = clips;
    TimelineClip clip = result[*i];
    result.erase(result.begin() + std::ptrdiff_t(*i));
    result.insert(result.begin() + std::ptrdiff_t(target), clip);
    return result;
}

} // namespace Editor
