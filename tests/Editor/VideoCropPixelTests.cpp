#include "Editor/Look/VideoCropSelection.h"
#include "Editor/Look/VideoPreviewAspectPreset.h"
#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Editor;

namespace {

using TestSupport::infinity;
using TestSupport::notANumber;

VideoCropSelection selection(Rect rect,
                             VideoCropSizing sizing = VideoCropSizing::preset(VideoExportResolution::source)) {
    return {rect, sizing};
}

} // namespace

TEST(VideoCropSelection, PassthroughOnlyForTheWholeFrameAtSourceSize) {
    EXPECT_TRUE(VideoCropSelection::fullFrame().isPassthrough());
    EXPECT_TRUE(selection({0.00005, 0, 1, 1}).isPassthrough());
    EXPECT_TRUE(selection({0, 0, 0.9999, 1}).isPassthrough());
    EXPECT_TRUE(selection({1, 1, -1, -1}).isPassthrough()); // read in standardized form
    EXPECT_FALSE(selection({0, 0, 0.9998, 1}).isPassthrough());
    EXPECT_FALSE(selection({notANumber, 0, 1, 1}).isPassthrough());
    EXPECT_FALSE(selection({0, 0, 1, notANumber}).isPassthrough());
    EXPECT_FALSE(selection({0, 0, 1, 1}, VideoCropSizing::custom(1920, 1080)).isPassthrough());
    EXPECT_FALSE(selection({0, 0, 1, 1}, VideoCropSizing::preset(VideoExportResolution::p1080)).isPassthrough());
}

TEST(VideoCropSelection, PixelRectScalesWithoutRoundingOrClamping) {
    EXPECT_EQ(selection({0.25, 0.5, 0.5, 0.25}).pixelRect({1280, 720}), (Rect{320, 360, 640, 180}));
    EXPECT_EQ(selection({0.25, 0.5, 0.5, 0.25}).pixelRect({-1, notANumber}), (Rect{480, 540, 960, 270}));
    EXPECT_EQ(selection({0.5, 0, 1, 1}).pixelRect({100, infinity}), (Rect{50, 0, 100, 1080}));
}

TEST(VideoCropSelection, ClampedPixelRectStaysInsideTheFrame) {
    struct Case {
        Rect rect;
        Size frame;
        Rect expected;
    };
    const Case cases[] = {
        {{100, 50, 4, 3}, {1920, 1080}, {100, 50, 8, 8}},
        {{1900, 0, 100, 100}, {1920, 1080}, {1820, 0, 100, 100}},
        {{-30, -10, 3000, 50}, {1920, 1080}, {0, 0, 1920, 50}},
        {{2, 3, 100, 100}, {5, 5}, {0, 0, 5, 5}},
        {{0.5, 0.5, 1, 1}, {5, 5}, {0, 0, 5, 5}},
        {{10, 10, 20, 20}, {0, 0}, {10, 10, 20, 20}},
        {{110, 60, -100, -50}, {1920, 1080}, {10, 10, 100, 50}},
        {{10.5, 20.25, 30.5, 40.75}, {1920, 1080}, {10.5, 20.25, 30.5, 40.75}},
        {{notANumber, 0, 10, 10}, {640, 480}, {0, 0, 640, 480}},
        {{0, 0, infinity, 10}, {0, 0}, {0, 0, 1920, 1080}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoCropSelection::clampedPixelRect(c.rect, c.frame), c.expected)
            << c.rect.x << " " << c.rect.y << " " << c.rect.width << " " << c.rect.height;
}

TEST(VideoCropGeometry, EvenSizeIsTheLargestEvenWholeNumberAndAtLeastTwo) {
    EXPECT_EQ(VideoCropGeometry::evenSize({1281, 721}), (Size{1280, 720}));
    EXPECT_EQ(VideoCropGeometry::evenSize({1, infinity}), (Size{2, 2}));
    EXPECT_EQ(VideoCropGeometry::evenSize({2.9, 3.1}), (Size{2, 2}));
    EXPECT_EQ(VideoCropGeometry::evenSize({-5, 4}), (Size{2, 4}));
    EXPECT_EQ(VideoCropGeometry::evenSize({notANumber, 1e300}), (Size{2, 1e300}));
}

TEST(VideoPreviewAspectPreset, RatiosRawValuesAndTheSourceShape) {
    using P = VideoPreviewAspectPreset;
    EXPECT_NEAR(aspectRatio(P::autoAspect, {1920, 1080}), 16.0 / 9.0, 1e-15);
    EXPECT_EQ(aspectRatio(P::autoAspect, {1080, 1920}), 0.5625);
    EXPECT_EQ(aspectRatio(P::autoAspect, {0, 0}), 1920.0 / 1080.0);
    EXPECT_EQ(aspectRatio(P::autoAspect, {notANumber, notANumber}), 1920.0 / 1080.0);
    EXPECT_EQ(aspectRatio(P::autoAspect, {1280, 0.5}), 1280);
    EXPECT_EQ(aspectRatio(P::autoAspect, {-1280, 720}), 1920.0 / 720.0);
    const std::pair<P, double> fixed[] = {
        {P::wide, 1.7777777777777777}, {P::square, 1},  {P::classic, 1.3333333333333333},
        {P::vertical, 0.5625},         {P::tall, 0.75}, {P::portrait, 0.8}};
    for (auto [preset, ratio] : fixed) {
        EXPECT_EQ(aspectRatio(preset, {0, 0}), ratio) << rawValue(preset);
        EXPECT_EQ(aspectRatio(preset, {640, 480}), ratio) << rawValue(preset);
    }
    auto all = allCases<P>();
    std::vector<std::string> names;
    for (P preset : all) names.push_back(rawValue(preset));
    EXPECT_EQ(names, (std::vector<std::string>{"auto", "wide", "square", "classic", "vertical", "tall", "portrait"}));
    EXPECT_EQ(fromRawValue<P>("portrait"), P::portrait);
    EXPECT_FALSE(fromRawValue<P>("Wide"));
    EXPECT_FALSE(fromRawValue<P>("16:9"));
}
