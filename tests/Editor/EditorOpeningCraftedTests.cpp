// Projects whose saved documents ask for more than their media holds, as a bundle from elsewhere can: each opens with
// what its media really plays, and one whose edit still cannot be played says what failed.

#include "Editor/Session/EditorOpening.h"

#include "Editor/Timeline/TimelineBounds.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/TextFormat.h"
#include "tests/Editor/TimelineTestSupport.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using Editor::EditorLoadPhase;
using Editor::TimelineAudioClip;
using Editor::TimelineClip;
using TimelineTest::sourceClip;

constexpr double largest = std::numeric_limits<double>::max();

// The fixture's recording (6 s) as a project of the store, with its own movie beside it as the added video source
// "S1" and its sound as the song "M1"; the source "S2" names a file that is not there.
class EditorOpeningCrafted : public ::testing::Test {
protected:
    void SetUp() override {
        files = TestSupport::copyEditorFixture(folder.path());
        std::string stem = files.screenVideo.stem().string();
        std::filesystem::copy_file(files.screenVideo, folder / (stem + ".source-S1.mp4"));
        std::filesystem::copy_file(files.screenVideo, folder / (stem + ".source-M1.m4a"));
        store.create({files.screenVideo.string(), std::nullopt, std::nullopt, std::nullopt, stem}, projectId, stem,
                     "2025-01-31T09:05:00Z", "2025-01-31T09:05:00Z", std::nullopt);
    }

    // The saved edit: the whole recording, then `added` (a clip of an added source, when given); `music` on the music
    // row.
    Editor::ProjectEditorState saved(std::optional<TimelineClip> added, std::vector<TimelineAudioClip> music = {}) {
        Editor::TimelineEditSnapshot edits;
        std::vector<TimelineClip> clips{sourceClip(0, 6, std::nullopt)};
        if (added) clips.push_back(*added);
        edits.clipList = Editor::SharedList<TimelineClip>(std::move(clips));
        edits.sources = std::vector<Editor::TimelineSource>{
            {"S1", Editor::TimelineSource::Kind::file, "mp4", std::nullopt, "Added"},
            {"S2", Editor::TimelineSource::Kind::file, "mp4", std::nullopt, "Gone"}};
        edits.audioSources =
            std::vector<Editor::TimelineAudioSource>{{"M1", Editor::TimelineAudioSource::Kind::file, "m4a", "Song"}};
        edits.musicClips = std::move(music);
        return {edits, std::nullopt};
    }

    std::optional<Editor::EditorOpening> open(const Editor::ProjectEditorState& state) {
        store.writeEditorState(state, projectId);
        return TestSupport::blockOn(Editor::openEditor({files.screenVideo, projectId, std::nullopt, std::nullopt},
                                                       EditorLoadPhase::ready, store));
    }

    TestSupport::TempDir folder;
    TestSupport::TempDir projects;
    TestSupport::EditorFixtureFiles files;
    Editor::ProjectStore store{projects.path()};
    std::string projectId = Platform::newUuidString();
};

} // namespace

// A clip of an added source that ends far past its file once made the export list every frame of a billion seconds,
// and one over every number made the composition refuse the project: each comes in held within its file, and the
// preview plays the recording then all of the added movie.
TEST_F(EditorOpeningCrafted, anAddedSourcesClipComesInHeldWithinItsFile) {
    struct Row {
        const char* name;
        double start;
        double end;
    };
    const Row rows[] = {{"an end at a billion seconds", 0, 1e9},
                        {"an end at the largest number", 0, largest},
                        {"a clip over every number", -largest, largest}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto opened = open(saved(sourceClip(row.start, row.end, "S1")));
        ASSERT_TRUE(opened);
        ASSERT_TRUE(opened->playback) << opened->playbackFailure.value_or("");
        const auto& timeline = opened->coordinator->timeline();
        EXPECT_NEAR(timeline.outputDuration(), 12, 0.05);
        EXPECT_DOUBLE_EQ(opened->playback->outputDuration, timeline.outputDuration());
        // Opening writes nothing: the held clip is what plays, the document keeps what it said until an edit.
        EXPECT_FALSE(timeline.driver().canUndo());
    }
}

// A song starting at the largest number made the timeline endless; it comes in where the video ends, and a song added
// to the held timeline fills only its real length.
TEST_F(EditorOpeningCrafted, aSongComesInWhereTheTimelineReachesAndAFillCoversOnlyTheRealLength) {
    TimelineAudioClip far;
    far.id = QUuid::createUuid();
    far.source = "M1";
    far.start = largest;
    far.sourceEnd = 1e9;
    auto opened = open(saved(sourceClip(0, 1e9, "S1"), {far}));
    ASSERT_TRUE(opened && opened->playback);
    auto& coordinator = *opened->coordinator;
    const double videoEnd = coordinator.timeline().outputDuration();
    EXPECT_NEAR(videoEnd, 12, 0.05);
    ASSERT_EQ(coordinator.audio().musicClips().size(), 1u);
    EXPECT_DOUBLE_EQ(coordinator.audio().musicClips().front().start, videoEnd);
    EXPECT_NEAR(coordinator.audio().musicTrackEnd(), videoEnd + 6, 0.05);

    coordinator.audio().deleteAudioClip(far.id);
    ASSERT_TRUE(coordinator.audio().musicClips().empty());
    TestSupport::blockOn(coordinator.audio().addMusic(
        files.screenVideo.parent_path() / (files.screenVideo.stem().string() + ".source-M1.m4a"), "Song", 0));
    EXPECT_EQ(coordinator.audio().musicClips().size(), 2u);
    EXPECT_NEAR(coordinator.audio().musicTrackEnd(), videoEnd, 1e-6);
}

// A clip of a file that cannot be measured keeps what was saved, however far it reaches; the first song added then once
// laid a copy for every few seconds of it, hundreds of millions on the pool. The fill stops at the clips a row keeps.
TEST_F(EditorOpeningCrafted, aSongOverAClipOfAMissingFileLaysNoMoreClipsThanARowKeeps) {
    auto opened = open(saved(sourceClip(0, 1e9, "S2")));
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->playback);
    auto& audio = opened->coordinator->audio();
    TestSupport::blockOn(audio.addMusic(folder / (files.screenVideo.stem().string() + ".source-M1.m4a"), "Song", 0));
    EXPECT_EQ(audio.musicClips().size(), Editor::TimelineBounds::items);
}

// A document can ask for a crop of any size; the preview draws every frame at it. It is held, keeping its shape,
// within the longer of the recording's longer side (960) and 4K's (3840): 40000 × 40000 is drawn at 3840 × 3840,
// while a portrait size larger than the recording, as a user picks for a phone, stays as it was asked.
TEST_F(EditorOpeningCrafted, aCustomCropSizeIsHeldWithinReachOfTheRecording) {
    struct Row {
        const char* name;
        std::int64_t width, height;
        Editor::Size drawn;
    };
    const Row rows[] = {{"40000 × 40000", 40000, 40000, {3840, 3840}},
                        {"wider than 4K", 8000, 2000, {3840, 960}},
                        {"a portrait size larger than the recording", 1080, 1920, {1080, 1920}},
                        {"within the recording", 540, 960, {540, 960}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Editor::ProjectEditorState state = saved(std::nullopt);
        state.video = Editor::ProjectVideoEditorState{};
        state.video->cropSelection = {{0.1, 0.1, 0.5, 0.8}, Editor::VideoCropSizing::custom(row.width, row.height)};
        auto opened = open(state);
        ASSERT_TRUE(opened && opened->playback);
        auto options = opened->coordinator->exporter().makeVisualOptions();
        EXPECT_EQ(options.customOutputSize, row.drawn);
        ASSERT_TRUE(opened->playback->videoComposition);
        EXPECT_EQ(opened->playback->videoComposition->renderSize, row.drawn);
    }
}

// The recording opened; what could not be played is an added file, and the opening says so rather than leaving the
// window to blame the recording.
TEST_F(EditorOpeningCrafted, aPreviewThatCannotUseAnAddedFileNamesIt) {
    auto opened = open(saved(sourceClip(0, 3, "S2")));
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->playback);
    EXPECT_EQ(opened->playbackFailure, "The added clip \u201CGone\u201D is missing from the project folder.");
}
