#include "app/Library/TakeRegistration.h"

#include "CaptureEngine/Movie/RecoveryService.h"
#include "tests/support/BlockOn.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace App::TakeRegistration;

CaptureEngine::RecordingArtifacts takeIn(const TestSupport::TempDir& folder) {
    CaptureEngine::RecordingArtifacts artifacts;
    artifacts.screenVideo = folder / "Recording 2026-03-14T09-26-53Z.mp4";
    artifacts.cursorTelemetry = folder / "Recording 2026-03-14T09-26-53Z.cursor.json";
    std::ofstream(artifacts.screenVideo) << "movie";
    return artifacts;
}

TEST(TakeRegistration, RegistersTheTakeUnderItsNameWithTheStoredRecording) {
    TestSupport::TempDir folder;
    Editor::ProjectStore store(folder / "projects");
    auto artifacts = takeIn(folder);
    Result result = TestSupport::blockOn(registerTake(store, artifacts, std::nullopt));
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(result.title, "Recording 2026-03-14T09-26-53Z");
    EXPECT_EQ(store.recording(result.projectId), result.recording);
    EXPECT_EQ(result.recording.screenVideoPath, artifacts.screenVideo.string());
    EXPECT_FALSE(std::filesystem::exists(CaptureEngine::RecoveryService::markerPath(artifacts.screenVideo)));
}

// A store that cannot be written must not lose the take: its marker comes back, so the next launch's sweep
// registers it, and the caller can say where the file is.
TEST(TakeRegistration, AFailedRegistrationKeepsTheTakeForTheNextSweep) {
    TestSupport::TempDir folder;
    std::ofstream(folder / "projects") << "a file where the store's folder should be";
    Editor::ProjectStore store(folder / "projects");
    auto artifacts = takeIn(folder);
    Result result = TestSupport::blockOn(registerTake(store, artifacts, std::string("recording stopped unexpectedly")));
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.recording.screenVideoPath, artifacts.screenVideo.string());
    const auto marker = CaptureEngine::RecoveryService::markerPath(artifacts.screenVideo);
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_FALSE(CaptureEngine::RecoveryService::isMarkerHeld(marker));
    auto found = CaptureEngine::RecoveryService(folder.path()).sweepBlocking();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].screenVideo, artifacts.screenVideo);
    EXPECT_NE(unregisteredMessage(result.recording).find(artifacts.screenVideo.string()), std::string::npos);
}

TEST(TakeRegistration, TheInterruptedNoticeNamesItsCause) {
    auto disk = interruptedToast(CaptureEngine::FailureCause::diskSpace, "ID", "4:32");
    EXPECT_EQ(disk.title, "Recording interrupted \u2014 saved everything up to 4:32");
    EXPECT_EQ(disk.body,
              "The system reclaimed disk space and ended the capture. Every frame before that is safe on disk.");
    EXPECT_TRUE(disk.showManageStorage);
    auto other = interruptedToast(CaptureEngine::FailureCause::unknown, "ID", "0:03");
    EXPECT_EQ(other.body, "The capture ended before you stopped it. Every frame before that is safe on disk.");
    EXPECT_FALSE(other.showManageStorage);
    EXPECT_EQ(interruptedCauseText(CaptureEngine::FailureCause::unknown), "recording stopped unexpectedly");
    EXPECT_EQ(interruptedCauseText(CaptureEngine::FailureCause::diskSpace), "the system reclaimed disk space");
}

} // namespace
