#include "app/Library/LibraryRecoverySweep.h"

#include "CaptureEngine/Movie/RecoveryService.h"
#include "tests/support/BlockOn.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using CaptureEngine::RecoveryService;
namespace fs = std::filesystem;

// Three markers: an interrupted take that plays, one still being recorded by a live process (this one holds its
// lock) and one whose movie never reached the disk.
TEST(LibraryRecoverySweep, RegistersEachPlayableInterruptedTakeOnceAndLeavesTheRest) {
    TestSupport::TempDir temp;
    auto folder = temp / "Videos";
    fs::create_directories(folder);
    TestSupport::makeTestMovie(folder / "Crashed.mp4", {2.0, true});
    RecoveryService::writeMarker(folder / "Crashed.mp4", RecoveryService::Marker::now()).release();
    TestSupport::makeTestMovie(folder / "Live.mp4", {2.0, true});
    auto live = RecoveryService::writeMarker(folder / "Live.mp4", RecoveryService::Marker::now());
    RecoveryService::writeMarker(folder / "Lost.mp4", RecoveryService::Marker::now()).release();

    Editor::ProjectStore store(temp / "projects");
    EXPECT_EQ(TestSupport::blockOn(App::LibraryRecoverySweep::sweep(store, folder)), 1);
    auto projects = store.projects();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].title, "Recording");
    EXPECT_EQ(projects[0].interruptedCause, "recording stopped unexpectedly");
    EXPECT_EQ(projects[0].recordingPath, (folder / "Crashed.mp4").string());
    EXPECT_FALSE(fs::exists(folder / "Crashed.recording")) << "registered: the next launch does not add it again";
    EXPECT_TRUE(fs::exists(folder / "Live.recording"));
    EXPECT_TRUE(fs::exists(folder / "Lost.recording")) << "left for the recover command";

    EXPECT_EQ(TestSupport::blockOn(App::LibraryRecoverySweep::sweep(store, folder)), 0);
    EXPECT_EQ(store.projects().size(), 1u);
}

// The project is dated when the take began, both created and changed, and names no source; a take whose
// registration fails keeps its marker, so the next launch tries again.
TEST(LibraryRecoverySweep, DatesTheProjectAtTheTakesStartAndKeepsTheMarkerOfAFailedRegistration) {
    TestSupport::TempDir temp;
    auto folder = temp / "Videos";
    fs::create_directories(folder);
    TestSupport::makeTestMovie(folder / "Crashed.mp4", {2.0, true});
    auto started = *Platform::parseIso8601("2026-03-03T09:05:00Z");
    RecoveryService::writeMarker(folder / "Crashed.mp4", {started, 1}).release();

    // A store whose folder is a file cannot write.
    std::ofstream(temp / "blocked") << "not a folder";
    Editor::ProjectStore blocked(temp / "blocked");
    EXPECT_EQ(TestSupport::blockOn(App::LibraryRecoverySweep::sweep(blocked, folder)), 0);
    EXPECT_TRUE(fs::exists(folder / "Crashed.recording"));

    Editor::ProjectStore store(temp / "projects");
    EXPECT_EQ(TestSupport::blockOn(App::LibraryRecoverySweep::sweep(store, folder)), 1);
    auto projects = store.projects();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].createdAt, "2026-03-03T09:05:00Z");
    EXPECT_EQ(projects[0].updatedAt, "2026-03-03T09:05:00Z");
    EXPECT_EQ(projects[0].sourceName, std::nullopt);
    EXPECT_FALSE(fs::exists(folder / "Crashed.recording"));
}
