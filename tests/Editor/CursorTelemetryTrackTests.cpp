#include "Editor/CursorTelemetry/CursorTelemetryTrack.h"
#include "Platform/files/CursorTelemetryFiles.h"
#include "ReadJson.h"
#include "tests/support/TempDir.h"

#include "Platform/files/FileWriting.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace Editor;
using Platform::json;

namespace {

// A take of 1 s whose samples are written out of order: (0, 0) at 0 ms, (100, 40) at 250 ms, (400, 100) at
// 1000 ms, in a region of 200 × 100 points. Between 250 and 1000 ms the pointer moves 300 and 60 points.
const char* const fixture = R"({"width": 200, "height": 100,
    "samples": [{"x": 400, "y": 100, "timestamp": 1000, "cursorType": "arrow"},
                {"x": 0, "y": 0, "timestamp": 0, "cursorType": "arrow", "pressure": 1},
                {"x": 100, "y": 40, "timestamp": 250, "cursorType": "arrow"}],
    "clicks": [{"x": 120, "y": 44, "timestamp": 300, "button": "left", "clickCount": 1}]})";

CursorTelemetryTrack trackFrom(const std::string& text) {
    return CursorTelemetryTrack(readJson<Platform::CursorTelemetryPayload>(text));
}

CursorTelemetryTrack fixtureTrack() { return trackFrom(fixture); }

void expectPoint(std::optional<Point> actual, Point expected, const std::string& what) {
    ASSERT_TRUE(actual.has_value()) << what;
    EXPECT_NEAR(actual->x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual->y, expected.y, 1e-9) << what;
}

} // namespace

TEST(CursorTelemetryPayload, ReadsTheFileWithSamplesSortedByTime) {
    TestSupport::TempDir folder;
    Platform::writeAtomically(folder / "Take.cursor.json", fixture);
    auto payload = Platform::readCursorTelemetry(folder / "Take.cursor.json");
    EXPECT_EQ(payload.width, 200);
    ASSERT_EQ(payload.clicks.size(), 1u);
    EXPECT_EQ(payload.clicks[0], (Platform::CursorTelemetryClick{120, 44, 300, "left", 1}));
    EXPECT_EQ(roundTrip(payload), payload);

    CursorTelemetryTrack track(payload);
    std::vector<int64_t> times;
    for (const auto& sample : track.samples()) times.push_back(sample.timestamp);
    EXPECT_EQ(times, (std::vector<int64_t>{0, 250, 1000}));

    EXPECT_THROW(Platform::readCursorTelemetry(folder / "missing.cursor.json"), Platform::FileError);
}

TEST(CursorTelemetryPayload, EqualTimesKeepTheirFileOrder) {
    auto track = trackFrom(R"({"width": 10, "height": 10, "samples": [
        {"x": 1, "y": 0, "timestamp": 500, "cursorType": "arrow"},
        {"x": 9, "y": 9, "timestamp": 0, "cursorType": "arrow"},
        {"x": 2, "y": 0, "timestamp": 500, "cursorType": "arrow"},
        {"x": 3, "y": 0, "timestamp": 500, "cursorType": "arrow"}]})");
    std::vector<int64_t> xs;
    for (const auto& sample : track.samples()) xs.push_back(sample.x);
    EXPECT_EQ(xs, (std::vector<int64_t>{9, 1, 2, 3}));
    expectPoint(track.point(0.5, false, 0), {3, 0}, "at the shared last time: the last in file order");
}

TEST(CursorTelemetryPayload, AnyClickProblemCostsOnlyTheClicks) {
    const char* samples = R"("samples": [{"x": 1, "y": 2, "timestamp": 0, "cursorType": "arrow"},
                                          {"x": 3, "y": 4, "timestamp": 10, "cursorType": "arrow"}])";
    const char* valid = R"({"x": 1, "y": 1, "timestamp": 5, "button": "left", "clickCount": 2})";
    const std::string clickLists[] = {
        "",
        R"(, "clicks": null)",
        R"(, "clicks": "none")",
        std::string(R"(, "clicks": [)") + valid + R"(, {"x": 1, "y": 1, "timestamp": 5, "button": "left"}])",
        std::string(R"(, "clicks": [)") + valid +
            R"(, {"x": 1.5, "y": 1, "timestamp": 5, "button": "left", "clickCount": 1}])",
        R"(, "clicks": [{"x": 1, "y": 1, "timestamp": "5", "button": "left", "clickCount": 1}])",
    };
    for (const auto& clicks : clickLists) {
        std::string text = std::string(R"({"width": 10, "height": 10, )") + samples + clicks + "}";
        auto payload = readJson<Platform::CursorTelemetryPayload>(text);
        EXPECT_TRUE(payload.clicks.empty()) << clicks;
        EXPECT_EQ(payload.samples.size(), 2u) << clicks;
    }
    auto withValid = readJson<Platform::CursorTelemetryPayload>(
        std::string(R"({"width": 10, "height": 10, "clicks": [)") + valid +
        R"(, {"x": 0, "y": 0, "timestamp": 1, "button": "right", "clickCount": 1, "extra": true}]})");
    EXPECT_EQ(withValid.clicks.size(), 2u);
}

TEST(CursorTelemetryPayload, AMalformedSampleOrSizeMakesTheFileUnreadable) {
    struct Row {
        const char* text;
        const char* path;
    };
    const Row rows[] = {
        {R"({"width": 10, "height": 10, "samples": [{"x": 1, "y": 2, "timestamp": 0}]})", "$.samples[0].cursorType"},
        {R"({"width": 10, "height": 10, "samples": [{"x": 1.5, "y": 2, "timestamp": 0, "cursorType": "arrow"}]})",
         "$.samples[0].x"},
        {R"({"width": 10, "height": 10, "samples": [{"x": 1, "y": "2", "timestamp": 0, "cursorType": "arrow"}]})",
         "$.samples[0].y"},
        {R"({"width": 10, "height": 10, "samples": {"x": 1}})", "$.samples"},
        {R"({"height": 10, "samples": []})", "$.width"},
        {R"({"width": 10, "height": 10.5})", "$.height"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(readFailurePath<Platform::CursorTelemetryPayload>(row.text), row.path) << row.text;
}

TEST(CursorTelemetryTrack, InterpolatesAndLoopsOrClampsOutsideTheSpan) {
    auto track = fixtureTrack();
    struct Row {
        double seconds;
        bool loops;
        Point expected;
    };
    const Row rows[] = {
        {0.5, false, {200, 60}},  {0.75, false, {300, 80}}, {0.125, false, {50, 20}},
        {1.5, true, {200, 60}},   {-0.25, true, {300, 80}}, {2.5, true, {200, 60}},
        {1.5, false, {400, 100}}, {-0.25, false, {0, 0}},   {1.0, true, {0, 0}}, // the end wraps to the start
        {0.25, false, {100, 40}},
    };
    for (const auto& row : rows)
        expectPoint(track.point(row.seconds, row.loops, 0), row.expected,
                    std::to_string(row.seconds) + (row.loops ? " looping" : ""));

    EXPECT_FALSE(track.point(std::numeric_limits<double>::infinity(), true, 0).has_value());
    EXPECT_FALSE(track.point(std::numeric_limits<double>::quiet_NaN(), false, 0).has_value());
}

TEST(CursorTelemetryTrack, ASingleTimeIgnoresLooping) {
    auto track = trackFrom(R"({"width": 10, "height": 10, "samples": [
        {"x": 4, "y": 5, "timestamp": 300, "cursorType": "arrow"}]})");
    for (double seconds : {-1.0, 0.3, 7.0})
        for (bool loops : {false, true}) expectPoint(track.point(seconds, loops, 0), {4, 5}, std::to_string(seconds));
}

TEST(CursorTelemetryTrack, NormalizedPointTakesTheLastSampleAtOrBefore) {
    auto track = fixtureTrack();
    struct Row {
        double seconds;
        Point expected;
    };
    const Row rows[] = {
        {0.1, {0, 0}}, {0.25, {0.5, 0.4}}, {0.9, {0.5, 0.4}}, {-3, {0, 0}}, {1.0, {1, 1}}, {50, {1, 1}},
    };
    for (const auto& row : rows)
        expectPoint(track.normalizedPointAtOrBefore(row.seconds), row.expected, std::to_string(row.seconds));
    // (400, 100) lies outside the 200-point width: the fraction is clamped to 1.
    EXPECT_FALSE(track.normalizedPointAtOrBefore(std::numeric_limits<double>::infinity()).has_value());
}

TEST(CursorTelemetryTrack, EmptyOrDegenerateFilesGiveNothingAndNeverDivideByZero) {
    for (const char* text : {R"({"width": 10, "height": 10})", R"({"width": 10, "height": 10, "samples": null})",
                             R"({"width": 10, "height": 10, "samples": []})"}) {
        auto track = trackFrom(text);
        EXPECT_FALSE(track.point(0, false, 0.4).has_value()) << text;
        EXPECT_EQ(track.smoothedPath(0.4), nullptr) << text;
        EXPECT_FALSE(track.normalizedPointAtOrBefore(0).has_value()) << text;
        EXPECT_EQ(track.smoothedPaths().count(), 0u) << text;
    }
    auto flat = trackFrom(R"({"width": 0, "height": -4, "samples": [
        {"x": 3, "y": 2, "timestamp": 0, "cursorType": "arrow"}]})");
    EXPECT_EQ(flat.width(), 1);
    EXPECT_EQ(flat.height(), 1);
    expectPoint(flat.normalizedPointAtOrBefore(0), {1, 1}, "clamped fractions");
}

TEST(CursorTelemetryTrack, SmoothedPathsAreCachedPerClampedStrengthAndSharedByCopies) {
    auto track = fixtureTrack();
    auto medium = track.smoothedPath(0.4);
    ASSERT_NE(medium, nullptr);
    EXPECT_EQ(medium->startMs(), 0);
    EXPECT_EQ(medium->endMs(), 1000);
    EXPECT_EQ(medium->clickTimes(), std::vector<double>{300});

    CursorTelemetryTrack copy = track;
    EXPECT_EQ(copy, track);
    EXPECT_EQ(copy.smoothedPath(0.4), medium); // the same path, not a rebuilt one
    EXPECT_EQ(track.smoothedPath(3.0), track.smoothedPath(2.0));
    EXPECT_EQ(track.smoothedPaths().count(), 2u);

    for (double weak : {0.0, 0.005, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(track.smoothedPath(weak), nullptr) << weak;
        expectPoint(track.point(0.5, false, weak), {200, 60}, "no smoothing: the interpolated position");
    }
    // 0, 0.005 and (as 0) −1 and NaN: two keys, each stored once as "no path".
    EXPECT_EQ(track.smoothedPaths().count(), 4u);
}

TEST(CursorTelemetryTrack, SmoothedPointIsThePathAtTheWrappedTime) {
    auto track = fixtureTrack();
    auto path = track.smoothedPath(0.2);
    ASSERT_NE(path, nullptr);
    // 1.5 s looping is 500 ms, where the raw position is (200, 60).
    expectPoint(track.point(1.5, true, 0.2), path->point(500, {200, 60}), "looping");
    expectPoint(track.point(0.3, false, 0.2), {120, 44}, "at the click: exactly where it was recorded");
    expectPoint(track.point(5, false, 0.2), path->point(1000, {400, 100}), "clamped");
}

TEST(CursorTelemetryTrack, ConcurrentCallersShareOneBuild) {
    auto track = fixtureTrack();
    std::vector<SmoothedCursorPathCache::Path> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            CursorTelemetryTrack copy = track;
            seen[i] = copy.smoothedPath(0.8);
        });
    for (auto& thread : threads) thread.join();
    for (const auto& path : seen) EXPECT_EQ(path, seen[0]);
    EXPECT_EQ(track.smoothedPaths().count(), 1u);
}

TEST(CursorTelemetryTrack, ASpanBeyondTheTakeLimitDrawsTheRawPosition) {
    auto track = trackFrom(R"({"width": 10, "height": 10, "samples": [
        {"x": 0, "y": 0, "timestamp": 0, "cursorType": "arrow"},
        {"x": 10, "y": 10, "timestamp": 86400001, "cursorType": "arrow"}]})");
    EXPECT_EQ(track.smoothedPath(0.4), nullptr);
    expectPoint(track.point(43200.0005, false, 0.4), {5, 5}, "half way");
}

// The crafted 185-byte file: samples at 0 and 24 h beside a 10 s video once cost tens of seconds and more than a
// gigabyte to smooth. The path ends with the video; a track wholly outside it gets no path at all.
TEST(CursorTelemetryTrack, ASmoothedPathSpansTheVideoAtMost) {
    const char* const dayLong = R"({"width": 10, "height": 10, "samples": [
        {"x": 0, "y": 0, "timestamp": -86400000, "cursorType": "arrow"},
        {"x": 0, "y": 0, "timestamp": 0, "cursorType": "arrow"},
        {"x": 10, "y": 10, "timestamp": 86400000, "cursorType": "arrow"}]})";
    CursorTelemetryTrack track(readJson<Platform::CursorTelemetryPayload>(dayLong), 10.0);
    auto path = track.smoothedPath(0.4);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->startMs(), 0);
    EXPECT_EQ(path->endMs(), 10000);
    EXPECT_EQ(path->xs().size(), 2401u);
    auto drawn = track.point(5, false, 0.4);
    ASSERT_TRUE(drawn.has_value());
    EXPECT_NEAR(drawn->x, 10 * 5000.0 / 86400000, 1e-6);

    CursorTelemetryTrack afterTheVideo(
        readJson<Platform::CursorTelemetryPayload>(R"({"width": 10, "height": 10, "samples": [
        {"x": 3, "y": 4, "timestamp": 20000, "cursorType": "arrow"},
        {"x": 5, "y": 6, "timestamp": 30000, "cursorType": "arrow"}]})"),
        10.0);
    EXPECT_EQ(afterTheVideo.smoothedPath(0.4), nullptr);
    expectPoint(afterTheVideo.point(5, false, 0.4), {3, 4}, "before the first sample");

    for (double unknown : {std::numeric_limits<double>::quiet_NaN(), -1.0, 1e306}) {
        CursorTelemetryTrack unbounded(readJson<Platform::CursorTelemetryPayload>(fixture), unknown);
        ASSERT_NE(unbounded.smoothedPath(0.4), nullptr) << unknown;
        EXPECT_EQ(unbounded.smoothedPath(0.4)->endMs(), 1000) << unknown;
    }
}
