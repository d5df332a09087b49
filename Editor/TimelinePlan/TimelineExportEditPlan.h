#pragma once

// The pieces of an edited timeline that actually play: which range of which source plays from which output time
// to which, at what speed, with which recording sound and camera layout, and the questions that cross between
// output time and source time.
//
// A plan is built afresh from a snapshot and the recording's duration whenever a consumer needs one. Segments
// follow each other from output time 0 without gaps; a segment lasts (sourceEnd − sourceStart) ÷ max(speed, 0.05)
// output seconds and covers more than 0.001 s of source. Besides every clip edge, a segment edge falls wherever a
// zoom, annotation or camera clip begins or ends in the clip's source, so a consumer can treat each segment as one
// piece of uniform look; only an edge that would leave a piece of 0.001 s or less is left out, and that piece plays
// as part of its neighbour. Neighbouring segments are never joined, even when they continue one source range.
// A plan holds at most TimelineBounds::planSegments segments from cuts: a clip whose cuts would pass that total plays
// as one segment from its start to its end (with one line in the log), so the output's length never changes.
//
// A plan is a plain value: every query is pure and safe to call from any thread on a plan it holds.

#include "Editor/Timeline/TimelineClip.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Editor/Timeline/TimelineEnums.h"
#include "Editor/Timeline/TimelineSpan.h"

#include <optional>
#include <string>
#include <vector>

namespace Editor {

struct TimelineExportEditPlan {
    struct Segment {
        double sourceStart = 0; // seconds of its source
        double sourceEnd = 0;
        double outputStart = 0; // seconds of the edited output
        double outputEnd = 0;
        double speed = 1;                  // the clip's speed snapped to a step of TimelineClipSpeed::values
        std::optional<std::string> source; // an added source's id; absent for the recording
        TimelineRecordingSound sound;      // the clip's sound, or the default sound
        TimelineCameraLayout camera = TimelineCameraLayout::bubble;

        // The speed, but never below 0.05.
        double rate() const;
        // Where the part of a source span within this segment plays; none when that part or the output span it
        // makes is 0.001 s or less (as `outputSpans` leaves them out).
        std::optional<TimelineSpan> outputSpan(const TimelineSpan& sourceSpan) const;

        bool operator==(const Segment&) const = default;
    };

    std::vector<Segment> segments; // in output order
    double outputDuration = 0;     // the end of the last segment; 0 without segments

    // The plan of a snapshot for a recording `duration` seconds long; empty for a duration that is not finite or
    // not above 0. A recording clip reaching past the duration plays up to the duration only.
    static TimelineExportEditPlan build(double duration, const TimelineEditSnapshot& edits);

    // Where a source time of a source (absent for the recording) plays; the earliest output wins where it plays
    // twice, the earlier segment on a boundary. None when the time was cut out.
    std::optional<double> outputTime(double sourceTime, const std::optional<std::string>& source) const;
    // The output spans where a source span plays, one per segment it touches (never joined); pieces of 0.001 s
    // or less are left out, and a span whose end is not after its start gives none.
    std::vector<TimelineSpan> outputSpans(const TimelineSpan& sourceSpan,
                                          const std::optional<std::string>& source) const;
    // The source time shown at an output time; on a boundary the earlier segment answers, so the output duration
    // maps to the last segment's end. None before 0 or after the output duration.
    std::optional<double> sourceTime(double outputTime) const;
    // The segment playing at an output time; on a boundary the later one; at or after the output duration the
    // last one. None for an empty plan or a time before the first segment.
    std::optional<Segment> segment(double outputTime) const;
    // The segments of one source (absent for the recording), output times and output duration unchanged.
    TimelineExportEditPlan pieces(const std::optional<std::string>& source) const;
    // Every source that plays, once: the recording first when it plays, then added sources by first appearance.
    std::vector<std::optional<std::string>> sourceIDs() const;

    // How far the facecam is in its full-screen layout at an output time: 0 in the bubble, 1 full screen, eased
    // over the first min(0.4 s, the run's length) of a run that follows the other visible layout. None where the
    // facecam is hidden or the plan is empty.
    std::optional<double> cameraFullScreenAmount(double outputTime) const;

    bool operator==(const TimelineExportEditPlan&) const = default;
};

} // namespace Editor
