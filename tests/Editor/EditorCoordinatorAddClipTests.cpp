#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Media/AddClipError.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "tests/support/BlockOn.h"

#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToneWav.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>

using namespace Editor;
namespace fs = std::filesystem;
using Kind = EditorCoordinator::AddedClipKind;

namespace {

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class EditorCoordinatorAddClip : public testing::Test {
protected:
    static void SetUpTestSuite() {
        picked_ = std::make_unique<TestSupport::TempDir>();
        TestSupport::makeTestMovie(*picked_ / "Clip.mp4", {2});
        std::ofstream(*picked_ / "broken.cursor.json") << "{not json";
        // A take cut off before its first fragment: a video track without a single frame.
        auto whole = *picked_ / "whole.mp4";
        TestSupport::makeTestMovie(whole, {1, true});
        for (const auto& box : TestSupport::topLevelBoxes(whole))
            if (box.type == "moof") {
                TestSupport::copyPrefix(whole, *picked_ / "Empty.mp4", box.offset);
                break;
            }
    }
    static void TearDownTestSuite() { picked_.reset(); }

    void SetUp() override { fs::copy_file(TestSupport::editorFixture().screenVideo, project / "Take.mp4"); }

    std::optional<QUuid> add(EditorCoordinator& coordinator, Kind kind, std::optional<fs::path> cursor = std::nullopt) {
        return TestSupport::blockOn(coordinator.clips().addClip(*picked_ / "Clip.mp4", kind, "Clip", std::nullopt,
                                                                std::nullopt, std::move(cursor), 0, std::nullopt));
    }

    static inline std::unique_ptr<TestSupport::TempDir> picked_;
    TestSupport::TempDir project;
};

} // namespace

TEST_F(EditorCoordinatorAddClip, APointerTrackOfAnAddedRecordingBringsItsAutomaticZooms) {
    EditorCoordinator coordinator;
    TestSupport::blockOn(coordinator.load(project / "Take.mp4"));
    struct Case {
        const char* name;
        Kind kind;
        std::optional<fs::path> cursor;
        bool zooms;
    };
    for (const auto& c : std::vector<Case>{
             {"a recording with its pointer track", Kind::recording, TestSupport::editorFixture().cursorTelemetry,
              true},
             {"a file ignores a pointer track", Kind::file, TestSupport::editorFixture().cursorTelemetry, false},
             {"a pointer track that does not read", Kind::recording, *picked_ / "broken.cursor.json", false},
         }) {
        SCOPED_TRACE(c.name);
        auto zoomsBefore = coordinator.timeline().driver().state().snapshot.zoomRegions.size();
        auto id = add(coordinator, c.kind, c.cursor);
        ASSERT_TRUE(id);
        const auto& snapshot = coordinator.timeline().driver().state().snapshot;
        const std::string source = snapshot.sources.back().id;
        EXPECT_EQ(coordinator.clips().clips().back().clipID, *id);
        EXPECT_EQ(coordinator.clips().clips().back().sourceID, source);
        std::size_t added = snapshot.zoomRegions.size() - zoomsBefore;
        EXPECT_EQ(added > 0, c.zooms);
        for (std::size_t i = zoomsBefore; i < snapshot.zoomRegions.size(); ++i) {
            EXPECT_EQ(snapshot.zoomRegions[i].source, source);
            EXPECT_EQ(snapshot.zoomRegions[i].mode, TimelineZoomMode::automatic);
        }
    }
}

// A timeline that refuses the clip must not leave its copies behind, nor report a clip that is not there.
TEST_F(EditorCoordinatorAddClip, ARefusedClipLeavesNothingBehind) {
    EditorCoordinator coordinator;
    EXPECT_THROW(add(coordinator, Kind::file), AddClipError);

    fs::copy_file(*picked_ / "Empty.mp4", project / "Cut.mp4");
    TestSupport::blockOn(coordinator.load(project / "Cut.mp4"));
    ASSERT_EQ(coordinator.timeline().recording()->duration, 0);
    const auto before = namesIn(project.path());
    const auto snapshot = coordinator.timeline().driver().state().snapshot;
    EXPECT_EQ(add(coordinator, Kind::recording, TestSupport::editorFixture().cursorTelemetry), std::nullopt);
    EXPECT_EQ(namesIn(project.path()), before);
    EXPECT_EQ(coordinator.timeline().driver().state().snapshot, snapshot);
}

// A take named as long as `record --output` allows (a base of 225 bytes) takes a recording with its camera movie and
// pointer track, and a sound: every file beside it has a name a folder holds, under the name the editor looks for.
TEST_F(EditorCoordinatorAddClip, ATakeWithTheLongestNameTakesClipsAndSounds) {
    std::string base;
    for (int i = 0; i < 112; ++i) base += "\u00E9";
    base += "a";
    ASSERT_EQ(base.size(), 225u);
    const fs::path take = project / (base + ".mp4");
    fs::rename(project / "Take.mp4", take);
    std::ofstream(*picked_ / "Voice.wav", std::ios::binary) << TestSupport::toneWav(1);
    EditorCoordinator coordinator;
    TestSupport::blockOn(coordinator.load(take));
    const auto& fixture = TestSupport::editorFixture();
    std::optional<QUuid> clip;
    EXPECT_NO_THROW(clip = TestSupport::blockOn(coordinator.clips().addClip(*picked_ / "Clip.mp4", Kind::recording,
                                                                            "Clip", fixture.facecam, 0,
                                                                            fixture.cursorTelemetry, 0, std::nullopt)));
    EXPECT_TRUE(clip);
    EXPECT_NO_THROW(
        TestSupport::blockOn(coordinator.audio().addAudio(*picked_ / "Voice.wav", "Voice", std::nullopt, 0)));

    const auto& snapshot = coordinator.timeline().driver().state().snapshot;
    ASSERT_FALSE(snapshot.sources.empty());
    ASSERT_FALSE(snapshot.audioSources.empty());
    const std::string id = snapshot.sources.back().id;
    for (const auto& file : {ProjectSourceFiles::videoFile(take, snapshot.sources.back()),
                             ProjectSourceFiles::facecamMovie(take, id), ProjectSourceFiles::cursorTelemetry(take, id),
                             ProjectSourceFiles::audioFile(take, snapshot.audioSources.back())}) {
        ASSERT_TRUE(file);
        EXPECT_TRUE(fs::is_regular_file(*file)) << file->filename();
    }
    for (const std::string& name : namesIn(project.path())) EXPECT_LE(name.size(), 255u) << name;
}
