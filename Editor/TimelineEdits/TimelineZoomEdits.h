#pragma once

// The edits that change one property of one existing zoom or annotation region: depth, focus, preset, softness,
// easing, cursor following, span and text. Each works on the first region with the id and leaves everything alone
// when there is none; only the named fields change, the selection never does, and only the preset edit writes a
// status text. Out-of-range values are clamped; a value that is not a number is clamped to the range's low end
// (depth, focus, softness) or, for a span bound, leaves the span as it was, so that no NaN reaches the document.

#include "Editor/TimelineEdits/TimelineEditState.h"

#include <QUuid>

#include <array>
#include <optional>
#include <string>

namespace Editor {

namespace TimelineZoomDepth {

// The steps `deepenZoom` walks through, wrapping from the last to the first.
inline constexpr std::array<double, 5> values{1.0, 1.25, 1.5, 1.75, 2.0};

// The step after the one nearest `depth` (a tie going to the earlier step), wrapping 2.0 to 1.0.
double next(double depth);

} // namespace TimelineZoomDepth

namespace TimelineZoomEdits {

void deepenZoom(TimelineEditState& state, const QUuid& id);
// Depth held within 1…5.
void updateZoomDepth(TimelineEditState& state, const QUuid& id, double depth);
// Each given coordinate held within 0…1. Always makes the zoom manual and drops its click: a zoom the user has
// placed is no longer the generator's.
void updateZoomFocus(TimelineEditState& state, const QUuid& id, std::optional<double> focusX,
                     std::optional<double> focusY);
// Sets "Set zoom style to <title>." whether or not the zoom exists.
void updateZoomAnimationPreset(TimelineEditState& state, const QUuid& id, TimelineZoomAnimationPreset preset);
// Absent clears the override; a value is held within 0…1.
void updateZoomSoftness(TimelineEditState& state, const QUuid& id, std::optional<double> softness);
void updateZoomEasing(TimelineEditState& state, const QUuid& id, std::optional<TimelineZoomEasing> easing);
void updateZoomFollowsCursor(TimelineEditState& state, const QUuid& id, std::optional<bool> followsCursor);
// Stored as given: no trimming, an empty text included.
void updateAnnotationText(TimelineEditState& state, const QUuid& id, const std::string& text);

// The zoom's span becomes start…end held inside the recording and at least 0.3 s long; overlapping other zooms is
// allowed here. An unusable duration gives 0…0.
void updateZoomSpan(TimelineEditState& state, const QUuid& id, double start, double end, double duration);
// A zoom's or annotation's span held inside the recording and at least 0.1 s long; a trim kind changes nothing.
void updateSpan(TimelineEditState& state, TimelineRegionKind kind, const QUuid& id, TimelineSpan span, double duration);

} // namespace TimelineZoomEdits

} // namespace Editor
