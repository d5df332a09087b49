#pragma once

// Conversions between the two generations of the cut. The legacy fields describe a cut of the recording alone:
// trim regions (ranges that do not play), split times (cut points) and a speed per piece between cut points.
// `fromLegacy` gives the clip list they describe (with deterministic ids, so a snapshot read twice has the same
// clips); `legacy` gives the legacy fields that describe a clip list, when they can, which is how a snapshot is
// written whenever its clip list allows it.

#include "Editor/Timeline/TimelineClip.h"
#include "Editor/Timeline/TimelineRegions.h"

#include <QUuid>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Editor {

// One piece of the recording between two legacy split times (in memory only).
struct TimelineClipSegment {
    int64_t index = 0; // position among the pieces, from 0; also its identity
    double start = 0;
    double end = 0;
    double speed = 1;

    // The pieces of [0, duration] between the split times (clamped into the duration, near-duplicates within
    // 0.001 s merged), each with its speed snapped to a step. An unusable duration gives one empty piece.
    static std::vector<TimelineClipSegment> segments(double duration, const std::vector<double>& splitTimes,
                                                     const std::map<int64_t, double>& clipSpeeds);

    bool operator==(const TimelineClipSegment&) const = default;
};

// The legacy fields that describe a clip list.
struct TimelineLegacyCut {
    std::vector<TimelineTrimRegion> trimRegions;
    std::vector<double> splitTimes;
    std::map<int64_t, double> clipSpeeds;

    bool operator==(const TimelineLegacyCut&) const = default;
};

namespace TimelineClipList {

// The clips the legacy fields describe over the recording's duration; empty for an unusable duration.
std::vector<TimelineClip> fromLegacy(const std::vector<TimelineTrimRegion>& trimRegions,
                                     const std::vector<double>& splitTimes, const std::map<int64_t, double>& clipSpeeds,
                                     double duration);

// The id of a derived clip or trim region: the index (big-endian two's complement) and the start's IEEE-754 bits
// (big-endian) as the 16 bytes, with the version nibble of byte 6 set to 8.
QUuid derivedID(int64_t index, double start);

// The legacy fields describing the clips, or nothing when they cannot: an unusable duration, no clips, a clip with
// a source, sound or camera field, clips out of order by more than 0.0005 s, or clips outside the duration.
std::optional<TimelineLegacyCut> legacy(const std::vector<TimelineClip>& clips, double duration);

} // namespace TimelineClipList

} // namespace Editor
