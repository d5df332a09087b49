#include "CaptureEngine/CursorTelemetry.h"
#include "CaptureEngine/CursorTelemetryFile.h"
#include "Platform/files/FileWriting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using CaptureEngine::CursorTelemetryPayload;
using CaptureEngine::CursorTelemetryRecorder;
using Platform::MediaTime;

namespace {

CursorTelemetryPayload samplePayload() {
    CursorTelemetryPayload payload;
    payload.width = 301;
    payload.height = 201;
    payload.samples = {{0, 0, 0, "arrow"}, {12, 34, 17, "arrow"}};
    payload.clicks = {{12, 34, 17, "left", 1}, {301, 201, 250, "right", 2}};
    return payload;
}

} // namespace

TEST(CursorTelemetryFormat, EncodesCompactlyWithTheKeysInOrder) {
    EXPECT_EQ(samplePayload().encoded(),
              R"({"width":301,"height":201,"samples":[{"x":0,"y":0,"timestamp":0,"cursorType":"arrow"},)"
              R"({"x":12,"y":34,"timestamp":17,"cursorType":"arrow"}],"clicks":[{"x":12,"y":34,"timestamp":17,)"
              R"("button":"left","clickCount":1},{"x":301,"y":201,"timestamp":250,"button":"right","clickCount":2}]})");
    CursorTelemetryPayload empty;
    empty.width = 2;
    empty.height = 2;
    EXPECT_EQ(empty.encoded(), R"({"width":2,"height":2,"samples":[],"clicks":[]})");
}

TEST(CursorTelemetryFormat, DecodesWhatItWritesAndRequiresEveryKey) {
    EXPECT_EQ(CursorTelemetryPayload::decoded(samplePayload().encoded()), samplePayload());
    struct Case {
        const char* text;
        const char* path;
    };
    const Case cases[] = {
        {R"({"height":1,"samples":[],"clicks":[]})", "$.width"},
        {R"({"width":1,"height":1,"samples":[]})", "$.clicks"},
        {R"({"width":1,"height":1,"samples":[{"x":0,"y":0,"timestamp":0}],"clicks":[]})", "$.samples[0].cursorType"},
        {R"({"width":1,"height":1,"samples":[],"clicks":[{"x":0,"y":0,"timestamp":1.5,"button":"left","clickCount":1}]})",
         "$.clicks[0].timestamp"},
    };
    for (const auto& c : cases) {
        try {
            CursorTelemetryPayload::decoded(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const Platform::JsonError& error) {
            EXPECT_EQ(error.path(), c.path) << c.text;
        }
    }
}

TEST(CursorTelemetryFormat, FileSitsBesideTheMovie) {
    EXPECT_EQ(CaptureEngine::cursorTelemetryPath("/videos/take 1.mp4"), "/videos/take 1.cursor.json");
    EXPECT_EQ(CaptureEngine::cursorTelemetryPath("/videos/take"), "/videos/take.cursor.json");
}

TEST(CursorTelemetryFile, NeverWritesThroughASymbolicLink) {
    TestSupport::TempDir folder;
    const auto victim = folder / "victim.txt";
    Platform::writeAtomically(victim, "keep me");
    std::filesystem::create_symlink(victim, folder / "take.cursor.json");
    CaptureEngine::writeCursorTelemetry(samplePayload(), folder / "take.cursor.json");
    EXPECT_EQ(Platform::readFile(victim), "keep me");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / "take.cursor.json")));
}

TEST(CursorTelemetryFile, TakeEndWritesOnlyWithAFirstFrameAndWarnsOtherwise) {
    TestSupport::TempDir folder;
    auto recorder = std::make_unique<CursorTelemetryRecorder>(
        Platform::Rect{0, 0, 300.6, 200.5}, CursorTelemetryRecorder::LiveRegion{}, [] {
            return CursorTelemetryRecorder::Snapshot{{10, 10}, false, false};
        });
    recorder->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
    auto payload = CursorTelemetryPayload::decoded(Platform::readFile(folder / "c.cursor.json"));
    EXPECT_EQ(payload.width, 301);
    EXPECT_EQ(payload.height, 201);
    EXPECT_FALSE(payload.samples.empty());
}

TEST(CursorTelemetryFile, WrittenRecordByRecordItIsTheEncodedPayload) {
    TestSupport::TempDir folder;
    CursorTelemetryPayload samplesOnly = samplePayload();
    samplesOnly.clicks.clear();
    CursorTelemetryPayload clicksOnly = samplePayload();
    clicksOnly.samples.clear();
    CursorTelemetryPayload empty;
    const std::pair<const char*, CursorTelemetryPayload> cases[] = {
        {"samples and clicks", samplePayload()},
        {"samples only", samplesOnly},
        {"clicks only", clicksOnly},
        {"nothing", empty},
    };
    for (const auto& [name, payload] : cases) {
        const auto path = folder / "take.cursor.json";
        CaptureEngine::CursorTelemetryFileWriter writer(path, payload.width, payload.height);
        for (const auto& sample : payload.samples) writer.add(sample);
        for (const auto& click : payload.clicks) writer.add(click);
        EXPECT_FALSE(std::filesystem::exists(path)) << name << ": in place before it was complete";
        writer.commit();
        EXPECT_EQ(Platform::readFile(path), payload.encoded()) << name;
        std::filesystem::remove(path);
    }

    // Dropped before it was complete (a failure part-way): nothing is left in the folder.
    {
        CaptureEngine::CursorTelemetryFileWriter writer(folder / "cut.cursor.json", 10, 10);
        writer.add(samplePayload().samples[0]);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}
