#pragma once

// A plan's segments of each source sorted by where they start in it, so that the segments a source span overlaps
// are found without walking all of them: asking every zoom region or annotation of a long edit against every segment
// (and each zoom adds segments of its own) made each update of the timeline cost regions times segments.
//
// Each query counts the segments it looks at into `steps`, so a caller asking about many spans can stop at a total:
// thousands of clips that each play the whole recording still make every span overlap every clip.

#include "Editor/Timeline/TimelineSpan.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

class TimelinePlanIndex {
public:
    // `plan` outlives the index.
    explicit TimelinePlanIndex(const TimelineExportEditPlan& plan);

    // What `plan.outputSpans(span, source)` gives.
    std::vector<TimelineSpan> outputSpans(const TimelineSpan& span, const std::optional<std::string>& source,
                                          std::size_t& steps) const;
    // From where the first to where the last of those spans plays; none where it does not play.
    std::optional<TimelineSpan> reach(const TimelineSpan& span, const std::optional<std::string>& source,
                                      std::size_t& steps) const;

private:
    struct Sorted {
        std::vector<std::size_t> byStart; // positions in the plan
        std::vector<double> reach;        // the largest source end of the segments up to each of `byStart`
    };

    // The plan's positions of the segments of `source` that overlap `span` at all, in no order.
    std::vector<std::size_t> overlapping(const TimelineSpan& span, const std::optional<std::string>& source,
                                         std::size_t& steps) const;

    const TimelineExportEditPlan& plan_;
    std::map<std::optional<std::string>, Sorted> bySource_;
};

} // namespace Editor
