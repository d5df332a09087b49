#include "Platform/media/composition/Composition.h"

#include "Platform/media/libav/MediaError.h"

#include <algorithm>

namespace Platform {
namespace {

using Wide = __int128;

// x × numerator ÷ denominator in x's timescale, rounded half away from zero.
MediaTime scaled(MediaTime x, MediaTime numerator, MediaTime denominator) {
    Wide top = Wide(x.value()) * numerator.value() * denominator.timescale();
    Wide bottom = Wide(numerator.timescale()) * denominator.value();
    if (bottom == 0) return MediaTime::invalid();
    if (bottom < 0) top = -top, bottom = -bottom;
    Wide quotient = top / bottom, remainder = top % bottom;
    if ((remainder < 0 ? -remainder : remainder) * 2 >= bottom) quotient += top < 0 ? -1 : 1;
    return MediaTime(std::int64_t(quotient), x.timescale());
}

void refuse(const char* step, const char* why) { throw MediaError(step, why); }

} // namespace

double CompositionSegment::rate() const {
    double target = this->target.duration.seconds();
    return target > 0 ? source.duration.seconds() / target : 1;
}

double CompositionSegment::sourceSeconds(double compositionSeconds) const {
    double offset = std::clamp(compositionSeconds - target.start.seconds(), 0.0, target.duration.seconds());
    return source.start.seconds() + offset * rate();
}

double CompositionSegment::targetSeconds(double sourceSeconds) const {
    double r = rate();
    return target.start.seconds() + (r > 0 ? (sourceSeconds - source.start.seconds()) / r : 0);
}

MediaTimeRange CompositionTrack::timeRange() const {
    return {MediaTime::zero(), segments_.empty() ? MediaTime::zero() : segments_.back().target.end()};
}

const CompositionSegment* CompositionTrack::segment(MediaTime at) const {
    auto found = std::upper_bound(segments_.begin(), segments_.end(), at,
                                  [](MediaTime time, const CompositionSegment& s) { return time < s.target.end(); });
    return found != segments_.end() && found->target.contains(at) ? &*found : nullptr;
}

std::size_t CompositionTrack::splitAt(MediaTime time) {
    // The segments follow each other, so the first one not wholly before `time` is found by halving: a plan of a
    // hundred thousand segments, each appended at the end, is laid in n log n steps instead of n squared.
    auto found = std::partition_point(segments_.begin(), segments_.end(), [&](const CompositionSegment& s) {
        return s.target.start < time && s.target.end() <= time;
    });
    const auto i = std::size_t(found - segments_.begin());
    if (found == segments_.end() || found->target.start >= time) return i;
    CompositionSegment& segment = *found;
    CompositionSegment right = segment;
    MediaTime leftTarget = time - segment.target.start;
    MediaTime leftSource =
        segment.isEmpty() ? leftTarget : scaled(leftTarget, segment.source.duration, segment.target.duration);
    right.target = MediaTimeRange::fromTo(time, segment.target.end());
    right.source = MediaTimeRange::fromTo(segment.source.start + leftSource, segment.source.end());
    segment.target.duration = leftTarget;
    segment.source.duration = leftSource;
    segments_.insert(segments_.begin() + std::ptrdiff_t(i) + 1, right);
    return i + 1;
}

void CompositionTrack::shiftFrom(std::size_t index, MediaTime by) {
    for (std::size_t i = index; i < segments_.size(); ++i) segments_[i].target.start += by;
}

void CompositionTrack::insertTimeRange(MediaTimeRange sourceRange, const std::shared_ptr<const Asset>& asset,
                                       int sourceTrackID, MediaTime at) {
    const char* step = "insert a time range";
    if (!asset) refuse(step, "no asset");
    const AssetTrack* track = asset->track(sourceTrackID);
    if (!track) refuse(step, "the asset has no such track");
    if (track->kind != kind_) refuse(step, "the track is of another kind");
    if (!sourceRange.isValid() || !at.isNumeric() || at < MediaTime::zero()) refuse(step, "an invalid time");
    if (sourceRange.isEmpty()) return;
    MediaTime end = timeRange().end();
    if (at > end) insertEmptyTimeRange(MediaTimeRange::fromTo(end, at));
    std::size_t index = splitAt(at);
    shiftFrom(index, sourceRange.duration);
    segments_.insert(segments_.begin() + std::ptrdiff_t(index),
                     CompositionSegment{{at, sourceRange.duration}, asset, sourceTrackID, sourceRange});
}

void CompositionTrack::insertEmptyTimeRange(MediaTimeRange range) {
    if (!range.isValid() || range.isEmpty() || range.start < MediaTime::zero()) return;
    MediaTime end = timeRange().end();
    if (range.start > end) range = MediaTimeRange::fromTo(end, range.end());
    std::size_t index = splitAt(range.start);
    shiftFrom(index, range.duration);
    segments_.insert(segments_.begin() + std::ptrdiff_t(index), CompositionSegment{range, nullptr, 0, range});
}

void CompositionTrack::removeTimeRange(MediaTimeRange range) {
    if (!range.isValid() || range.isEmpty()) return;
    std::size_t first = splitAt(range.start);
    std::size_t last = splitAt(range.end());
    segments_.erase(segments_.begin() + std::ptrdiff_t(first), segments_.begin() + std::ptrdiff_t(last));
    shiftFrom(first, -range.duration);
}

void CompositionTrack::scaleTimeRange(MediaTimeRange range, MediaTime duration) {
    const char* step = "scale a time range";
    if (!range.isValid() || range.isEmpty() || !duration.isNumeric() || !(duration > MediaTime::zero()))
        refuse(step, "an invalid time");
    std::size_t first = splitAt(range.start);
    std::size_t last = splitAt(range.end());
    // Each edge is mapped on its own, so the scaled segments meet exactly.
    auto map = [&](MediaTime time) { return range.start + scaled(time - range.start, duration, range.duration); };
    for (std::size_t i = first; i < last; ++i) {
        CompositionSegment& segment = segments_[i];
        segment.target = MediaTimeRange::fromTo(map(segment.target.start), map(segment.target.end()));
        if (segment.isEmpty()) segment.source = segment.target;
    }
    shiftFrom(last, duration - range.duration);
}

CompositionTrack& Composition::addMutableTrack(AssetTrack::Kind kind, int preferredTrackID) {
    int id = preferredTrackID > 0 ? preferredTrackID : 1;
    if (track(id)) {
        id = 1;
        while (track(id)) ++id;
    }
    return tracks_.emplace_back(id, kind);
}

std::vector<const CompositionTrack*> Composition::tracks(AssetTrack::Kind kind) const {
    std::vector<const CompositionTrack*> result;
    for (const CompositionTrack& t : tracks_)
        if (t.kind() == kind) result.push_back(&t);
    return result;
}

const CompositionTrack* Composition::track(int trackID) const {
    for (const CompositionTrack& t : tracks_)
        if (t.trackID() == trackID) return &t;
    return nullptr;
}

CompositionTrack* Composition::track(int trackID) {
    return const_cast<CompositionTrack*>(std::as_const(*this).track(trackID));
}

MediaTime Composition::duration() const {
    MediaTime end = MediaTime::zero();
    for (const CompositionTrack& t : tracks_) end = max(end, t.timeRange().end());
    return end;
}

} // namespace Platform
