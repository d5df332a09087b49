#include "CaptureEngine/Pointer/CursorTelemetryFile.h"
#include "CaptureEngine/Pointer/CursorTelemetryRecorder.h"
#include "Platform/files/FileWriting.h"
#include "Platform/foundation/HostClock.h"
#include "Platform/foundation/Json.h"
#include "tests/support/PrivateXDisplay.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

using CaptureEngine::ClickDiagnostics;
using CaptureEngine::CursorTelemetryRecorder;
using CaptureEngine::PauseClock;
using Platform::CursorTelemetryPayload;
using Platform::HostClock;
using Platform::MediaTime;
using namespace std::chrono_literals;

namespace {

// The recorder's own defaults read $DISPLAY, so each test points it at an X server of its own, where only this
// test moves the pointer.
struct PrivateSession {
    PrivateSession() { setenv("DISPLAY", display.name().c_str(), 1); }
    void xdotool(const std::vector<std::string>& arguments) { ASSERT_EQ(display.run("xdotool", arguments), 0); }

    TestSupport::PrivateXDisplay display;
};

std::set<std::string> keys(const Platform::json& object) {
    std::set<std::string> result;
    for (auto it = object.begin(); it != object.end(); ++it) result.insert(it.key());
    return result;
}

} // namespace

TEST(CursorTelemetryRecorderEnv, RecordsTheSystemPointerAndClicksIntoTheFile) {
    PrivateSession session;
    session.xdotool({"mousemove", "150", "160"});
    CursorTelemetryRecorder recorder({100, 100, 300.6, 200.5}, {}, {}, std::make_shared<PauseClock>());
    const MediaTime videoStart = HostClock::now();
    recorder.start();
    session.xdotool({"sleep", "0.2", "click", "--repeat", "3", "--delay", "300",
                     "1", // 0.3 s apart
                          // 0.7 s apart: well past the 0.5 s rule even when a loaded machine delays a tick
                     "sleep", "0.7", "click", "1", "sleep", "0.7", "click", "1", "sleep", "0.7", "click", "1", "sleep",
                     "0.1", "click", "3", "sleep", "0.1", "click", "1", "sleep", "0.2", "mousemove", "10", "10",
                     "sleep", "0.5", "mousemove", "1900", "1000", "sleep", "0.5"});
    recorder.stop();

    TestSupport::TempDir folder;
    auto result = CaptureEngine::writeCursorTelemetryFile(
        recorder, [&] { return videoStart; }, folder / "take.mp4");
    ASSERT_EQ(result.warning, std::nullopt);
    EXPECT_EQ(result.clickDiagnostics->fromSystemEvents, true);
    const auto document = Platform::parseJson(Platform::readFile(folder / "take.cursor.json"));

    EXPECT_EQ(keys(document), (std::set<std::string>{"width", "height", "samples", "clicks"}));
    EXPECT_EQ(document["width"], 301);
    EXPECT_EQ(document["height"], 201);
    for (const auto& sample : document["samples"]) {
        EXPECT_EQ(keys(sample), (std::set<std::string>{"x", "y", "timestamp", "cursorType"}));
        EXPECT_EQ(sample["cursorType"], "arrow");
        for (const char* key : {"x", "y", "timestamp"}) EXPECT_TRUE(sample[key].is_number_integer()) << sample;
    }
    for (const auto& click : document["clicks"]) {
        EXPECT_EQ(keys(click), (std::set<std::string>{"x", "y", "timestamp", "button", "clickCount"}));
        for (const char* key : {"x", "y", "timestamp", "clickCount"})
            EXPECT_TRUE(click[key].is_number_integer()) << click;
    }

    const auto payload = CursorTelemetryPayload::fromJson(Platform::JsonReader(document));
    std::vector<std::pair<std::string, int64_t>> clicks;
    for (const auto& click : payload.clicks) {
        clicks.emplace_back(click.button, click.clickCount);
        EXPECT_EQ(std::pair(click.x, click.y), (std::pair<int64_t, int64_t>(50, 60)));
    }
    const std::vector<std::pair<std::string, int64_t>> expected = {{"left", 1}, {"left", 2}, {"left", 3},  {"left", 1},
                                                                   {"left", 1}, {"left", 1}, {"right", 1}, {"left", 1}};
    EXPECT_EQ(clicks, expected);

    // A pointer outside the region lands on its edges.
    auto at = [&](int64_t x, int64_t y) {
        return std::any_of(payload.samples.begin(), payload.samples.end(),
                           [&](const auto& sample) { return sample.x == x && sample.y == y; });
    };
    EXPECT_TRUE(at(0, 0));
    EXPECT_TRUE(at(301, 201));
    EXPECT_TRUE(std::is_sorted(payload.samples.begin(), payload.samples.end(),
                               [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; }));
}

TEST(CursorTelemetryRecorderEnv, SamplesAtMostSixtyTimesARecordedSecondAndCutsPauses) {
    PrivateSession session;
    auto pauseClock = std::make_shared<PauseClock>();
    CursorTelemetryRecorder recorder({0, 0, 1920, 1080}, {}, {}, pauseClock);
    const MediaTime videoStart = HostClock::now();
    recorder.start();
    std::this_thread::sleep_for(1s);
    const MediaTime pausedAt = HostClock::now();
    pauseClock->pause(pausedAt);
    std::this_thread::sleep_for(2s);
    const MediaTime resumedAt = HostClock::now();
    pauseClock->resume(resumedAt);
    std::this_thread::sleep_for(1s);
    recorder.stop();

    const MediaTime stoppedAt = HostClock::now();

    const auto samples = recorder.payload(videoStart).samples;
    ASSERT_GE(samples.size(), 2u);
    // Measured against the clock the recorder reads, not against the sleeps, which a busy machine overruns: the
    // pause is cut out, so no sample lies beyond the recorded time, and sampling went on after the resume.
    const double recordedMs = ((stoppedAt - videoStart) - (resumedAt - pausedAt)).seconds() * 1000;
    const double pausedAtMs = (pausedAt - videoStart).seconds() * 1000;
    EXPECT_LE(double(samples.back().timestamp), recordedMs + 1);
    EXPECT_GT(double(samples.back().timestamp), pausedAtMs);
    EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end(),
                               [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; }));
    // At most 60 samples a recorded second: ticks that fall due together merge, never add.
    EXPECT_LE(double(samples.size() - 1), recordedMs * 60 / 1000 + 2);
}

TEST(CursorTelemetryRecorderEnv, PollingCatchesAShortXTestClick) {
    PrivateSession session;
    session.xdotool({"mousemove", "20", "30"});
    // A pointer source and no click source: the recorder polls the buttons.
    CursorTelemetryRecorder recorder({0, 0, 1920, 1080}, {}, CursorTelemetryRecorder::systemPointerSource());
    const MediaTime videoStart = HostClock::now();
    recorder.start();
    session.xdotool({"sleep", "0.1", "mousedown", "1", "sleep", "0.01", "mouseup", "1", "sleep", "0.1"});
    recorder.stop();

    EXPECT_FALSE(recorder.clickDiagnostics().fromSystemEvents);
    const auto clicks = recorder.payload(videoStart).clicks;
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].button, "left");
    EXPECT_EQ(std::pair(clicks[0].x, clicks[0].y), (std::pair<int64_t, int64_t>(20, 30)));
}
