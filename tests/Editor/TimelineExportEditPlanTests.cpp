#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include "TimelineTestSupport.h"
#include "tests/support/NonFinite.h"

#include <cmath>
#include <limits>

using namespace TimelineTest;

namespace {

using TestSupport::notANumber;

using Plan = TimelineExportEditPlan;
using Segment = Plan::Segment;

// (sourceStart, sourceEnd, outputStart, outputEnd, source) of each segment.
struct Expected {
    double sourceStart, sourceEnd, outputStart, outputEnd;
    std::optional<std::string> source = std::nullopt;
};

void expectSegments(const Plan& plan, const std::vector<Expected>& expected) {
    ASSERT_EQ(plan.segments.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& s = plan.segments[i];
        EXPECT_NEAR(s.sourceStart, expected[i].sourceStart, 1e-9) << "segment " << i;
        EXPECT_NEAR(s.sourceEnd, expected[i].sourceEnd, 1e-9) << "segment " << i;
        EXPECT_NEAR(s.outputStart, expected[i].outputStart, 1e-9) << "segment " << i;
        EXPECT_NEAR(s.outputEnd, expected[i].outputEnd, 1e-9) << "segment " << i;
        EXPECT_EQ(s.source, expected[i].source) << "segment " << i;
    }
}

// What every built plan keeps: contiguous from 0, lengths matching the rate, pieces above 0.001 s of source.
void expectSoundPlan(const Plan& plan) {
    double t = 0;
    for (const auto& s : plan.segments) {
        EXPECT_EQ(s.outputStart, t);
        EXPECT_NEAR(s.outputEnd - s.outputStart, (s.sourceEnd - s.sourceStart) / s.rate(), 1e-9);
        EXPECT_GT(s.sourceEnd - s.sourceStart, 0.001);
        t = s.outputEnd;
    }
    EXPECT_EQ(plan.outputDuration, t);
}

TimelineZoomRegion zoomOver(double start, double end, std::optional<std::string> source = std::nullopt) {
    TimelineZoomRegion zoom;
    zoom.id = QUuid::createUuid();
    zoom.span = {start, end};
    zoom.source = std::move(source);
    return zoom;
}

TimelineEditSnapshot withClips(std::vector<TimelineClip> clips) {
    TimelineEditSnapshot edits;
    edits.clipList = SharedList<TimelineClip>(std::move(clips));
    return edits;
}

Segment segment(double sourceStart, double sourceEnd, double outputStart, double outputEnd,
                std::optional<std::string> source = std::nullopt, double speed = 1) {
    Segment s;
    s.sourceStart = sourceStart;
    s.sourceEnd = sourceEnd;
    s.outputStart = outputStart;
    s.outputEnd = outputEnd;
    s.source = std::move(source);
    s.speed = speed;
    return s;
}

Plan planOf(std::vector<Segment> segments) {
    Plan plan;
    plan.outputDuration = segments.empty() ? 0 : segments.back().outputEnd;
    plan.segments = std::move(segments);
    return plan;
}

TEST(TimelineExportEditPlan, BuildCutsAtClipAndRegionEdges) {
    struct Case {
        const char* name;
        double duration;
        TimelineEditSnapshot edits;
        std::vector<Expected> segments;
    };
    auto zoomed = withClips({clip(0, 10, 2)});
    zoomed.zoomRegions = {zoomOver(4, 6)};
    auto sourceZoomOnRecording = withClips({clip(0, 10)});
    sourceZoomOnRecording.zoomRegions = {zoomOver(4, 6, "B")};
    auto recordingEditsOnSource = withClips({sourceClip(0, 10, "B")});
    recordingEditsOnSource.annotationRegions = {TimelineAnnotationRegion{QUuid::createUuid(), {2, 3}, "hi", 0, 0, 12}};
    recordingEditsOnSource.cameraClips = {TimelineCameraClip{QUuid::createUuid(), {4, 5}, {}}};
    auto sourceZoomOnSource = withClips({sourceClip(0, 10, "B"), clip(0, 10)});
    sourceZoomOnSource.zoomRegions = {zoomOver(4, 6, "B"), zoomOver(20, 30, "B")};
    auto heldCuts = withClips({clip(0, 10)});
    heldCuts.zoomRegions = {zoomOver(-2, 3), zoomOver(8, 40), zoomOver(notANumber, 5)};
    heldCuts.cameraClips = {TimelineCameraClip{QUuid::createUuid(), {3, 3.0005}, {}}};
    auto lastPieceTiny = withClips({clip(0, 9.9995)});
    lastPieceTiny.zoomRegions = {zoomOver(9.9992, 12)};
    auto legacy = TimelineEditSnapshot{};
    legacy.clipSplitTimes = {4.0};
    legacy.clipSpeeds = {{1, 2.0}};

    std::vector<Case> cases{
        {"a zoom cuts a clip at speed 2", 10, zoomed, {{0, 4, 0, 2}, {4, 6, 2, 3}, {6, 10, 3, 5}}},
        {"duration 0", 0, zoomed, {}},
        {"negative duration", -1, zoomed, {}},
        {"NaN duration", notANumber, zoomed, {}},
        {"empty clip list", 10, withClips({}), {}},
        {"no clip list plays the whole recording", 12, {}, {{0, 12, 0, 12}}},
        {"legacy split and speed", 10, legacy, {{0, 4, 0, 4}, {4, 10, 4, 7}}},
        {"an added source's zoom leaves the recording whole", 10, sourceZoomOnRecording, {{0, 10, 0, 10}}},
        {"annotations and camera clips leave an added source whole", 10, recordingEditsOnSource, {{0, 10, 0, 10, "B"}}},
        {"an added source's zoom cuts its own clips only",
         10,
         sourceZoomOnSource,
         {{0, 4, 0, 4, "B"}, {4, 6, 4, 6, "B"}, {6, 10, 6, 10, "B"}, {0, 10, 10, 20}}},
        {"cut points held to the recording; a piece of 0.001 s or less joins the next",
         10,
         heldCuts,
         {{0, 3, 0, 3}, {3, 5, 3, 5}, {5, 8, 5, 8}, {8, 10, 8, 10}}},
        {"a clip's last piece of 0.001 s or less joins the one before", 10, lastPieceTiny, {{0, 9.9995, 0, 9.9995}}},
        {"a clip of 0.001 s or less takes no time", 10, withClips({clip(2, 2.001), clip(4, 5)}), {{4, 5, 0, 1}}},
        {"a recording clip past the end plays up to it", 12, withClips({clip(8, 14)}), {{8, 12, 0, 4}}},
        {"a negative start is raised to 0", 12, withClips({clip(-3, 2)}), {{0, 2, 0, 2}}},
        {"neighbouring clips stay apart", 9, withClips({clip(0, 5), clip(5, 9)}), {{0, 5, 0, 5}, {5, 9, 5, 9}}},
        {"an added source is not held to the recording", 5, withClips({sourceClip(0, 8, "B")}), {{0, 8, 0, 8, "B"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Plan plan = Plan::build(c.duration, c.edits);
        expectSegments(plan, c.segments);
        expectSoundPlan(plan);
    }
    EXPECT_EQ(Plan::build(10, zoomed).outputDuration, 5);
}

// Zooms far shorter than the smallest piece, edge to edge across the recording, would cut it into pieces that each
// take no time: the plan would play nothing. Each such piece joins the next, so the recording plays whole.
TEST(TimelineExportEditPlan, ThousandsOfTinyZoomsLeaveTheRecordingPlaying) {
    TimelineEditSnapshot edits;
    std::vector<TimelineZoomRegion> zooms;
    for (int i = 0; i < 100000; ++i) zooms.push_back(zoomOver(i * 0.00006, i * 0.00006 + 0.00003));
    edits.zoomRegions = SharedList<TimelineZoomRegion>(std::move(zooms));
    Plan plan = Plan::build(6, edits);
    expectSoundPlan(plan);
    ASSERT_FALSE(plan.segments.empty());
    EXPECT_NEAR(plan.outputDuration, 6, 1e-9);
    EXPECT_EQ(plan.segments.front().sourceStart, 0);
    EXPECT_EQ(plan.segments.back().sourceEnd, 6);
    for (const auto& s : plan.segments) EXPECT_LT(s.sourceEnd - s.sourceStart, 0.0021);
}

TEST(TimelineExportEditPlan, SegmentsCarryTheClipsSettings) {
    TimelineClip fast = clip(0, 4, 1.1);
    TimelineClip stopped = clip(4, 8, 0);
    TimelineRecordingSound quiet;
    quiet.micVolume = 0.25;
    stopped.sound = quiet;
    stopped.cameraFullScreen = true;
    TimelineClip hidden = clip(8, 10, 1.8);
    hidden.cameraHidden = true;
    hidden.cameraFullScreen = true;
    Plan plan = Plan::build(10, withClips({fast, stopped, hidden}));
    ASSERT_EQ(plan.segments.size(), 3u);
    struct Row {
        double speed;
        TimelineRecordingSound sound;
        TimelineCameraLayout camera;
    };
    std::vector<Row> expected{{1, {}, TimelineCameraLayout::bubble},
                              {1, quiet, TimelineCameraLayout::fullScreen},
                              {1.75, {}, TimelineCameraLayout::hidden}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(plan.segments[i].speed, expected[i].speed) << i;
        EXPECT_EQ(plan.segments[i].sound, expected[i].sound) << i;
        EXPECT_EQ(plan.segments[i].camera, expected[i].camera) << i;
    }
    expectSoundPlan(plan);
    EXPECT_NEAR(plan.outputDuration, 4 + 4 + 2 / 1.75, 1e-9);
}

TEST(TimelineExportEditPlan, MapsBetweenOutputAndSourceTime) {
    // The recording's 0–5 and 5–9, then 2–4 again at speed 2, then source B's 0–3.
    Plan plan = planOf(
        {segment(0, 5, 0, 5), segment(5, 9, 5, 9), segment(2, 4, 9, 10, std::nullopt, 2), segment(0, 3, 10, 13, "B")});
    struct SourceCase {
        double sourceTime;
        std::optional<std::string> source;
        std::optional<double> outputTime;
    };
    for (const auto& c : std::vector<SourceCase>{{3, std::nullopt, 3}, // plays twice: the earlier wins
                                                 {5, std::nullopt, 5}, // on a boundary: the earlier segment
                                                 {9.5, std::nullopt, std::nullopt},
                                                 {1, "B", 11},
                                                 {1, "C", std::nullopt},
                                                 {notANumber, std::nullopt, std::nullopt}}) {
        EXPECT_EQ(plan.outputTime(c.sourceTime, c.source), c.outputTime) << c.sourceTime;
    }

    struct OutputCase {
        double outputTime;
        std::optional<double> sourceTime;
        std::optional<std::size_t> segment;
    };
    for (const auto& c : std::vector<OutputCase>{{5, 5, 1},
                                                 {0, 0, 0},
                                                 {9.5, 3, 2},
                                                 {13, 3, 3},
                                                 {20, std::nullopt, 3},
                                                 {-1, std::nullopt, std::nullopt},
                                                 {notANumber, std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(c.outputTime);
        auto sourceTime = plan.sourceTime(c.outputTime);
        ASSERT_EQ(sourceTime.has_value(), c.sourceTime.has_value());
        if (sourceTime) {
            EXPECT_NEAR(*sourceTime, *c.sourceTime, 1e-9);
        }
        auto found = plan.segment(c.outputTime);
        ASSERT_EQ(found.has_value(), c.segment.has_value());
        if (found) {
            EXPECT_EQ(*found, plan.segments[*c.segment]);
        }
    }
    EXPECT_FALSE(Plan{}.segment(0));
    EXPECT_FALSE(Plan{}.sourceTime(0));
}

TEST(TimelineExportEditPlan, OutputSpansOfASourceSpan) {
    // A cut between 4 and 6: 0–4 then 6–10 of the recording, then 1–2 again at speed 2.
    Plan plan = planOf({segment(0, 4, 0, 4), segment(6, 10, 4, 8), segment(1, 2, 8, 8.5, std::nullopt, 2)});
    struct Case {
        const char* name;
        TimelineSpan span;
        std::vector<TimelineSpan> spans;
    };
    for (const auto& c : std::vector<Case>{
             {"straddling the cut, and played again", {1.5, 7}, {{1.5, 4}, {4, 5}, {8.25, 8.5}}},
             {"inside the cut", {4.2, 5.8}, {}},
             {"zero length", {3, 3}, {}},
             {"reversed", {7, 3}, {}},
             {"touching a segment by 0.001 s", {3.999, 4}, {}},
         }) {
        SCOPED_TRACE(c.name);
        auto spans = plan.outputSpans(c.span, std::nullopt);
        ASSERT_EQ(spans.size(), c.spans.size());
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_NEAR(spans[i].start, c.spans[i].start, 1e-9);
            EXPECT_NEAR(spans[i].end, c.spans[i].end, 1e-9);
        }
    }
    EXPECT_TRUE(plan.outputSpans({0, 10}, "B").empty());
}

TEST(TimelineExportEditPlan, SourcesAndTheirPieces) {
    Plan plan =
        planOf({segment(0, 2, 0, 2, "B"), segment(0, 2, 2, 4), segment(0, 2, 4, 6, "A"), segment(2, 4, 6, 8, "B")});
    EXPECT_EQ(plan.sourceIDs(), (std::vector<std::optional<std::string>>{std::nullopt, "B", "A"}));
    EXPECT_EQ(planOf({segment(0, 2, 0, 2, "B")}).sourceIDs(), (std::vector<std::optional<std::string>>{"B"}));
    EXPECT_TRUE(Plan{}.sourceIDs().empty());

    Plan ofB = plan.pieces("B");
    EXPECT_EQ(ofB.segments, (std::vector<Segment>{plan.segments[0], plan.segments[3]}));
    EXPECT_EQ(ofB.outputDuration, 8);
    EXPECT_EQ(plan.pieces(std::nullopt).segments, std::vector<Segment>{plan.segments[1]});
    EXPECT_TRUE(plan.pieces("C").segments.empty());
}

} // namespace
