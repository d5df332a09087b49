#pragma once

// Lays the pieces of an edit plan into a composition track: each segment's source range, clipped to the media the
// source track has, placed at its output time and stretched to its speed. The one rule shared by the recording's
// own tracks, the added sources and the facecam.

#include "Editor/TimelinePlan/TimelineExportEditPlan.h"
#include "Platform/media/composition/Composition.h"

#include <memory>

namespace Editor {

// Source media times and composition times are made at this timescale.
inline constexpr int32_t compositionTimescale = 600;

// Places one segment's source range, taken `offsetSeconds` earlier on the source (a facecam that started later),
// from `asset`'s track `sourceTrackID` whose media covers `trackRange`. Skips the segment (returns false) when a
// time is not finite or what is left after clipping lasts 0.001 s or less; a speed below 0.05 counts as 0.05.
// Throws Platform::MediaError when the composition refuses the range; pieces already placed stay.
bool placeSegment(Platform::CompositionTrack& into, const std::shared_ptr<const Platform::Asset>& asset,
                  int sourceTrackID, Platform::MediaTimeRange trackRange,
                  const TimelineExportEditPlan::Segment& segment, double offsetSeconds = 0);

} // namespace Editor
