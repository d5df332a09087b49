#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include "Editor/Foundation/EditorLog.h"
#include "Editor/Timeline/TimelineBounds.h"
#include "Editor/Timeline/TimelineClipList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>

namespace Editor {
namespace {

constexpr double minimumRate = 0.05;
// A piece of source this short or shorter takes no output time, and a mapped span this short does not count.
constexpr double smallestExportPiece = 0.001;

std::vector<double> sortedUnique(std::vector<double> points) {
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

// Where the recording's segments must break: the edges of its zooms, annotations and camera clips, inside the
// recording. An edge that is not a number marks nowhere (and would break the sort).
std::vector<double> recordingCutPoints(const TimelineEditSnapshot& edits, double duration) {
    std::vector<double> points;
    auto add = [&](const TimelineSpan& span) {
        for (double edge : {span.start, span.end})
            if (!std::isnan(edge)) points.push_back(std::min(std::max(edge, 0.0), duration));
    };
    for (const auto& zoom : edits.zoomRegions)
        if (!zoom.source) add(zoom.span);
    for (const auto& annotation : edits.annotationRegions) add(annotation.span);
    for (const auto& camera : edits.cameraClips) add(camera.span);
    return sortedUnique(std::move(points));
}

// An added source's segments break only at the edges of its own zooms.
std::map<std::string, std::vector<double>> addedSourceCutPoints(const TimelineEditSnapshot& edits) {
    std::map<std::string, std::vector<double>> bySource;
    for (const auto& zoom : edits.zoomRegions) {
        if (!zoom.source) continue;
        auto& points = bySource[*zoom.source];
        for (double edge : {zoom.span.start, zoom.span.end})
            if (!std::isnan(edge)) points.push_back(edge);
    }
    for (auto& [source, points] : bySource) points = sortedUnique(std::move(points));
    return bySource;
}

// A clip's segment edges: its ends and the cut points between them, except a cut that would leave a piece of
// 0.001 s or less, which then joins the piece after it (the clip's last piece the one before it). Thousands of tiny
// zooms thus leave the picture playing instead of cutting it into pieces too short to take any time.
std::vector<double> clipBoundaries(double a, double b, const std::vector<double>& cuts) {
    std::vector<double> boundaries{a};
    for (auto it = std::upper_bound(cuts.begin(), cuts.end(), a); it != cuts.end() && *it < b; ++it)
        if (*it - boundaries.back() > smallestExportPiece) boundaries.push_back(*it);
    if (boundaries.size() > 1 && !(b - boundaries.back() > smallestExportPiece)) boundaries.pop_back();
    boundaries.push_back(b);
    return boundaries;
}

// The cut points strictly inside (a, b): an upper bound of the segments the clip's boundaries make beyond its one.
std::size_t cutsInside(double a, double b, const std::vector<double>& cuts) {
    auto first = std::upper_bound(cuts.begin(), cuts.end(), a);
    auto last = std::lower_bound(first, cuts.end(), b);
    return std::size_t(last - first);
}

// One line for each plan whose cuts went past the total, not one for every build of it: a plan is built at each
// update of the timeline.
void noteUncut(std::size_t wanted, std::size_t uncutClips) {
    static std::atomic<std::size_t> lastNoted = 0;
    if (lastNoted.exchange(wanted) == wanted) return;
    qCWarning(editorLog, "the edit plan would cut %zu segments: %zu clips past the first %zu segments play uncut",
              wanted, uncutClips, TimelineBounds::planSegments);
}

bool sameSource(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a == b; }

double smoothstep(double t) { return t * t * (3 - 2 * t); }

} // namespace

double TimelineExportEditPlan::Segment::rate() const { return speed >= minimumRate ? speed : minimumRate; }

std::optional<TimelineSpan> TimelineExportEditPlan::Segment::outputSpan(const TimelineSpan& sourceSpan) const {
    double lo = std::max(sourceSpan.start, sourceStart);
    double hi = std::min(sourceSpan.end, sourceEnd);
    if (!(hi - lo > smallestExportPiece)) return std::nullopt;
    TimelineSpan mapped{outputStart + (lo - sourceStart) / rate(), outputStart + (hi - sourceStart) / rate()};
    if (!(mapped.end - mapped.start > smallestExportPiece)) return std::nullopt;
    return mapped;
}

TimelineExportEditPlan TimelineExportEditPlan::build(double duration, const TimelineEditSnapshot& edits) {
    TimelineExportEditPlan plan;
    if (!std::isfinite(duration) || duration <= 0) return plan;
    const std::vector<double> recordingCuts = recordingCutPoints(edits, duration);
    const auto addedCuts = addedSourceCutPoints(edits);
    const std::vector<double> noCuts;

    double t = 0;
    std::size_t wanted = 0;
    std::size_t uncutClips = 0;
    for (const auto& clip : edits.clips(duration)) {
        double bound = clip.source ? std::numeric_limits<double>::max() : duration;
        double a = std::min(std::max(clip.start, 0.0), bound);
        double b = std::min(std::max(clip.end, 0.0), bound);
        const std::vector<double>* cuts = &recordingCuts;
        if (clip.source) {
            auto found = addedCuts.find(*clip.source);
            cuts = found == addedCuts.end() ? &noCuts : &found->second;
        }
        // Every clip over the whole of a recording cut by thousands of zooms would make clips times cuts segments:
        // past the total a clip keeps its ends only, and plays as one piece.
        const std::size_t inside = a < b ? cutsInside(a, b, *cuts) : 0;
        wanted += inside + 1;
        const bool cut = plan.segments.size() + inside + 1 <= TimelineBounds::planSegments;
        if (!cut) ++uncutClips;
        const std::vector<double> boundaries = clipBoundaries(a, b, cut ? *cuts : noCuts);

        double speed = TimelineClipSpeed::normalized(clip.speed);
        double rate = std::max(speed, minimumRate);
        for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
            double x = boundaries[i], y = boundaries[i + 1];
            if (!(y - x > smallestExportPiece)) continue;
            double end = t + (y - x) / rate;
            plan.segments.push_back(
                {x, y, t, end, speed, clip.source, clip.sound.value_or(TimelineRecordingSound{}), clip.cameraLayout()});
            t = end;
        }
    }
    plan.outputDuration = t;
    if (uncutClips > 0) noteUncut(wanted, uncutClips);
    return plan;
}

std::optional<double> TimelineExportEditPlan::outputTime(double sourceTime,
                                                         const std::optional<std::string>& source) const {
    for (const auto& segment : segments)
        if (sameSource(segment.source, source) && segment.sourceStart <= sourceTime && sourceTime <= segment.sourceEnd)
            return segment.outputStart + (sourceTime - segment.sourceStart) / segment.rate();
    return std::nullopt;
}

std::vector<TimelineSpan> TimelineExportEditPlan::outputSpans(const TimelineSpan& sourceSpan,
                                                              const std::optional<std::string>& source) const {
    std::vector<TimelineSpan> spans;
    if (!(sourceSpan.end > sourceSpan.start)) return spans;
    for (const auto& segment : segments) {
        if (!sameSource(segment.source, source)) continue;
        if (auto mapped = segment.outputSpan(sourceSpan)) spans.push_back(*mapped);
    }
    return spans;
}

std::optional<double> TimelineExportEditPlan::sourceTime(double time) const {
    for (const auto& segment : segments)
        if (segment.outputStart <= time && time <= segment.outputEnd)
            return segment.sourceStart + (time - segment.outputStart) * segment.rate();
    return std::nullopt;
}

std::optional<TimelineExportEditPlan::Segment> TimelineExportEditPlan::segment(double time) const {
    for (const auto& candidate : segments)
        if (candidate.outputStart <= time && time < candidate.outputEnd) return candidate;
    if (!segments.empty() && segments.back().outputStart <= time) return segments.back();
    return std::nullopt;
}

TimelineExportEditPlan TimelineExportEditPlan::pieces(const std::optional<std::string>& source) const {
    TimelineExportEditPlan plan;
    plan.outputDuration = outputDuration;
    std::copy_if(segments.begin(), segments.end(), std::back_inserter(plan.segments),
                 [&](const Segment& segment) { return sameSource(segment.source, source); });
    return plan;
}

std::vector<std::optional<std::string>> TimelineExportEditPlan::sourceIDs() const {
    std::vector<std::optional<std::string>> ids;
    bool playsRecording = false;
    for (const auto& segment : segments) {
        if (!segment.source)
            playsRecording = true;
        else if (std::find(ids.begin(), ids.end(), segment.source) == ids.end())
            ids.push_back(segment.source);
    }
    if (playsRecording) ids.insert(ids.begin(), std::nullopt);
    return ids;
}

std::optional<double> TimelineExportEditPlan::cameraFullScreenAmount(double time) const {
    if (segments.empty()) return std::nullopt;
    std::size_t i = segments.size() - 1;
    auto holding = std::find_if(segments.begin(), segments.end(), [&](const Segment& segment) {
        return segment.outputStart <= time && time < segment.outputEnd;
    });
    if (holding != segments.end())
        i = std::size_t(holding - segments.begin());
    else if (time < segments.front().outputStart)
        i = 0;

    const TimelineCameraLayout layout = segments[i].camera;
    if (layout == TimelineCameraLayout::hidden) return std::nullopt;
    const double target = layout == TimelineCameraLayout::fullScreen ? 1.0 : 0.0;

    std::size_t first = i;
    while (first > 0 && segments[first - 1].camera == layout) --first;
    // No ease in from nothing, nor from a hidden facecam: it appears at once.
    if (first == 0 || segments[first - 1].camera == TimelineCameraLayout::hidden) return target;
    std::size_t last = i;
    while (last + 1 < segments.size() && segments[last + 1].camera == layout) ++last;
    double runStart = segments[first].outputStart;
    double length = segments[last].outputEnd - runStart;
    if (!(length > 0)) return target;

    double ramp = std::min(length, 0.4);
    double progress = (time - runStart) / ramp;
    progress = progress > 0 ? std::min(progress, 1.0) : 0.0;
    double from = 1 - target;
    return from + (target - from) * smoothstep(progress);
}

} // namespace Editor
