#pragma once

// Crossing between output time (the edited timeline the views show) and source time (seconds of the recording or
// of an added video, where clips and zoom regions are stored), over an output plan built from the current
// snapshot. Pure; safe from any thread. An output time that is not a number counts as 0.

#include "Editor/Timeline/TimelineSpan.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <optional>
#include <string>

namespace Editor::EditorTimeMapping {

// A position in one source: absent `source` is the recording.
struct SourcePosition {
    std::optional<std::string> source;
    double time = 0;

    bool operator==(const SourcePosition&) const = default;
};

// The recording's time under an output time; where the plan has none (outside it), the output time held within
// 0 … `duration`.
double sourceTime(const TimelineExportEditPlan& plan, double duration, double outputTime);

// The source and its time under an output time; the recording's `sourceTime` where no segment plays.
SourcePosition sourcePosition(const TimelineExportEditPlan& plan, double duration, double outputTime);

// Where an output time falls in the pieces of one source (TimelineExportEditPlan::pieces), to move a zoom edge
// there: inside a piece (ends included) its source time; else the end facing the time of the piece that starts
// nearest to it (the earlier piece on a tie); 0 without pieces.
double zoomEdgeSourceTime(const TimelineExportEditPlan& pieces, double outputTime);

// The span of a manual zoom at `time` of an added source whose clips reach `limit` source seconds: a second long
// from the time, kept within the source and at least 0.1 s (or all of a shorter source).
TimelineSpan addedSourceZoomSpan(double limit, double time);

} // namespace Editor::EditorTimeMapping
