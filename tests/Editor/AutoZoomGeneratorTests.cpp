#include "Editor/TimelineEdits/AutoZoomGenerator.h"

#include "Editor/Timeline/TimelineBounds.h"
#include "Editor/Timeline/TimelineJsonReader.h"
#include "Editor/Timeline/TimelineJsonWriter.h"
#include "tests/Editor/TimelineTestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Editor;
using Preset = TimelineZoomAnimationPreset;

namespace {

using TimelineTest::minuteRecording;

Platform::CursorTelemetryClick click(int64_t ms, int64_t x = 500, int64_t y = 250, int64_t count = 1) {
    return {x, y, ms, "left", count};
}

Platform::CursorTelemetryPayload telemetry(std::vector<Platform::CursorTelemetryClick> clicks,
                                           std::vector<Platform::CursorTelemetrySample> samples = {}) {
    return {1000, 500, std::move(samples), std::move(clicks)};
}

// Samples `perSecond` times a second (60 as a take records them) from `fromMs` for `lastingMs`, moving from (x, y)
// by (dx, dy) pixels in all.
std::vector<Platform::CursorTelemetrySample> glide(int64_t fromMs, int64_t lastingMs, double x, double y, double dx,
                                                   double dy, int64_t perSecond = 60) {
    std::vector<Platform::CursorTelemetrySample> samples;
    int64_t count = lastingMs * perSecond / 1000;
    for (int64_t i = 0; i <= count; ++i) {
        double f = double(i) / double(count);
        samples.push_back({int64_t(std::llround(x + dx * f)), int64_t(std::llround(y + dy * f)),
                           fromMs + int64_t(std::llround(double(i) * 1000 / double(perSecond))), "arrow"});
    }
    return samples;
}

TEST(AutoZoomGenerator, ASingleClickWithoutSamples) {
    auto zooms = AutoZoomGenerator::generate(telemetry({click(10'000, 0, 0)}), minuteRecording, Preset::balanced);
    ASSERT_EQ(zooms.size(), 1u);
    const auto& zoom = zooms[0];
    EXPECT_DOUBLE_EQ(zoom.span.start, 9.75);
    EXPECT_DOUBLE_EQ(zoom.span.end, 11.35);
    EXPECT_EQ(zoom.depth, 1.75);
    EXPECT_EQ(zoom.focusX, 0.08); // the corner held inside the preset's focus range
    EXPECT_EQ(zoom.focusY, 0.08);
    EXPECT_EQ(zoom.mode, TimelineZoomMode::automatic);
    EXPECT_EQ(zoom.animationPreset, Preset::balanced);
    EXPECT_EQ(zoom.sourceClickTimestamp, 10'000);
    EXPECT_FALSE(zoom.softness || zoom.easing || zoom.followsCursor || zoom.source);
    EXPECT_FALSE(zoom.id.isNull());

    // 0.55 is below the subtle preset's 0.72; its corner would be 0.12.
    EXPECT_TRUE(AutoZoomGenerator::generate(telemetry({click(10'000)}), minuteRecording, Preset::subtle).empty());
    auto doubled = AutoZoomGenerator::generate(telemetry({click(10'000, 0, 0, 2)}), minuteRecording, Preset::subtle);
    ASSERT_EQ(doubled.size(), 1u);
    EXPECT_EQ(doubled[0].focusX, 0.12);
}

TEST(AutoZoomGenerator, WhatThePointerDidAfterTheClickDecides) {
    struct Case {
        std::string what;
        Platform::CursorTelemetryClick click;
        std::vector<Platform::CursorTelemetrySample> samples;
        Preset preset;
        bool zoomed;
        double end; // seconds, when zoomed
    };
    auto at = [](int64_t ms, int64_t x, int64_t y) { return Platform::CursorTelemetrySample{x, y, ms, "arrow"}; };
    std::vector<Case> cases{
        // snappy keeps anything from 0.35 up; its hold is 0.82 s
        {"double click with a far sample", click(5000, 500, 250, 2), {at(5100, 0, 0)}, Preset::subtle, true, 5.1 + 0.9},
        {"sideways reading", click(5000), glide(5100, 1000, 500, 250, 300, 0), Preset::snappy, true, 6.1 + 0.82},
        {"scrolling down", click(5000), glide(5100, 1000, 500, 250, 0, 60), Preset::snappy, true, 6.1 + 0.82},
        {"stayed put", click(5000), glide(5100, 1800, 500, 250, 2, 2), Preset::snappy, true, 5.9 + 0.82},
        {"moved a little", click(5000), glide(5100, 1800, 500, 250, 30, 15), Preset::snappy, true, 5.7 + 0.82},
        {"went far away", click(5000), glide(5100, 1800, 500, 250, -400, -200), Preset::balanced, false, 0},
        {"went far away, snappy keeps it", click(5000), glide(5100, 1800, 500, 250, -400, -200), Preset::snappy, true,
         6.9 + 0.82},
        {"samples under 80 ms after do not count", click(5000), {at(5050, 0, 0)}, Preset::balanced, true, 5.0 + 1.35},
    };
    for (const auto& c : cases) {
        auto zooms = AutoZoomGenerator::generate(telemetry({c.click}, c.samples), minuteRecording, c.preset);
        ASSERT_EQ(zooms.size(), c.zoomed ? 1u : 0u) << c.what;
        if (c.zoomed) {
            EXPECT_NEAR(zooms[0].span.end, c.end, 0.02) << c.what;
        }
    }
}

// A click's score looks at a spread of at most about a thousand samples: a track sampled far more densely than
// any recorder does (a crafted one, tens of samples a millisecond) costs what a 60 Hz one costs, and still
// scores as the same movement sampled at 60 Hz.
TEST(AutoZoomGenerator, ADenseTrackScoresAsTheSameMovementAt60Hz) {
    struct Case {
        std::string what;
        double dx, dy;
        int64_t lastingMs;
        Preset preset;
    };
    const Case cases[] = {
        {"sideways reading", 300, 0, 1000, Preset::snappy},
        {"scrolling down", 0, 60, 1000, Preset::snappy},
        {"stayed put", 2, 2, 1800, Preset::snappy},
        {"moved a little", 30, 15, 1800, Preset::snappy},
        {"went far away", -400, -200, 1800, Preset::balanced},
        {"went far away, kept", -400, -200, 1800, Preset::snappy},
    };
    for (const auto& c : cases) {
        auto sparse = AutoZoomGenerator::generate(
            telemetry({click(5000)}, glide(5100, c.lastingMs, 500, 250, c.dx, c.dy)), minuteRecording, c.preset);
        auto dense = AutoZoomGenerator::generate(
            telemetry({click(5000)}, glide(5100, c.lastingMs, 500, 250, c.dx, c.dy, 20'000)), minuteRecording,
            c.preset);
        ASSERT_EQ(dense.size(), sparse.size()) << c.what;
        for (std::size_t i = 0; i < dense.size(); ++i) {
            EXPECT_EQ(dense[i].span, sparse[i].span) << c.what;
            EXPECT_EQ(dense[i].focusX, sparse[i].focusX) << c.what;
        }
    }
}

TEST(AutoZoomGenerator, ClicksCloseTogetherFormOneRun) {
    auto clicks = {click(5000), click(5500), click(6000)};
    auto balanced = AutoZoomGenerator::generate(telemetry(clicks), minuteRecording, Preset::balanced);
    ASSERT_EQ(balanced.size(), 1u);
    EXPECT_DOUBLE_EQ(balanced[0].span.start, 4.75);
    EXPECT_EQ(balanced[0].sourceClickTimestamp, 6000);
    // Three runs for snappy, 0.5 s apart: each after the first is pushed to the previous end plus 0.12 s.
    auto snappy = AutoZoomGenerator::generate(telemetry(clicks), minuteRecording, Preset::snappy);
    ASSERT_EQ(snappy.size(), 3u);
    EXPECT_NEAR(snappy[1].span.start, snappy[0].span.end + 0.12, 1e-9);

    // The run's bonus: a single click at 0.55 misses subtle's 0.72, three in a run (+0.12 → 0.67) still miss,
    // and cinematic's 2 s gap merges clicks that snappy keeps apart.
    EXPECT_TRUE(AutoZoomGenerator::generate(telemetry(clicks), minuteRecording, Preset::subtle).empty());
    EXPECT_EQ(
        AutoZoomGenerator::generate(telemetry({click(5000), click(6900)}), minuteRecording, Preset::cinematic).size(),
        1u);
}

TEST(AutoZoomGenerator, RegionsStayInsideTheRecordingAndApart) {
    auto zooms = AutoZoomGenerator::generate(telemetry({click(0), click(59'900), click(-500)}), minuteRecording,
                                             Preset::balanced);
    ASSERT_EQ(zooms.size(), 2u); // the negative click is ignored
    EXPECT_EQ(zooms[0].span.start, 0);
    EXPECT_EQ(zooms[1].span.end, minuteRecording);

    // A second click 0.95 s after the first (a run of its own) would start 0.2 s after the first zoom's end at
    // 2.35 s, which leaves less than the 0.1 s minimum before the recording ends at 2.6 s.
    auto crowded = AutoZoomGenerator::generate(telemetry({click(1000), click(1950)}), 2.6, Preset::balanced);
    ASSERT_EQ(crowded.size(), 1u);
    EXPECT_DOUBLE_EQ(crowded[0].span.end, 2.35);
    EXPECT_EQ(AutoZoomGenerator::generate(telemetry({click(1000), click(1950)}), 3.6, Preset::balanced).size(), 2u);
}

TEST(AutoZoomGenerator, UnusableInputGivesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double duration : {0.0, -1.0, nan, std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(AutoZoomGenerator::generate(telemetry({click(1000)}), duration, Preset::balanced).empty());
    auto flat = telemetry({click(1000)});
    flat.height = 0;
    EXPECT_TRUE(AutoZoomGenerator::generate(flat, minuteRecording, Preset::balanced).empty());
    EXPECT_TRUE(AutoZoomGenerator::generate(telemetry({}), minuteRecording, Preset::guided).empty());
}

TEST(AutoZoomGenerator, GuidedFollowsALingeringPointer) {
    // Moving steadily down by 10 % of the height over 3 s, no click anywhere near.
    auto samples = glide(20'000, 3000, 500, 200, 0, 50);
    auto zooms = AutoZoomGenerator::generate(telemetry({}, samples), minuteRecording, Preset::guided);
    ASSERT_EQ(zooms.size(), 1u);
    EXPECT_DOUBLE_EQ(zooms[0].span.start, 20 - 0.32);
    EXPECT_NEAR(zooms[0].span.end, 22.2 + 1.65, 1e-9);
    EXPECT_FALSE(zooms[0].sourceClickTimestamp);
    EXPECT_EQ(zooms[0].depth, 1.8);

    // Sampled far more densely, the pointer lingers the same: its windows are looked at in a spread.
    auto dense = AutoZoomGenerator::generate(telemetry({}, glide(20'000, 3000, 500, 200, 0, 50, 20'000)),
                                             minuteRecording, Preset::guided);
    ASSERT_EQ(dense.size(), 1u);
    EXPECT_EQ(dense[0].span, zooms[0].span);

    EXPECT_TRUE(AutoZoomGenerator::generate(telemetry({}, samples), minuteRecording, Preset::balanced).empty());
    // A click near the movement's end leaves no window of it 0.5 s clear of a click: only the click's own zoom.
    auto nearClick = AutoZoomGenerator::generate(telemetry({click(22'600)}, samples), minuteRecording, Preset::guided);
    ASSERT_EQ(nearClick.size(), 1u);
    EXPECT_EQ(nearClick[0].sourceClickTimestamp, 22'600);
}

} // namespace

// A crafted pointer track with times near the 64-bit limit: adding the windows after a click or over a lingering
// pointer must not wrap around to negative times (which once read past the end of the samples).
TEST(AutoZoomGenerator, TimesNearTheLimitOfTheirIntegersGiveRegionsInsideTheRecording) {
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    std::vector<Platform::CursorTelemetrySample> lingering;
    for (int64_t i = 0; i < 40; ++i) lingering.push_back({500 + i % 3, 250 + i, top - 3000 + i * 60, "arrow"});
    std::vector<Platform::CursorTelemetrySample> atTheTop;
    for (int64_t i = 0; i < 10; ++i) atTheTop.push_back({500, 250 + i, top - 90 + i * 10, "arrow"});
    const std::vector<Platform::CursorTelemetryPayload> crafted = {
        telemetry({}, lingering),
        telemetry({}, atTheTop),
        telemetry({click(top - 1500), click(top)}, lingering),
        telemetry({click(top)}, {{500, 250, top, "arrow"}}),
        telemetry({click(0), click(top)}, glide(0, 3000, 100, 100, 300, 0)),
    };
    for (std::size_t i = 0; i < crafted.size(); ++i) {
        SCOPED_TRACE(i);
        for (Preset preset : {Preset::guided, Preset::balanced}) {
            for (const auto& zoom : AutoZoomGenerator::generate(crafted[i], minuteRecording, preset)) {
                EXPECT_GE(zoom.span.start, 0);
                EXPECT_LE(zoom.span.end, minuteRecording);
                EXPECT_LE(zoom.span.start, zoom.span.end);
            }
        }
    }
}

// A day-long take clicked every second proposes a zoom a second: only the surest are made, no more than a document's
// zoom list keeps, so that every one of them is read back at the next opening.
TEST(AutoZoomGenerator, ADayOfClicksMakesNoMoreZoomsThanAProjectKeeps) {
    constexpr int64_t day = 24 * 3600;
    std::vector<Platform::CursorTelemetryClick> clicks;
    for (int64_t second = 1; second < day; ++second)
        clicks.push_back(click(second * 1000, 500, 250, second % 10 == 0 ? 2 : 1));
    const auto zooms = AutoZoomGenerator::generate(telemetry(clicks), double(day), Preset::balanced);
    ASSERT_EQ(zooms.size(), TimelineBounds::generatedZooms);
    std::size_t doubled = 0;
    for (const auto& zoom : zooms) doubled += zoom.sourceClickTimestamp.value_or(1) % 10'000 == 0 ? 1 : 0;
    EXPECT_EQ(doubled, std::size_t(day / 10 - 1)) << "the double clicks are the surest";
    EXPECT_GT(zooms.back().span.start, double(day) - 60);

    TimelineEditSnapshot edits;
    edits.zoomRegions = SharedList<TimelineZoomRegion>(zooms);
    edits.hiddenAutoZooms = SharedList<TimelineZoomRegion>(zooms);
    const auto read = TimelineJson::readSnapshot(Platform::JsonReader(TimelineJson::writeSnapshot(edits)));
    EXPECT_EQ(read.zoomRegions.size(), zooms.size());
    EXPECT_EQ(read.hiddenAutoZooms.size(), zooms.size());
}
