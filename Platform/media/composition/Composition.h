#pragma once

// An edit of media files into one time line: tracks of segments, each playing a range of one asset track (or
// nothing, for an empty segment) at a place on the composition's time line, at its own rate where its target
// length differs from its source length.
//
// Editing follows the usual composition semantics: inserting a range at a time pushes everything from that time
// on later by the range's length (a time past the track's end leaves an empty stretch before the range); scaling a
// range stretches the segments inside it to the new length and moves the ones after it; removing a range pulls the
// later ones earlier. Segments are split where an edit's edge falls inside them, the split point in the source
// taken in proportion. Times keep their own timescales (the callers use 600) and every conversion rounds half away
// from zero, so a track laid out from rounded times ends exactly where those times say.
//
// A composition is a plain value: copying it copies its tracks and shares its assets. Not thread-safe while it is
// edited; a composition nobody edits may be read from any thread.

#include "Platform/foundation/MediaTime.h"
#include "Platform/media/composition/AffineTransform.h"
#include "Platform/media/composition/Asset.h"
#include "Platform/media/composition/MediaTimeRange.h"

#include <deque>
#include <memory>
#include <vector>

namespace Platform {

struct CompositionSegment {
    MediaTimeRange target;              // on the composition's time line
    std::shared_ptr<const Asset> asset; // none: an empty segment
    int sourceTrackID = 0;
    MediaTimeRange source; // on the asset's time line

    bool isEmpty() const { return asset == nullptr; }
    // Source seconds per composition second.
    double rate() const;
    // The source time played at a composition time (held within the segment).
    double sourceSeconds(double compositionSeconds) const;
    // The composition time at which a source time plays.
    double targetSeconds(double sourceSeconds) const;
};

class CompositionTrack {
public:
    CompositionTrack(int trackID, AssetTrack::Kind kind) : trackID_(trackID), kind_(kind) {}

    int trackID() const { return trackID_; }
    AssetTrack::Kind kind() const { return kind_; }
    AffineTransform preferredTransform = AffineTransform::identity();

    // In time order, without gaps from zero to the track's end.
    const std::vector<CompositionSegment>& segments() const { return segments_; }
    // From zero to the end of the last segment.
    MediaTimeRange timeRange() const;
    // The segment playing at a time; none outside the track.
    const CompositionSegment* segment(MediaTime at) const;

    // Inserts `sourceRange` of the asset's track `sourceTrackID` at `at`. Throws MediaError (nothing changes) when
    // the asset has no such track, the track is of another kind, or a time or range is not valid; an empty range
    // inserts nothing.
    void insertTimeRange(MediaTimeRange sourceRange, const std::shared_ptr<const Asset>& asset, int sourceTrackID,
                         MediaTime at);
    // Inserts a stretch that plays nothing.
    void insertEmptyTimeRange(MediaTimeRange range);
    void removeTimeRange(MediaTimeRange range);
    // Makes what plays in `range` last `duration`. Throws MediaError for an invalid range or a duration that is
    // not positive.
    void scaleTimeRange(MediaTimeRange range, MediaTime duration);

private:
    // Splits the segment under `time` so that a segment starts there; returns that segment's index.
    std::size_t splitAt(MediaTime time);
    void shiftFrom(std::size_t index, MediaTime by);

    int trackID_;
    AssetTrack::Kind kind_;
    std::vector<CompositionSegment> segments_;
};

class Composition {
public:
    // Adds an empty track and returns it; its id is `preferredTrackID` when that is positive and free, else the
    // next free id. References to tracks stay valid while tracks are added.
    CompositionTrack& addMutableTrack(AssetTrack::Kind kind, int preferredTrackID = 0);

    const std::deque<CompositionTrack>& tracks() const { return tracks_; }
    std::vector<const CompositionTrack*> tracks(AssetTrack::Kind kind) const;
    const CompositionTrack* track(int trackID) const;
    CompositionTrack* track(int trackID);
    // The end of the longest track.
    MediaTime duration() const;

private:
    std::deque<CompositionTrack> tracks_;
};

} // namespace Platform
