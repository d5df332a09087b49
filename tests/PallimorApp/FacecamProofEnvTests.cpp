// The two facecam proof modes on the test display: without a camera as the executable meets the machine, and with
// the synthetic camera behind the process's camera broker for the proofs that need one.

#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "CaptureEngine/Camera/V4L2CameraSession.h"
#include "Platform/camera/V4L2Device.h"
#include "Platform/foundation/HostClock.h"
#include "app/Modes/CameraContentionCLI.h"
#include "app/Modes/FacecamBubbleProofCLI.h"
#include "tests/support/BlockOn.h"

#include "tests/CaptureEngine/SyntheticCameraSession.h"
#include "tests/PallimorApp/RunPallimor.h"
#include "tests/support/FolderContents.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace {

bool machineHasCamera() { return !Platform::listCameraDevices().empty(); }

// The shared broker over a synthetic camera that delivers 30 frames a second while it runs; the system's
// cameras come back behind it afterwards.
class SyntheticSharedCamera {
public:
    SyntheticSharedCamera() {
        auto control = std::make_unique<TestSupport::SyntheticCameraSession>();
        session_ = control.get();
        CaptureEngine::CameraSessionBroker::shared().replaceSession(std::move(control));
        pump_ = std::thread([this] {
            Platform::PixelBuffer frame = Platform::PixelBuffer::allocate(1280, 720);
            std::fill_n(frame.bytes.get(), size_t(frame.bytesPerRow) * 720, uint8_t(128));
            while (!stop_) {
                session_->produce(Platform::HostClock::now(), frame);
                std::this_thread::sleep_for(std::chrono::milliseconds(33));
            }
        });
    }
    ~SyntheticSharedCamera() {
        stop_ = true;
        pump_.join();
        CaptureEngine::CameraSessionBroker::shared().replaceSession(
            std::make_unique<CaptureEngine::V4L2CameraSession>());
    }
    const TestSupport::SyntheticCameraSession& session() const { return *session_; }

private:
    TestSupport::SyntheticCameraSession* session_;
    std::atomic<bool> stop_ = false;
    std::thread pump_;
};

} // namespace

TEST(FacecamProofEnv, WithoutACameraTheContentionProofSaysSoAndRecordsNothing) {
    if (machineHasCamera()) GTEST_SKIP() << "this machine has a camera";
    TestSupport::TempDir folder;
    const auto work = folder / "work";
    std::filesystem::create_directories(work / "old");
    auto finished = TestSupport::runPallimor({"facecam-contention", "--dir", QString::fromStdString(work.string())});
    EXPECT_EQ(finished.status, 77);
    EXPECT_EQ(finished.standardError,
              "facecam-contention: no camera connected \u2014 cannot run the contention proof\n");
    EXPECT_EQ(finished.standardOutput, "");
    // The folder is emptied only once the proof can run: without a camera it stays as it was.
    EXPECT_TRUE(std::filesystem::is_directory(work / "old"));
}

TEST(FacecamProofEnv, WithoutACameraTheBubbleProofStillProvesTheExclusion) {
    if (machineHasCamera()) GTEST_SKIP() << "this machine has a camera";
    TestSupport::TempDir folder;
    // On the display, as a user runs it (this executable's own platform is the offscreen one).
    QProcess proof;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    proof.setProcessEnvironment(environment);
    proof.start(TestSupport::pallimorExecutable(),
                {"facecam-bubble-proof", "--dir", QString::fromStdString((folder / "w").string())});
    ASSERT_TRUE(proof.waitForFinished(120'000));
    TestSupport::Finished finished{proof.exitCode(), proof.readAllStandardOutput().toStdString(),
                                   proof.readAllStandardError().toStdString()};
    EXPECT_EQ(finished.status, 70) << finished.standardError;
    EXPECT_TRUE(finished.standardOutput.starts_with("facecam-bubble-proof: exclusion \u2014 recorded frame mean RGB ("))
        << finished.standardOutput;
    EXPECT_TRUE(finished.standardOutput.ends_with("bubble panel (sharingType=.none) ABSENT in the recording -> PASS\n"))
        << finished.standardOutput;
    EXPECT_EQ(finished.standardError,
              "facecam-bubble-proof: warmup \u2014 no camera connected; proof OWED on a rig with a camera\n");
}

// A "--dir" naming a folder of the user's (here one with a movie and a subfolder) ends the run before anything is
// recorded or removed.
TEST(FacecamProofEnv, TheBubbleProofRefusesAFolderOfTheUsersAndLeavesItWhole) {
    TestSupport::TempDir folder;
    const auto documents = folder / "Documents";
    std::filesystem::create_directories(documents / "Letters");
    std::ofstream(documents / "holiday.mp4") << "the user's movie";
    std::ofstream(documents / "Letters/a.txt") << "a letter";
    auto finished =
        TestSupport::runPallimor({"facecam-bubble-proof", "--dir", QString::fromStdString(documents.string())});
    EXPECT_EQ(finished.status, 64) << finished.standardError;
    EXPECT_EQ(finished.standardOutput, "");
    EXPECT_EQ(finished.standardError, "facecam-bubble-proof: " + documents.string() +
                                          " holds files no facecam proof made, and a proof empties its folder: give "
                                          "an empty or new folder\n");
    EXPECT_EQ(TestSupport::namesIn(documents), (std::set<std::string>{"Letters", "holiday.mp4"}));
    EXPECT_EQ(TestSupport::bytesOf(documents / "holiday.mp4"), "the user's movie");
    EXPECT_EQ(TestSupport::bytesOf(documents / "Letters/a.txt"), "a letter");
}

// Offsets are not judged here: the synthetic camera delivers its first frame the moment it starts, while a screen
// take needs a while before its first frame (seconds on a busy machine), so its facecam may begin before the screen
// and the leak check then fails the run with a negative offset. The run's verdict must agree with its lines.
TEST(FacecamProofEnv, OverASyntheticCameraEveryContentionCycleKeepsAWholeFacecam) {
    SyntheticSharedCamera camera;
    TestSupport::TempDir folder;
    testing::internal::CaptureStdout();
    const int status = TestSupport::blockOn(App::CameraContentionCLI::runContention(folder.path(), 2.0, 3));
    const std::string printed = testing::internal::GetCapturedStdout();
    std::vector<int> offsets;
    for (int n = 1; n <= 3; ++n) {
        const std::string kind = n % 2 ? "recorder-first" : "preview-first";
        const std::string head = "facecam-contention: cycle " + std::to_string(n) + " [" + kind + "] video=yes dur=";
        const size_t line = printed.find(head);
        ASSERT_NE(line, std::string::npos) << printed;
        const size_t end = printed.find('\n', line);
        const std::string text = printed.substr(line, end - line);
        EXPECT_TRUE(text.ends_with(" -> PASS")) << text;
        const size_t offset = text.find("offset=");
        ASSERT_NE(offset, std::string::npos) << text;
        offsets.push_back(std::stoi(text.substr(offset + 7)));
    }
    EXPECT_NE(printed.find("real-facecam discard \u2014 present mid-record=true, removed after discard=true -> PASS"),
              std::string::npos)
        << printed;
    if (*std::min_element(offsets.begin(), offsets.end()) >= App::CameraContentionCLI::leakLimitMs) {
        EXPECT_EQ(status, 0) << printed;
        EXPECT_TRUE(printed.ends_with("facecam-contention: ALL PASS\n")) << printed;
    } else {
        EXPECT_EQ(status, 70) << printed;
        EXPECT_TRUE(printed.ends_with("facecam-contention: FAILURES ABOVE\n")) << printed;
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "contention-3.facecam.mov"));
    EXPECT_FALSE(std::filesystem::exists(folder / "discard-real.mp4"));
    EXPECT_FALSE(camera.session().isRunning()); // every consumer gave the camera back
}

TEST(FacecamProofEnv, OverASyntheticCameraTheWarmupProofPasses) {
    SyntheticSharedCamera camera;
    TestSupport::TempDir folder;
    testing::internal::CaptureStdout();
    const bool passed = TestSupport::blockOn(App::FacecamBubbleProofCLI::proveWarmup(folder.path(), 3.0));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(passed) << printed;
    EXPECT_NE(printed.find("show/hide cycles during cold warmup; facecam video=yes"), std::string::npos) << printed;
    EXPECT_GE(camera.session().counts().prepares, 5); // the bubble came and went while the take warmed up
}

TEST(FacecamProofEnv, TheExclusionProofFailsWhereItsPanelCannotBeOnScreen) {
    TestSupport::TempDir folder;
    // This executable's platform, the offscreen one, reaches the child.
    auto finished =
        TestSupport::runPallimor({"facecam-bubble-proof", "--dir", QString::fromStdString((folder / "w").string())});
    EXPECT_EQ(finished.status, 70);
    EXPECT_EQ(finished.standardOutput, "");
    EXPECT_NE(finished.standardError.find("facecam-bubble-proof: exclusion \u2014 the proof panel cannot be shown on "
                                          "the X display (Qt platform offscreen)\n"),
              std::string::npos)
        << finished.standardError;
}
