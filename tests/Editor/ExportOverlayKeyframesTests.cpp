#include "Editor/Compositor/ExportOverlayKeyframes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Editor::ExportOverlayKeyframes;

TEST(ExportOverlayKeyframes, SampledThirtyPerSecondWithinTheCap) {
    EXPECT_EQ(keyframeCount(10), 301);
    EXPECT_EQ(keyframeCount(0), 2);
    EXPECT_EQ(keyframeCount(std::numeric_limits<double>::quiet_NaN()), 2);
    EXPECT_EQ(keyframeCount(3600), maxKeyframeCount);
    EXPECT_EQ(keyframeCount(1e300), maxKeyframeCount);
    EXPECT_DOUBLE_EQ(keyframeTime(150, 301, 10), 5);
    EXPECT_DOUBLE_EQ(keyframeTime(1, 2, 0), 0.001);
}

TEST(ExportOverlayKeyframes, TrackInterpolatesAndHoldsBothWays) {
    KeyframeTrack<double> track{{0.25, 0.5, 0.75}, {10, 20, 0}};
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    EXPECT_DOUBLE_EQ(track.valueAt(0, lerp), 10);
    EXPECT_DOUBLE_EQ(track.valueAt(0.375, lerp), 15);
    EXPECT_DOUBLE_EQ(track.valueAt(0.625, lerp), 10);
    EXPECT_DOUBLE_EQ(track.valueAt(1, lerp), 0);
    EXPECT_DOUBLE_EQ(KeyframeTrack<double>{}.valueAt(0.5, lerp), 0);
}

TEST(ExportOverlayKeyframes, AnnotationsFadeOverTheirFirstAndLastEighthPercent) {
    EXPECT_DOUBLE_EQ(annotationOpacity(1.9, 2, 12), 0);
    EXPECT_DOUBLE_EQ(annotationOpacity(2, 2, 12), 0);
    EXPECT_NEAR(annotationOpacity(2.4, 2, 12), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(annotationOpacity(7, 2, 12), 1);
    EXPECT_NEAR(annotationOpacity(11.6, 2, 12), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(annotationOpacity(12.1, 2, 12), 0);
    // An empty span still shows for 0.05 s.
    EXPECT_GT(annotationOpacity(3.025, 3, 3), 0.9);
}
