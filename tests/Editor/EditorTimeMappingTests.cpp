#include "Editor/TimelinePlan/EditorTimeMapping.h"

#include "TimelineTestSupport.h"

#include <cmath>

using namespace TimelineTest;
namespace Mapping = Editor::EditorTimeMapping;
using Position = Mapping::SourcePosition;

namespace {

TimelineExportEditPlan planOf(std::vector<TimelineClip> clips) {
    TimelineEditSnapshot snapshot;
    snapshot.sources = {{"src1", TimelineSource::Kind::file, "mp4", std::nullopt, "Added"}};
    snapshot.clipList = clips;
    return TimelineExportEditPlan::build(10, snapshot);
}

} // namespace

TEST(EditorTimeMapping, OutputTimeToSourcePosition) {
    // Output 0–4 the recording's 0–4, 4–5 its 6–8 at double speed, 5–8 the added source's 0–3.
    auto plan = planOf({sourceClip(0, 4, {}), sourceClip(6, 8, {}, 2), sourceClip(0, 3, "src1")});
    struct Case {
        double output;
        Position position;
        double recordingTime;
    };
    for (const auto& c : std::vector<Case>{
             {2, {std::nullopt, 2}, 2},
             {4.5, {std::nullopt, 7}, 7},
             {6, {"src1", 1}, 6},
             {20, {"src1", 3}, 10},      // past the end: the last clip's end
             {-1, {std::nullopt, 0}, 0}, // before the start
             {NAN, {std::nullopt, 0}, 0},
         }) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(Mapping::sourcePosition(plan, 10, c.output), c.position);
        if (c.output != 6) {
            EXPECT_DOUBLE_EQ(Mapping::sourceTime(plan, 10, c.output), c.recordingTime);
        }
    }
    EXPECT_EQ(Mapping::sourcePosition(TimelineExportEditPlan{}, 0, 3), (Position{std::nullopt, 0}));
}

TEST(EditorTimeMapping, ZoomEdgesLandInTheirOwnSourcesPieces) {
    // The recording plays at output 0–1 (its 0–1) and 4–6 (its 5–7); the added source between.
    auto plan = planOf({sourceClip(0, 1, {}), sourceClip(0, 3, "src1"), sourceClip(5, 7, {})});
    auto recording = plan.pieces(std::nullopt);
    struct Case {
        double output;
        double source;
    };
    for (auto [output, source] : std::vector<Case>{{0.5, 0.5},
                                                   {1, 1}, // inside a piece, its end included
                                                   {4.5, 5.5},
                                                   {3, 5}, // before the nearer piece: its start
                                                   {2, 1}, // equally near both: the earlier piece, after it: its end
                                                   {9, 7},
                                                   {-2, 0}}) { // past the last piece: its end
        EXPECT_DOUBLE_EQ(Mapping::zoomEdgeSourceTime(recording, output), source) << output;
    }
    EXPECT_DOUBLE_EQ(Mapping::zoomEdgeSourceTime(plan.pieces("src1"), 2.5), 1.5);
    EXPECT_DOUBLE_EQ(Mapping::zoomEdgeSourceTime(plan.pieces("gone"), 2.5), 0);
}

TEST(EditorTimeMapping, ManualZoomSpanOfAnAddedSource) {
    struct Case {
        double limit, time;
        TimelineSpan span;
    };
    for (const auto& c : std::vector<Case>{{30, 10, {10, 11}},
                                           {30, 29.5, {29.5, 30}},
                                           {30, 40, {29.9, 30}},
                                           {30, -3, {0, 1}},
                                           {30, NAN, {0, 1}},
                                           {0.05, 10, {0, 0.05}}}) {
        auto span = Mapping::addedSourceZoomSpan(c.limit, c.time);
        EXPECT_NEAR(span.start, c.span.start, 1e-12) << c.limit << " " << c.time;
        EXPECT_NEAR(span.end, c.span.end, 1e-12) << c.limit << " " << c.time;
    }
}
