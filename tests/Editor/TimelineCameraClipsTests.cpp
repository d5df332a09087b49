#include "Editor/TimelineEdits/TimelineCameraClips.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include "TimelineTestSupport.h"
#include "tests/support/NonFinite.h"

#include <limits>

using namespace TimelineTest;
namespace Camera = Editor::TimelineCameraClips;

namespace {

using TestSupport::notANumber;

FacecamSettings look(double size, bool enabled = true) {
    FacecamSettings settings;
    settings.size = size;
    settings.enabled = enabled;
    return settings;
}

TimelineCameraClip cameraClip(double start, double end, int number, FacecamSettings settings = look(20)) {
    return {id(number), {start, end}, settings};
}

TimelineEditState stateWith(std::vector<TimelineCameraClip> clips) {
    TimelineEditState state = TimelineEditState::empty();
    state.snapshot.cameraClips = std::move(clips);
    return state;
}

std::vector<TimelineSpan> spansOf(const std::vector<TimelineCameraClip>& clips) {
    std::vector<TimelineSpan> spans;
    for (const auto& clip : clips) spans.push_back(clip.span);
    return spans;
}

void expectSpans(const std::vector<TimelineCameraClip>& clips, const std::vector<TimelineSpan>& expected) {
    auto spans = spansOf(clips);
    ASSERT_EQ(spans.size(), expected.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_NEAR(spans[i].start, expected[i].start, 1e-12) << i;
        EXPECT_NEAR(spans[i].end, expected[i].end, 1e-12) << i;
    }
}

TEST(TimelineCameraClips, ResolvingHoldsSpansAndFillsInTheFallback) {
    TimelineEditSnapshot edits;
    edits.cameraClips = {cameraClip(9.95, 12, 1, look(80)), cameraClip(-2, 0.05, 2), cameraClip(4, 4.0005, 3)};
    auto resolved = Camera::resolvedCameraClips(edits, 10, std::nullopt);
    expectSpans(resolved, {{0, 0.1}, {4, 4.1}, {9.9, 10}});
    EXPECT_EQ(resolved[2].id, id(1));
    EXPECT_EQ(resolved[2].settings.size, 40); // clamped
    EXPECT_TRUE(Camera::resolvedCameraClips(edits, 0, look(20)).empty());
    EXPECT_TRUE(Camera::resolvedCameraClips(edits, notANumber, look(20)).empty());

    TimelineEditSnapshot none;
    EXPECT_TRUE(Camera::resolvedCameraClips(none, 10, std::nullopt).empty());
    auto first = Camera::resolvedCameraClips(none, 10, look(5));
    auto second = Camera::resolvedCameraClips(none, 10, look(5));
    ASSERT_EQ(first.size(), 1u);
    expectSpans(first, {{0, 10}});
    EXPECT_EQ(first[0].settings, look(12));
    EXPECT_NE(first[0].id, second[0].id);
}

TEST(TimelineCameraClips, ActiveSettings) {
    TimelineEditSnapshot edits;
    edits.cameraClips = {cameraClip(0, 4, 1, look(20)), cameraClip(4, 6, 2, look(30, false)),
                         cameraClip(6, 10, 3, look(25))};
    struct Case {
        double time, duration;
        std::optional<FacecamSettings> settings;
    };
    for (const auto& c : std::vector<Case>{{0, 10, look(20)},
                                           {4, 10, std::nullopt}, // disabled
                                           {6, 10, look(25)},
                                           {10, 10, look(25)}, // the last clip covers the duration itself
                                           {11, 10, look(25)},
                                           {-1, 10, std::nullopt},
                                           {5, 0, std::nullopt}}) {
        EXPECT_EQ(Camera::activeCameraSettings(edits, c.time, c.duration, std::nullopt), c.settings) << c.time;
    }
    TimelineEditSnapshot none;
    EXPECT_EQ(Camera::activeCameraSettings(none, 3, 10, look(90)), look(40));
    EXPECT_EQ(Camera::activeCameraSettings(none, 3, 10, std::nullopt), std::nullopt);
}

TEST(TimelineCameraClips, Splitting) {
    struct Case {
        const char* name;
        std::vector<TimelineCameraClip> clips;
        std::optional<FacecamSettings> fallback;
        double time, duration;
        std::string status;
        std::vector<TimelineSpan> spans; // the stored spans after
    };
    const std::vector<TimelineCameraClip> split5{cameraClip(0, 5, 1), cameraClip(5, 10, 2)};
    for (const auto& c : std::vector<Case>{
             {"a whole-length clip made from the fallback",
              {},
              look(20),
              4.25,
              10,
              "Split camera at 0:04.",
              {{0, 4.25}, {4.25, 10}}},
             {"too near the start",
              {},
              look(20),
              0.03,
              10,
              "Move the playhead inside the camera clip before splitting.",
              {}},
             {"at the end",
              split5,
              std::nullopt,
              12,
              10,
              "Move the playhead inside the camera clip before splitting.",
              {{0, 5}, {5, 10}}},
             {"at an existing split",
              split5,
              std::nullopt,
              5.02,
              10,
              "There is already a camera split at 0:05.",
              {{0, 5}, {5, 10}}},
             {"no camera", {}, std::nullopt, 4, 10, "Record with camera before splitting camera settings.", {}},
             {"no duration",
              split5,
              look(20),
              4,
              notANumber,
              "Record with camera before splitting camera settings.",
              {{0, 5}, {5, 10}}},
             {"a short recording's margin", {}, look(20), 0.05, 0.1, "Split camera at 0:00.", {{0, 0.05}, {0.05, 0.1}}},
             {"inside the short recording's margin",
              {},
              look(20),
              0.02,
              0.1,
              "Move the playhead inside the camera clip before splitting.",
              {}},
         }) {
        SCOPED_TRACE(c.name);
        TimelineEditState state = stateWith(c.clips);
        state.selectedClipID = id(7);
        const bool refused = c.status.rfind("Split camera", 0) != 0;
        Camera::splitCameraClip(state, c.time, c.duration, c.fallback);
        EXPECT_EQ(state.statusMessage, c.status);
        expectSpans(state.snapshot.cameraClips, c.spans);
        if (refused) {
            EXPECT_EQ(state.selectedClipID, id(7));
            continue;
        }
        EXPECT_FALSE(state.selectedClipID);
        EXPECT_EQ(state.selectedCameraClipID, state.snapshot.cameraClips[1].id);
    }

    TimelineEditState state = stateWith({cameraClip(0, 10, 1, look(80))});
    Camera::splitCameraClip(state, 4.25, 10, std::nullopt);
    ASSERT_EQ(state.snapshot.cameraClips.size(), 2u);
    EXPECT_EQ(state.snapshot.cameraClips[0].id, id(1));
    EXPECT_NE(state.snapshot.cameraClips[1].id, id(1));
    EXPECT_EQ(state.snapshot.cameraClips[0].settings, look(40));
    EXPECT_EQ(state.snapshot.cameraClips[1].settings, look(40));
    Camera::splitCameraClip(state, 4.25, 10, std::nullopt);
    EXPECT_EQ(state.statusMessage, "There is already a camera split at 0:04.");
}

TEST(TimelineCameraClips, UpdatingAndMerging) {
    TimelineEditState state = stateWith({cameraClip(5, 10, 2, look(30)), cameraClip(0, 5, 1, look(20))});
    state.selectedClipID = id(7);
    Camera::updateCameraClipSettings(state, id(2), look(99));
    EXPECT_EQ(state.snapshot.cameraClips[0].settings, look(40));
    EXPECT_EQ(state.selectedCameraClipID, id(2));
    EXPECT_EQ(state.selectedClipID, id(7)); // the rest of the selection stays
    EXPECT_EQ(state.statusMessage, "Updated camera settings.");
    Camera::updateCameraClipSettings(state, id(9), look(20));
    EXPECT_EQ(state.selectedCameraClipID, id(9));

    // Merging the first clip (by start) with its previous does nothing, silently.
    state.statusMessage = "before";
    TimelineEditState unchanged = state;
    Camera::mergeCameraClip(state, id(1), TimelineCameraMergeDirection::previous);
    Camera::mergeCameraClip(state, id(2), TimelineCameraMergeDirection::next);
    Camera::mergeCameraClip(state, id(9), TimelineCameraMergeDirection::next);
    EXPECT_EQ(state, unchanged);

    Camera::mergeCameraClip(state, id(2), TimelineCameraMergeDirection::previous);
    ASSERT_EQ(state.snapshot.cameraClips.size(), 1u);
    EXPECT_EQ(state.snapshot.cameraClips[0], cameraClip(0, 10, 2, look(40))); // its look wins
    EXPECT_EQ(state.selectedCameraClipID, id(2));
    EXPECT_FALSE(state.selectedClipID);
    EXPECT_EQ(state.statusMessage, "Merged camera clips.");
}

TEST(TimelineCameraClips, DeletingTurnsTheFacecamOff) {
    struct Case {
        const char* name;
        std::vector<TimelineCameraClip> clips;
        QUuid id;
        double duration;
        std::string status;
        bool clearsSelection;
    };
    const std::vector<TimelineCameraClip> two{cameraClip(0, 5, 1), cameraClip(5, 10, 2)};
    for (const auto& c : std::vector<Case>{
             {"no duration", two, id(1), 0, "Open a video before deleting a camera clip.", false},
             {"the only clip", {cameraClip(0, 10, 1)}, id(1), 10, "Cannot delete the only camera clip.", false},
             {"an unknown clip", two, id(9), 10, "Selected camera clip is no longer available.", true},
             {"a deleted clip",
              {cameraClip(0, 5, 1, look(20, false)), cameraClip(5, 10, 2)},
              id(1),
              10,
              "Camera clip is already deleted.",
              false},
         }) {
        SCOPED_TRACE(c.name);
        TimelineEditState state = stateWith(c.clips);
        state.selectedClipID = id(7);
        Camera::deleteCameraClip(state, c.id, c.duration, look(20));
        EXPECT_EQ(state.statusMessage, c.status);
        EXPECT_EQ(state.snapshot.cameraClips.get(), c.clips);
        EXPECT_EQ(state.selectedClipID.has_value(), !c.clearsSelection);
    }

    TimelineEditState state = stateWith({cameraClip(5, 12, 2), cameraClip(0, 5, 1)});
    Camera::deleteCameraClip(state, id(1), 10, std::nullopt);
    EXPECT_EQ(state.statusMessage, "Deleted camera clip.");
    EXPECT_EQ(state.snapshot.cameraClips.get(),
              (std::vector{cameraClip(0, 5, 1, look(20, false)), cameraClip(5, 10, 2)})); // stored resolved
    EXPECT_EQ(state.selectedCameraClipID, id(1));
    EXPECT_EQ(Camera::activeCameraSettings(state.snapshot, 2, 10, std::nullopt), std::nullopt);
    Camera::deleteCameraClip(state, id(1), 10, std::nullopt);
    EXPECT_EQ(state.statusMessage, "Camera clip is already deleted.");
}

TEST(TimelineCameraClips, EnsuringAndClearingLayouts) {
    TimelineEditState state = TimelineEditState::empty();
    Camera::ensureCameraClips(state, 10, std::nullopt);
    Camera::ensureCameraClips(state, 0, look(20));
    EXPECT_EQ(state, TimelineEditState::empty());
    Camera::ensureCameraClips(state, 10, look(90));
    ASSERT_EQ(state.snapshot.cameraClips.size(), 1u);
    EXPECT_EQ(state.snapshot.cameraClips[0].span, (TimelineSpan{0, 10}));
    EXPECT_EQ(state.snapshot.cameraClips[0].settings, look(40));
    auto ensured = state.snapshot.cameraClips;
    Camera::ensureCameraClips(state, 20, look(20));
    EXPECT_EQ(state.snapshot.cameraClips, ensured);
    EXPECT_EQ(state.statusMessage, TimelineEditState::initialStatusMessage);

    TimelineEditSnapshot edits;
    TimelineClip full = clip(0, 5, 1, 1);
    full.cameraFullScreen = true;
    TimelineClip hidden = clip(5, 10, 1, 2);
    hidden.cameraHidden = true;
    edits.setClips({full, hidden}, 10);
    Camera::clearCameraLayouts(edits, 10);
    EXPECT_EQ(edits.clips(10), (std::vector{clip(0, 5, 1, 1), clip(5, 10, 1, 2)}));
    TimelineEditSnapshot legacy;
    Camera::clearCameraLayouts(legacy, 10);
    EXPECT_EQ(legacy, TimelineEditSnapshot{});
}

TEST(TimelineCameraClips, FullScreenAmountEasesBetweenVisibleLayouts) {
    using Layout = TimelineCameraLayout;
    auto planOf = [](std::vector<std::pair<Layout, double>> runs) { // (layout, output length) from 0
        TimelineExportEditPlan plan;
        double t = 0;
        for (auto [layout, length] : runs) {
            TimelineExportEditPlan::Segment segment;
            segment.sourceStart = t;
            segment.sourceEnd = t + length;
            segment.outputStart = t;
            segment.outputEnd = t + length;
            segment.camera = layout;
            plan.segments.push_back(segment);
            t += length;
        }
        plan.outputDuration = t;
        return plan;
    };
    struct Case {
        const char* name;
        TimelineExportEditPlan plan;
        std::vector<std::pair<double, std::optional<double>>> amounts;
    };
    for (const auto& c : std::vector<Case>{
             {"bubble then full screen",
              planOf({{Layout::bubble, 5}, {Layout::fullScreen, 5}}),
              {{-1, 0}, {4.9, 0}, {5, 0}, {5.2, 0.5}, {5.4, 1}, {12, 1}}},
             {"full screen then bubble, over two segments",
              planOf({{Layout::fullScreen, 5}, {Layout::bubble, 0.1}, {Layout::bubble, 0.1}}),
              {{0, 1}, {5.1, 0.5}, {5.2, 0}}},
             {"hidden then full screen",
              planOf({{Layout::hidden, 5}, {Layout::fullScreen, 5}}),
              {{4, std::nullopt}, {5, 1}, {5.1, 1}}},
             {"no segments", {}, {{0, std::nullopt}}},
         }) {
        SCOPED_TRACE(c.name);
        for (auto [time, amount] : c.amounts) {
            auto got = c.plan.cameraFullScreenAmount(time);
            ASSERT_EQ(got.has_value(), amount.has_value()) << time;
            if (got) {
                EXPECT_NEAR(*got, *amount, 1e-9) << time;
            }
        }
    }
}

} // namespace
