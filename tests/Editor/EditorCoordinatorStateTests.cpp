#include "Editor/Coordinator/EditorCoordinator.h"

#include "Editor/Project/ProjectStore.h"
#include "Platform/foundation/TextFormat.h"
#include "tests/Editor/CoordinatorTestMedia.h"
#include "tests/support/BlockOn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace {

using Editor::EditorCoordinator;
using Editor::ProjectEditorState;
using Editor::ProjectVideoEditorState;
using Editor::TimelineEditEvent;

ProjectVideoEditorState look() {
    ProjectVideoEditorState video;
    video.background = Editor::BackgroundStyle::transparent();
    video.cropSelection = Editor::VideoCropSelection::fullFrame();
    video.cursorOverlay = Editor::CursorOverlaySettings::hidden();
    return video;
}

class EditorCoordinatorState : public ::testing::Test {
protected:
    void SetUp() override { TestSupport::blockOn(coordinator.load(CoordinatorTestMedia::recording())); }
    double duration() const { return coordinator.timeline().recording()->duration; }

    EditorCoordinator coordinator;
};

TEST_F(EditorCoordinatorState, exportsTheFixedLookAndReadsBackNoneForTheDefaults) {
    auto exported = coordinator.exportEditorState();
    ASSERT_TRUE(exported.video);
    const auto& video = *exported.video;
    EXPECT_EQ(video.background, Editor::BackgroundStyle::transparent());
    EXPECT_EQ(video.cropSelection, Editor::VideoCropSelection::fullFrame());
    EXPECT_EQ(video.cursorOverlay, Editor::CursorOverlaySettings::hidden());
    EXPECT_EQ(video.facecamSettings, Editor::FacecamSettings{}); // the recording has a facecam
    EXPECT_EQ(std::tuple(video.padding, video.borderRadius, video.shadow, video.backgroundBlur, video.inset,
                         video.insetOpacity, video.insetBalance.left, video.insetBalance.top),
              std::tuple(18.0, 12.0, 0.35, 0.0, 0.0, 1.0, 0.5, 0.5));
    EXPECT_EQ(video.insetColor, (Editor::SerializableColor{39 / 255.0, 111 / 255.0, 170 / 255.0, 1}));

    // A stored look full of odd framing numbers comes back as the same fixed look.
    auto stored = exported;
    stored.video->padding = 3;
    stored.video->inset = 0.4;
    coordinator.apply(stored);
    EXPECT_EQ(coordinator.exportEditorState(), exported);
}

TEST_F(EditorCoordinatorState, aCropWithinATenThousandthOfTheWholeFrameIsNoCrop) {
    struct Case {
        double x;
        bool keepsCrop;
    };
    for (auto [x, keepsCrop] : {Case{0.00005, false}, Case{0.0002, true}, Case{std::nan(""), true}}) {
        auto video = look();
        video.cropSelection.normalizedRect.x = x;
        coordinator.apply({Editor::TimelineEditSnapshot::empty(), video});
        auto exported = coordinator.exportEditorState().video->cropSelection;
        EXPECT_EQ(exported != Editor::VideoCropSelection::fullFrame(), keepsCrop) << x;
    }
}

TEST_F(EditorCoordinatorState, aDisabledFacecamHidesTheCameraOnEveryClipAndComesBackEnabled) {
    auto video = look();
    video.facecamSettings = Editor::FacecamSettings{};
    video.facecamSettings->enabled = false;
    video.facecamSettings->anchor = "top-left";
    Editor::TimelineEditSnapshot edits;
    edits.clipSplitTimes = std::vector<double>{1.0};
    coordinator.timeline().driver().send(TimelineEditEvent::SplitClip{0.5, duration()});

    coordinator.apply({edits, video});
    auto clips = coordinator.timeline().driver().state().snapshot.clips(duration());
    ASSERT_EQ(clips.size(), 2u);
    for (const auto& clip : clips) EXPECT_EQ(clip.cameraHidden, true);
    auto facecam = coordinator.exportEditorState().video->facecamSettings;
    ASSERT_TRUE(facecam);
    EXPECT_TRUE(facecam->enabled);
    EXPECT_EQ(facecam->anchor, "top-left");
    EXPECT_FALSE(coordinator.timeline().driver().canUndo());
}

TEST_F(EditorCoordinatorState, aStateWithoutLookResetsTheLookButKeepsTheFacecam) {
    auto video = look();
    video.background = Editor::BackgroundStyle::solid({1, 0, 0, 1});
    video.cursorOverlay = Editor::CursorOverlaySettings::defaultSettings();
    video.cropSelection.normalizedRect = {0.1, 0.1, 0.5, 0.5};
    video.facecamSettings = Editor::FacecamSettings{};
    video.facecamSettings->size = 30;
    coordinator.apply({Editor::TimelineEditSnapshot::empty(), video});

    coordinator.apply({Editor::TimelineEditSnapshot::empty(), std::nullopt});
    auto exported = *coordinator.exportEditorState().video;
    auto expected = look();
    expected.facecamSettings = video.facecamSettings;
    EXPECT_EQ(exported, expected);
}

class EditFingerprint : public EditorCoordinatorState {};

TEST_F(EditFingerprint, equalEditsGiveEqualFingerprintsAndEveryEditChangesIt) {
    EditorCoordinator other;
    TestSupport::blockOn(other.load(CoordinatorTestMedia::recording()));
    coordinator.timeline().driver().send(TimelineEditEvent::SplitClip{1.0, duration()});
    other.timeline().driver().send(TimelineEditEvent::SplitClip{1.0, duration()});
    // Different clip ids, same content.
    ASSERT_NE(coordinator.timeline().driver().state().snapshot, other.timeline().driver().state().snapshot);
    auto base = coordinator.editFingerprint();
    EXPECT_EQ(base.size(), 64u);
    EXPECT_EQ(base.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(other.editFingerprint(), base);

    auto clipID = coordinator.timeline().driver().state().snapshot.clips(duration()).front().id;
    coordinator.timeline().driver().selectClip(clipID);
    EXPECT_EQ(coordinator.editFingerprint(), base) << "the selection is no edit";

    auto withLook = [&](const std::function<void(ProjectVideoEditorState&)>& change) {
        auto state = coordinator.exportEditorState();
        change(*state.video);
        EditorCoordinator changed;
        TestSupport::blockOn(changed.load(CoordinatorTestMedia::recording()));
        changed.apply(state);
        return changed.editFingerprint();
    };
    EXPECT_EQ(withLook([](auto&) {}), base);
    EXPECT_NE(withLook([](auto& video) { video.background = Editor::BackgroundStyle::solid({0, 0, 1, 1}); }), base);
    EXPECT_NE(withLook([](auto& video) { video.cursorOverlay.size = 2; }), base);
    EXPECT_NE(withLook([](auto& video) { video.cropSelection.normalizedRect.width = 0.5; }), base);
    EXPECT_NE(withLook([](auto& video) { video.facecamSettings->margin = 8; }), base);

    coordinator.timeline().driver().send(TimelineEditEvent::SetClipSpeed{clipID, 2, duration()});
    EXPECT_NE(coordinator.editFingerprint(), base);
}

TEST_F(EditFingerprint, anEditHoldingANonFiniteNumberAlwaysCountsAsChanged) {
    auto video = look();
    video.background = Editor::BackgroundStyle::solid({std::numeric_limits<double>::quiet_NaN(), 0, 0, 1});
    coordinator.apply({Editor::TimelineEditSnapshot::empty(), video});
    auto first = coordinator.editFingerprint();
    EXPECT_EQ(first.rfind("unhashable", 0), 0u);
    EXPECT_NE(coordinator.editFingerprint(), first);
}

TEST_F(EditFingerprint, staysTheSameAcrossASaveAndAReload) {
    TestSupport::TempDir projects;
    Editor::ProjectStore store(projects.path());
    auto id = Platform::newUuidString();
    store.create({CoordinatorTestMedia::recording().string(), std::nullopt, std::nullopt, std::nullopt, "a.b"}, id,
                 "a.b", "2025-01-31T09:05:00Z", "2025-01-31T09:05:00Z", std::nullopt);
    coordinator.timeline().driver().send(TimelineEditEvent::SplitClip{1.0, duration()});
    auto clipID = coordinator.timeline().driver().state().snapshot.clips(duration()).back().id;
    coordinator.timeline().driver().send(TimelineEditEvent::SetClipSpeed{clipID, 1.5, duration()});
    auto video = *coordinator.exportEditorState().video;
    video.cropSelection.normalizedRect = {0.25, 0, 0.5, 1};
    video.background = Editor::BackgroundStyle::solid({0.2, 0.3, 0.4, 1});
    coordinator.apply({coordinator.timeline().driver().state().snapshot, video});
    auto before = coordinator.editFingerprint();
    store.writeEditorState(coordinator.exportEditorState(), id);

    EditorCoordinator reopened;
    TestSupport::blockOn(reopened.load(CoordinatorTestMedia::recording()));
    auto stored = store.editorState(id);
    ASSERT_TRUE(stored);
    reopened.apply(*stored);
    EXPECT_EQ(reopened.editFingerprint(), before);
}

} // namespace

// A saved clip of the recording plays only what lies within the recording: it comes in held there, so the timeline
// draws the clip that plays (a crafted end once made it millions of points wide). An end within a millisecond of the
// recording's stays as saved; a clip of an added source keeps its times, which that source's length bounds.
TEST_F(EditorCoordinatorState, aSavedClipReachingPastTheRecordingIsHeldWithinIt) {
    const double d = duration();
    struct Row {
        const char* name;
        double start;
        double end;
        std::optional<std::string> source;
        double heldStart;
        double heldEnd;
    };
    const Row rows[] = {
        {"an end far past the recording", 0, 1e7, std::nullopt, 0, d},
        {"an end at the largest number", 1, 1.7e308, std::nullopt, 1, d},
        {"a start before the recording", -3, 2, std::nullopt, 0, 2},
        {"a clip wholly past the recording", d + 5, d + 9, std::nullopt, d, d},
        {"an end within a millisecond past the recording's", 0, d + 0.0005, std::nullopt, 0, d + 0.0005},
        {"a clip of an added source", 0, 1e7, std::string("S1"), 0, 1e7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Editor::TimelineEditSnapshot edits;
        Editor::TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.start = row.start;
        clip.end = row.end;
        clip.source = row.source;
        edits.clipList = Editor::SharedList<Editor::TimelineClip>({clip});
        edits.sources = std::vector<Editor::TimelineSource>{
            {"S1", Editor::TimelineSource::Kind::file, "mp4", std::nullopt, "Added"}};
        coordinator.apply({edits, look()});
        const auto& clips = coordinator.timeline().snapshot().clipList;
        ASSERT_TRUE(clips.has_value());
        EXPECT_EQ(std::pair(clips->get().at(0).start, clips->get().at(0).end), std::pair(row.heldStart, row.heldEnd));
    }
}
