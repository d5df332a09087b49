#pragma once

// The regions of a timeline: zooms, legacy trims, text annotations and the facecam's look over spans.

#include "Editor/Foundation/ValueHash.h"
#include "Editor/Look/FacecamSettings.h"
#include "Editor/Timeline/TimelineEnums.h"
#include "Editor/Timeline/TimelineSpan.h"
#include "Editor/Timeline/TimelineZoomAnimationPreset.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>

namespace Editor {

// One zoom on the frames of one source, positioned in that source's time.
struct TimelineZoomRegion {
    QUuid id;
    TimelineSpan span;
    double depth = 1.75; // magnification
    double focusX = 0.5; // fraction of the frame width
    double focusY = 0.5; // fraction of the frame height
    TimelineZoomMode mode = TimelineZoomMode::manual;
    TimelineZoomAnimationPreset animationPreset = TimelineZoomAnimationPreset::balanced;
    std::optional<int64_t> sourceClickTimestamp; // ms on the cursor telemetry's clock, for generated zooms
    // Overrides of the preset; absent lets the preset decide.
    std::optional<double> softness;
    std::optional<TimelineZoomEasing> easing;
    std::optional<bool> followsCursor;
    std::optional<std::string> source; // a `TimelineSource` id; absent means the recording

    bool operator==(const TimelineZoomRegion&) const = default;
};

// Legacy: a range of the recording that does not play; used only while the snapshot holds no clip list.
struct TimelineTrimRegion {
    QUuid id;
    TimelineSpan span; // recording seconds

    bool operator==(const TimelineTrimRegion&) const = default;
};

// A text shown over a span. Position and font size are the annotation renderer's units.
struct TimelineAnnotationRegion {
    QUuid id;
    TimelineSpan span;
    std::string text;
    double x = 0;
    double y = 0;
    double fontSize = 0;

    bool operator==(const TimelineAnnotationRegion&) const = default;
};

// The facecam's look over a span of the timeline.
struct TimelineCameraClip {
    QUuid id;
    TimelineSpan span;
    FacecamSettings settings; // stored clamped when read

    bool operator==(const TimelineCameraClip&) const = default;
};

std::size_t hashValue(const TimelineZoomRegion& region);
std::size_t hashValue(const TimelineTrimRegion& region);
std::size_t hashValue(const TimelineAnnotationRegion& region);
std::size_t hashValue(const TimelineCameraClip& clip);
// Member by member, for the camera clip's hash; the settings record belongs to the project model.
std::size_t hashFacecamSettings(const FacecamSettings& settings);

} // namespace Editor

PALLIMOR_STD_HASH(Editor::TimelineZoomRegion)
PALLIMOR_STD_HASH(Editor::TimelineTrimRegion)
PALLIMOR_STD_HASH(Editor::TimelineAnnotationRegion)
PALLIMOR_STD_HASH(Editor::TimelineCameraClip)
