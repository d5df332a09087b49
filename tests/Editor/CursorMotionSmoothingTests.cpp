#include "Editor/CursorTelemetry/CursorMotionSmoothing.h"
#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Editor;

namespace {

using TestSupport::infinity;
using TestSupport::notANumber;

std::optional<SmoothedCursorPath> pathOver(
    double startMs, double endMs, double smoothing, const std::vector<Platform::CursorTelemetryClick>& clicks = {},
    SmoothedCursorPath::RawPosition raw = [](double ms) {
        return Point{ms, -ms};
    }) {
    return SmoothedCursorPath::make(startMs, endMs, smoothing, clicks, raw);
}

Platform::CursorTelemetryClick clickAt(int64_t ms, int64_t x, int64_t y) { return {x, y, ms, "left", 1}; }

} // namespace

TEST(SmoothedCursorPath, StrengthSetsTheTimeConstantOrGivesNoPath) {
    struct Row {
        double smoothing;
        double reachMs; // 4 × the time constant; 0 for no path
    };
    const Row rows[] = {
        {0, 0},     {-1, 0},    {0.009, 0}, {notANumber, 0}, {0.01, 4},       {0.2, 80},
        {0.4, 160}, {0.8, 320}, {2, 800},   {3, 800},        {infinity, 800},
    };
    for (const auto& row : rows) {
        auto path = pathOver(0, 1000, row.smoothing);
        if (row.reachMs == 0) {
            EXPECT_FALSE(path.has_value()) << row.smoothing;
        } else {
            ASSERT_TRUE(path.has_value()) << row.smoothing;
            EXPECT_NEAR(path->clickReachMs(), row.reachMs, 1e-9) << row.smoothing;
        }
    }
    EXPECT_FALSE(pathOver(10, 5, 0.4).has_value());
    EXPECT_FALSE(pathOver(-infinity, 5, 0.4).has_value());
    EXPECT_FALSE(pathOver(0, notANumber, 0.4).has_value());
}

TEST(SmoothedCursorPath, ResamplesEveryStepUpToExactlyTheEnd) {
    struct Row {
        double startMs, endMs;
        size_t samples;
    };
    const Row rows[] = {{0, 1000, 241}, {0, 100, 25}, {500, 500, 1}, {0, 1000.0 / 240, 2}, {7, 12, 3}};
    for (const auto& row : rows) {
        std::vector<double> asked;
        auto path = pathOver(row.startMs, row.endMs, 0.4, {}, [&](double ms) {
            asked.push_back(ms);
            return Point{1, 1};
        });
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(path->xs().size(), row.samples) << row.endMs;
        EXPECT_EQ(asked.size(), row.samples) << row.endMs;
        EXPECT_EQ(asked.front(), row.startMs);
        EXPECT_EQ(asked.back(), row.endMs);
        for (double x : path->xs()) EXPECT_DOUBLE_EQ(x, 1); // a still pointer stays still
    }
}

TEST(SmoothedCursorPath, ASpanBeyondTheTakeLimitIsNeverResampled) {
    size_t calls = 0;
    auto path = pathOver(0, SmoothedCursorPath::maximumSpanMs + 1, 0.4, {}, [&](double) {
        ++calls;
        return Point{};
    });
    EXPECT_FALSE(path.has_value());
    EXPECT_EQ(calls, 0u);
}

TEST(SmoothedCursorPath, SpringPassIsTheExactCriticallyDampedResponse) {
    // After a unit step, a critically damped spring starting at rest is 1 − (1 + ωt)·e^(−ωt).
    const double omega = 1.0 / 40;
    const double dt = SmoothedCursorPath::stepMs;
    std::vector<double> step(50, 1.0);
    step[0] = 0;
    std::vector<double> omegas(step.size(), omega);
    auto forward = SmoothedCursorPath::springPass(step, omegas, dt, false);
    std::vector<double> reversed(step.rbegin(), step.rend());
    auto backward = SmoothedCursorPath::springPass(reversed, omegas, dt, true);
    for (size_t k = 0; k < step.size(); ++k) {
        double t = double(k) * dt;
        double expected = 1 - (1 + omega * t) * std::exp(-omega * t);
        EXPECT_NEAR(forward[k], expected, 1e-12) << k;
        EXPECT_NEAR(backward[step.size() - 1 - k], expected, 1e-12) << k;
    }
    EXPECT_TRUE(SmoothedCursorPath::springPass({}, {}, dt, false).empty());
    EXPECT_EQ(SmoothedCursorPath::springPass({3}, {omega}, dt, true), std::vector<double>{3});
}

TEST(SmoothedCursorPath, ForwardAndBackwardPassesCancelTheLagOnSteadyMotion) {
    // One pass trails a ramp by about two time constants; the backward pass leads by the same.
    auto path = pathOver(0, 10000, 0.4);
    ASSERT_TRUE(path.has_value());
    size_t middle = path->xs().size() / 2;
    double t = double(middle) * SmoothedCursorPath::stepMs;
    EXPECT_NEAR(path->xs()[middle], t, 1e-6);
    EXPECT_NEAR(path->ys()[middle], -t, 1e-6);
    EXPECT_NEAR(path->point(5000, {5000, -5000}).x, 5000, 1e-6);
}

TEST(SmoothedCursorPath, ClickWeightAndNeighbours) {
    const std::vector<double> one{1000};
    struct WeightRow {
        double ms, weight;
    };
    const WeightRow rows[] = {{1000, 1}, {1080, 0.5}, {920, 0.5}, {1040, 0.896484375}, {1160, 0}, {0, 0}, {5000, 0}};
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(SmoothedCursorPath::clickWeight(row.ms, one, 160), row.weight) << row.ms;
    // Between two clicks both sides count: 1 − S(0.3125)².
    EXPECT_DOUBLE_EQ(SmoothedCursorPath::clickWeight(1050, {1000, 1100}, 160), 0.9675978301638679);
    EXPECT_EQ(SmoothedCursorPath::clickWeight(10, {}, 160), 0);

    using N = std::pair<std::optional<size_t>, std::optional<size_t>>;
    const std::vector<double> three{100, 200, 300};
    struct NeighbourRow {
        double ms;
        N expected;
    };
    const NeighbourRow neighbours[] = {
        {50, {std::nullopt, 0}},  {100, {0, 1}}, {150, {0, 1}}, {200, {1, 2}}, {300, {2, std::nullopt}},
        {350, {2, std::nullopt}},
    };
    for (const auto& row : neighbours)
        EXPECT_EQ(SmoothedCursorPath::clickNeighbours(row.ms, three), row.expected) << row.ms;
    EXPECT_EQ(SmoothedCursorPath::clickNeighbours(1, {}), (N{std::nullopt, std::nullopt}));
}

TEST(SmoothedCursorPath, AClickIsDrawnExactlyWhereItWasRecorded) {
    auto raw = [](double ms) { return Point{ms / 10, 50}; };
    // Clicks off the raw path; the two at 600 and 650 lie closer together than the reach of 160 ms.
    std::vector<Platform::CursorTelemetryClick> clicks{clickAt(200, 30, 60), clickAt(600, 55, 40), clickAt(650, 70, 70),
                                                       clickAt(5000, 1, 1), clickAt(200, 25, 65)};
    auto path = pathOver(0, 2000, 0.4, clicks, raw);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->clickTimes(), (std::vector<double>{200, 600, 650})); // outside the span ignored, one per time
    EXPECT_EQ(path->clickOffsets()[0], (Point{25 - 20, 65 - 50}));       // the later click at 200 wins

    struct Row {
        double ms;
        Point expected;
    };
    const Row rows[] = {{200, {25, 65}}, {600, {55, 40}}, {650, {70, 70}}};
    for (const auto& row : rows) {
        Point drawn = path->point(row.ms, raw(row.ms));
        EXPECT_NEAR(drawn.x, row.expected.x, 1e-9) << row.ms;
        EXPECT_NEAR(drawn.y, row.expected.y, 1e-9) << row.ms;
    }

    // A reach or more from every click, the smoothed base alone (here the last resampled point).
    Point far = path->point(2000, {1234, 5678});
    EXPECT_NEAR(far.x, path->xs().back(), 1e-9);
    EXPECT_NEAR(far.y, path->ys().back(), 1e-9);
}

TEST(SmoothedCursorPath, TimesOutsideTheSpanAreClamped) {
    auto path = pathOver(100, 900, 0.8);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->point(-50, {}), path->point(100, {}));
    EXPECT_EQ(path->point(1e12, {}), path->point(900, {}));
    EXPECT_EQ(path->point(100, {}), (Point{path->xs().front(), path->ys().front()}));
}

TEST(SmoothedCursorPath, AOneInstantPathIsThatPositionOrTheClick) {
    auto still = pathOver(300, 300, 0.4, {}, [](double) { return Point{7, 8}; });
    ASSERT_TRUE(still.has_value());
    EXPECT_EQ(still->point(0, {7, 8}), (Point{7, 8}));
    auto clicked = pathOver(300, 300, 0.4, {clickAt(300, 9, 10)}, [](double) { return Point{7, 8}; });
    ASSERT_TRUE(clicked.has_value());
    EXPECT_EQ(clicked->point(300, {7, 8}), (Point{9, 10}));
}

TEST(SmoothedCursorPathCache, KeepsAtMostFourStrengthsDroppingTheLeastRecentlyUsed) {
    SmoothedCursorPathCache cache;
    int builds = 0;
    auto builder = [&] {
        ++builds;
        return pathOver(0, 100, 0.4);
    };
    auto first = cache.path(0.1, builder);
    for (double strength : {0.2, 0.3, 0.4}) cache.path(strength, builder);
    EXPECT_EQ(builds, 4);
    EXPECT_EQ(cache.path(0.1, builder), first); // a hit, and now the most recently used
    cache.path(0.5, builder);                   // drops 0.2
    EXPECT_EQ(cache.count(), 4u);
    EXPECT_EQ(builds, 5);
    cache.path(0.1, builder);
    EXPECT_EQ(builds, 5);
    cache.path(0.2, builder);
    EXPECT_EQ(builds, 6);
    EXPECT_NE(first, nullptr); // a dropped path stays valid for its holders

    int noPathBuilds = 0;
    SmoothedCursorPathCache empty;
    auto none = [&] {
        ++noPathBuilds;
        return std::optional<SmoothedCursorPath>();
    };
    EXPECT_EQ(empty.path(0, none), nullptr);
    EXPECT_EQ(empty.path(0, none), nullptr);
    EXPECT_EQ(noPathBuilds, 1); // "no path" is remembered too
}

TEST(CursorSmoothingLevel, NamesStrengthsAndNearest) {
    std::vector<std::pair<std::string, double>> levels;
    for (auto level : allCursorSmoothingLevels) levels.emplace_back(displayName(level), strength(level));
    EXPECT_EQ(levels,
              (std::vector<std::pair<std::string, double>>{{"Off", 0}, {"Low", 0.2}, {"Medium", 0.4}, {"High", 0.8}}));
    struct Row {
        double smoothing;
        CursorSmoothingLevel expected;
    };
    const Row rows[] = {
        {0.1, CursorSmoothingLevel::off}, {0.5, CursorSmoothingLevel::medium}, {0.61, CursorSmoothingLevel::high},
        {5, CursorSmoothingLevel::high},  {-1, CursorSmoothingLevel::off},     {notANumber, CursorSmoothingLevel::off},
        {0.2, CursorSmoothingLevel::low}, {0.4, CursorSmoothingLevel::medium},
    };
    for (const auto& row : rows) EXPECT_EQ(nearestCursorSmoothingLevel(row.smoothing), row.expected) << row.smoothing;
}
