#include "CaptureEngine/Pointer/CursorTelemetryFile.h"
#include "Platform/files/FileWriting.h"
#include "Platform/foundation/CursorTelemetry.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

using CaptureEngine::CursorTelemetryRecorder;
using Platform::MediaTime;

TEST(CursorTelemetryFile, TakeEndWritesOnlyWithAFirstFrameAndWarnsOtherwise) {
    TestSupport::TempDir folder;
    std::atomic<int> polled = 0;
    auto recorder = std::make_unique<CursorTelemetryRecorder>(
        Platform::Rect{0, 0, 300.6, 200.5}, CursorTelemetryRecorder::LiveRegion{}, [&polled] {
            ++polled;
            return CursorTelemetryRecorder::Snapshot{{10, 10}, false, false};
        });
    recorder->start();
    // Until the pointer has been read a few times, however busy the machine: a fixed pause can pass with none.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (polled < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    recorder->stop();

    auto noFrame = CaptureEngine::writeCursorTelemetryFile(
        *recorder, [] { return MediaTime::invalid(); }, folder / "a.mp4");
    EXPECT_EQ(noFrame.warning, "no video frames captured — cursor telemetry not written");
    EXPECT_FALSE(noFrame.cursorTelemetry);
    EXPECT_FALSE(noFrame.clickDiagnostics);
    EXPECT_FALSE(std::filesystem::exists(folder / "a.cursor.json"));

    auto missingFolder = CaptureEngine::writeCursorTelemetryFile(
        *recorder, [] { return MediaTime::zero(); }, folder / "missing" / "b.mp4");
    ASSERT_TRUE(missingFolder.warning);
    EXPECT_EQ(missingFolder.warning->rfind("cursor telemetry write failed: ", 0), 0u) << *missingFolder.warning;
    EXPECT_FALSE(missingFolder.cursorTelemetry);

    auto written = CaptureEngine::writeCursorTelemetryFile(
        *recorder, [] { return MediaTime::zero(); }, folder / "c.mp4");
    EXPECT_EQ(written.warning, std::nullopt);
    EXPECT_EQ(written.cursorTelemetry, folder / "c.cursor.json");
    EXPECT_EQ(written.clickDiagnostics, (CaptureEngine::ClickDiagnostics{false, 0}));
    auto payload = Platform::CursorTelemetryPayload::decoded(Platform::readFile(folder / "c.cursor.json"));
    EXPECT_EQ(payload.width, 301);
    EXPECT_EQ(payload.height, 201);
    EXPECT_FALSE(payload.samples.empty());
}
