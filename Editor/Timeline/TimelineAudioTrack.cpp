#include "Editor/Timeline/TimelineAudioTrack.h"

#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/Timeline/TimelineVolume.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Editor::TimelineAudioTrack {
namespace {

constexpr double edgeSlack = 1e-9; // inside a clip, or overlapping
constexpr double smallestVolumeChange = 0.0001;
constexpr double smallestInsert = 0.0005;
constexpr double smallestRange = 0.001; // of deleteRange and removeTime; piece kept by deleteRange; trim
constexpr double touchDistance = 0.002; // a clip edge this close to a point touches it
constexpr double rejoinSlack = 0.01;    // two source gaps this close match for a rejoin
constexpr double smallestPiece = 0.05;  // left by split, trim and removeTime

void sortRow(Row& row) {
    std::stable_sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
}

double heldSourceTime(const TimelineAudioClip& clip, double time) {
    double source = clip.sourceStart + (time - clip.start) * rate(clip);
    return std::min(std::max(source, clip.sourceStart), clip.sourceEnd);
}

std::optional<std::size_t> indexInRow(const Row& row, const QUuid& id) {
    for (std::size_t i = 0; i < row.size(); ++i)
        if (row[i].id == id) return i;
    return std::nullopt;
}

// Where the next clip may start: the clip's end, or the largest finite time when a crafted length overflows
// (a start of infinity could never be written again).
double followingStart(const TimelineAudioClip& clip) { return std::min(end(clip), std::numeric_limits<double>::max()); }

bool cleanupOn(const TimelineAudioClip& clip) { return clip.voiceCleanup == true; }

bool rejoinable(const TimelineAudioClip& a, const TimelineAudioClip& b, double length) {
    return a.source == b.source && std::abs(a.speed - b.speed) < edgeSlack && a.volume == b.volume &&
           a.muted == b.muted && cleanupOn(a) == cleanupOn(b) &&
           std::abs((b.sourceStart - a.sourceEnd) - length * rate(a)) < rejoinSlack;
}

std::optional<Row> changedOrNothing(Row result, const Row& row) {
    if (result == row) return std::nullopt;
    return result;
}

} // namespace

double rate(const TimelineAudioClip& clip) { return clip.speed >= 0.05 ? clip.speed : 0.05; }
double length(const TimelineAudioClip& clip) { return std::max(clip.sourceEnd - clip.sourceStart, 0.0) / rate(clip); }
double end(const TimelineAudioClip& clip) { return clip.start + length(clip); }

std::optional<std::size_t> index(double time, const Row& row) {
    for (std::size_t i = 0; i < row.size(); ++i)
        if (row[i].start - edgeSlack <= time && time < end(row[i]) - edgeSlack) return i;
    return std::nullopt;
}

double end(const Row& row) {
    if (row.empty()) return 0;
    double latest = end(row.front());
    for (const auto& clip : row) latest = std::max(latest, end(clip));
    return latest;
}

Row placing(TimelineAudioClip clip, const Row& row) {
    clip.start = std::max(clip.start, 0.0);
    Row result = row;
    sortRow(result);
    for (const auto& existing : result)
        if (clip.start < end(existing) - edgeSlack && existing.start + edgeSlack < end(clip))
            clip.start = followingStart(existing);
    result.push_back(clip);
    // A clip of no length at the very start of another overlaps no interval of it, yet sorts after it: the row
    // is normalized so that it stays as it reads back.
    return normalized(result);
}

Row normalized(const Row& row) {
    Row sorted = row;
    sortRow(sorted);
    Row result;
    result.reserve(sorted.size());
    for (auto clip : sorted) {
        clip.start = std::max(clip.start, 0.0);
        if (!result.empty() && clip.start < end(result.back()) - edgeSlack) clip.start = followingStart(result.back());
        result.push_back(clip);
    }
    return result;
}

std::optional<Row> split(const Row& row, double time) {
    auto i = index(time, row);
    if (!i) return std::nullopt;
    const TimelineAudioClip& clip = row[*i];
    if (!(time - clip.start >= smallestPiece && end(clip) - time >= smallestPiece)) return std::nullopt;
    double cut = heldSourceTime(clip, time);
    TimelineAudioClip left = clip;
    left.sourceEnd = cut;
    TimelineAudioClip right = clip;
    right.id = QUuid::createUuid();
    right.sourceStart = cut;
    right.start = end(left);
    Row result = row;
    result[*i] = left;
    result.insert(result.begin() + std::ptrdiff_t(*i) + 1, right);
    return result;
}

std::optional<Row> deleteRange(const Row& row, double from, double to) {
    double lo = std::min(from, to), hi = std::max(from, to);
    if (!(hi - lo > smallestRange)) return std::nullopt;
    Row result;
    for (const auto& clip : row) {
        if (!(clip.start + edgeSlack < hi && lo < end(clip) - edgeSlack)) {
            result.push_back(clip);
            continue;
        }
        bool keepHead = clip.start + smallestRange < lo;
        if (keepHead) {
            TimelineAudioClip head = clip;
            head.sourceEnd = heldSourceTime(clip, lo);
            result.push_back(head);
        }
        if (hi < end(clip) - smallestRange) {
            TimelineAudioClip tail = clip;
            tail.sourceStart = heldSourceTime(clip, hi);
            tail.start = hi;
            if (keepHead) tail.id = QUuid::createUuid();
            result.push_back(tail);
        }
    }
    return changedOrNothing(std::move(result), row);
}

std::optional<Row> removeTime(const Row& row, double from, double to) {
    double lo = std::min(from, to), hi = std::max(from, to), cut = hi - lo;
    if (!(cut > smallestRange)) return std::nullopt;
    Row result;
    for (const auto& clip : row) {
        if (end(clip) <= lo + edgeSlack) {
            result.push_back(clip);
        } else if (hi - edgeSlack <= clip.start) {
            TimelineAudioClip moved = clip;
            moved.start -= cut;
            result.push_back(moved);
        } else {
            bool headStayed = false;
            if (clip.start < lo - edgeSlack) {
                TimelineAudioClip head = clip;
                head.sourceEnd = clip.sourceStart + (lo - clip.start) * rate(clip);
                headStayed = length(head) >= smallestPiece;
                if (headStayed) result.push_back(head);
            }
            if (hi + edgeSlack < end(clip)) {
                TimelineAudioClip tail = clip;
                tail.sourceStart = clip.sourceStart + (hi - clip.start) * rate(clip);
                tail.start = lo;
                if (headStayed) tail.id = QUuid::createUuid();
                if (length(tail) >= smallestPiece) result.push_back(tail);
            }
        }
    }
    return changedOrNothing(std::move(result), row);
}

std::optional<Row> insertTime(const Row& row, double time, double insertedLength) {
    if (!(insertedLength > smallestInsert) || row.empty()) return row;
    for (const auto& clip : row)
        if (clip.start < time - touchDistance && time + touchDistance < end(clip)) return std::nullopt;
    auto touching = [&](auto edge) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < row.size(); ++i)
            if (std::abs(edge(row[i]) - time) < touchDistance) return i;
        return std::nullopt;
    };
    auto before = touching([](const TimelineAudioClip& clip) { return end(clip); });
    auto after = touching([](const TimelineAudioClip& clip) { return clip.start; });
    bool rejoin = before && after && *before != *after && rejoinable(row[*before], row[*after], insertedLength);
    Row result;
    for (std::size_t i = 0; i < row.size(); ++i) {
        TimelineAudioClip clip = row[i];
        if (rejoin && i == *after) continue;
        if (rejoin && i == *before)
            clip.sourceEnd = row[*after].sourceEnd;
        else if (clip.start > time - touchDistance)
            clip.start += insertedLength;
        result.push_back(clip);
    }
    return result;
}

std::optional<Row> deleteClip(const Row& row, const QUuid& id) {
    if (!indexInRow(row, id)) return std::nullopt;
    Row result;
    std::copy_if(row.begin(), row.end(), std::back_inserter(result), [&](const auto& clip) { return clip.id != id; });
    return result;
}

std::optional<Row> trim(const Row& row, const QUuid& id, bool leadingEdge, double time) {
    auto i = indexInRow(row, id);
    if (!i || std::isnan(time)) return std::nullopt; // as for a video clip: NaN would keep only the last 0.05 s

    Row result = row;
    TimelineAudioClip& clip = result[*i];
    double clipEnd = end(clip);
    if (leadingEdge) {
        double x = std::min(clipEnd - smallestPiece, std::max(time, clip.start));
        if (!(clip.start + smallestRange < x)) return std::nullopt;
        clip.sourceStart = heldSourceTime(clip, x);
        clip.start = x;
    } else {
        double y = std::max(std::min(clipEnd, time), clip.start + smallestPiece);
        if (!(y < clipEnd - smallestRange)) return std::nullopt;
        clip.sourceEnd = heldSourceTime(clip, y);
    }
    return result;
}

std::optional<Row> move(const Row& row, const QUuid& id, double toStart) {
    auto i = indexInRow(row, id);
    if (!i) return std::nullopt;
    TimelineAudioClip moved = row[*i];
    moved.start = std::max(toStart, 0.0);
    Row rest;
    std::copy_if(row.begin(), row.end(), std::back_inserter(rest), [&](const auto& clip) { return clip.id != id; });
    return changedOrNothing(placing(moved, rest), row);
}

std::optional<Row> setSpeed(const Row& row, const QUuid& id, double speed) {
    auto i = indexInRow(row, id);
    if (!i) return std::nullopt;
    double step = TimelineClipSpeed::normalized(speed);
    if (TimelineClipSpeed::normalized(row[*i].speed) == step) return std::nullopt;
    Row result = row;
    result[*i].speed = step;
    return normalized(result);
}

std::optional<Row> setVolume(const Row& row, const QUuid& id, double volume) {
    auto i = indexInRow(row, id);
    if (!i || std::isnan(volume)) return std::nullopt; // a NaN gain would silence the clip and poison the document
    double held = heldVolume(volume);
    if (std::abs(row[*i].volume - held) <= smallestVolumeChange) return std::nullopt;
    Row result = row;
    result[*i].volume = held;
    return result;
}

std::optional<Row> setMuted(const Row& row, const QUuid& id, bool muted) {
    auto i = indexInRow(row, id);
    if (!i || row[*i].muted == muted) return std::nullopt;
    Row result = row;
    result[*i].muted = muted;
    return result;
}

} // namespace Editor::TimelineAudioTrack
