#pragma once

// Proposes the automatic zooms of a recording from its pointer track: a zoom towards the place of every run of
// clicks and, for the `guided` preset, towards places where the pointer lingered without clicking. Each proposal
// is scored by how the pointer moved after the click; weak ones are dropped, the rest become `auto` zoom regions,
// spaced by the preset's minimum gap and held inside the recording.
//
// Pure: the same input gives the same regions apart from their fresh ids. Safe from any thread; keeps no state.
// Pointer times are whole milliseconds of the recording's video, positions pixels of the captured area; focus
// points come out as fractions of that area (0.5, 0.5 is its middle).

#include "Editor/Timeline/TimelineRegions.h"
#include "Platform/foundation/CursorTelemetry.h"

#include <vector>

namespace Editor::AutoZoomGenerator {

// The regions in ascending start order, possibly none. Never fails: no clicks, no samples, a capture area under
// one pixel or a duration that is not a finite number above 0 give fewer regions or none.
std::vector<TimelineZoomRegion> generate(const Platform::CursorTelemetryPayload& telemetry, double duration,
                                         TimelineZoomAnimationPreset preset);

} // namespace Editor::AutoZoomGenerator
