#include "CompositorTestSupport.h"
#include "Editor/Compositor/CursorLayer.h"
#include "Editor/Compositor/CursorOverlayGeometry.h"
#include "Editor/Compositor/CursorStyleRenderer.h"
#include "Editor/Compositor/FacecamLayer.h"
#include "Editor/Compositor/FacecamOverlayLayout.h"
#include "Editor/Compositor/VideoFrameLayout.h"
#include "Editor/Look/VideoBackgroundStyling.h"
#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Editor;
using namespace CompositorTest;

namespace {

using TestSupport::infinity;
using TestSupport::notANumber;

void expectRect(const Rect& actual, const Rect& expected, const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-9) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-9) << what;
}

} // namespace

TEST(VideoInsetGeometry, ContentRectKeepsAtLeastFivePercentAndFollowsTheBalance) {
    Rect plate{10, 20, 200, 100};
    struct Case {
        double amount;
        VideoInsetBalance balance;
        Rect expected;
    };
    const Case cases[] = {
        {0.2, {0.5, 0.5}, {30, 30, 160, 80}},
        {0.2, {0, 0}, {10, 20, 160, 80}},
        {0.2, {1, 1}, {50, 40, 160, 80}},
        {0.2, {-3, 7}, {10, 40, 160, 80}},
        {0.95, {0, 0}, {10, 20, 10, 5}},
        {4.0, {0, 0}, {10, 20, 10, 5}},
        {-0.5, {0.5, 0.5}, {10, 20, 200, 100}},
        {notANumber, {0.5, 0.5}, {10, 20, 200, 100}},
        {0.5, {notANumber, 0.5}, {10, 45, 100, 50}},
    };
    for (const auto& c : cases)
        expectRect(VideoInsetGeometry::contentRect(plate, c.amount, c.balance), c.expected,
                   "amount " + std::to_string(c.amount));
    for (Rect bad : {Rect{0, 0, 0, 100}, Rect{0, 0, 100, -1}, Rect{0, 0, infinity, 100}, Rect{0, 0, 100, notANumber}})
        EXPECT_EQ(VideoInsetGeometry::contentRect(bad, 0.2, {0.5, 0.5}), Rect{});
}

TEST(VideoBackgroundStyling, PlainLooksHoldTheirConstants) {
    const VideoInsetStyling& inset = VideoInsetStyling::none();
    EXPECT_EQ(inset.amountRatio, 0);
    EXPECT_NEAR(inset.color.red, 39 / 255.0, 1e-12);
    EXPECT_NEAR(inset.color.green, 111 / 255.0, 1e-12);
    EXPECT_NEAR(inset.color.blue, 170 / 255.0, 1e-12);
    EXPECT_EQ(inset.color.alpha, 1);
    EXPECT_EQ(inset.opacity, 1);
    EXPECT_EQ(inset.balance, (VideoInsetBalance{0.5, 0.5}));
    const VideoBackgroundStyling& none = VideoBackgroundStyling::none();
    EXPECT_EQ(none.background, BackgroundStyle::transparent());
    EXPECT_EQ(none.paddingRatio + none.borderRadiusRatio + none.shadowIntensity + none.backgroundBlurRatio, 0);
    EXPECT_EQ(none.inset, inset);
}

TEST(VideoBackgroundCompositionInstruction, CandidatesPutThePlayingSourceFirstThenTrackOrder) {
    auto make = [](int32_t track) {
        auto f = fields(VideoBackgroundStyling::none(), {64, 36}, {64, 36});
        f.sourceTrackID = track;
        return instruction(f);
    };
    auto primary = make(5);
    EXPECT_EQ(primary->candidates(0), (std::vector<const VideoBackgroundCompositionInstruction*>{primary.get()}));

    auto b = make(9);
    auto c = make(2);
    auto d = make(7);
    primary->sourceInstructions = {{"b", b}, {"c", c}, {"d", d}};
    TimelineExportEditPlan plan;
    auto segment = [](double start, std::optional<std::string> source) {
        TimelineExportEditPlan::Segment s;
        s.sourceStart = 0;
        s.sourceEnd = 1;
        s.outputStart = start;
        s.outputEnd = start + 1;
        s.source = std::move(source);
        return s;
    };
    plan.segments = {segment(0, std::nullopt), segment(1, "b"), segment(2, "missing")};
    plan.outputDuration = 3;
    primary->playPlan = plan;

    using List = std::vector<const VideoBackgroundCompositionInstruction*>;
    EXPECT_EQ(primary->candidates(0.5), (List{primary.get(), c.get(), d.get(), b.get()}));
    EXPECT_EQ(primary->candidates(1.5), (List{b.get(), c.get(), primary.get(), d.get()}));
    EXPECT_EQ(primary->candidates(2.5), (List{primary.get(), c.get(), d.get(), b.get()}));
    primary->playPlan.reset();
    EXPECT_EQ(primary->candidates(1.5), (List{primary.get(), c.get(), d.get(), b.get()}));
}

TEST(FacecamOverlayLayout, BubbleSitsByItsAnchorWithClampedSizeAndMargin) {
    FacecamSettings settings;
    settings.size = 22;
    settings.margin = 4;
    settings.anchor = "bottom-right";
    expectRect(FacecamOverlayLayout::frame({1920, 1080}, settings), {1639.2, 799.2, 237.6, 237.6});

    struct Case {
        std::string anchor;
        double size, margin;
        Rect expected;
    };
    // 1000 × 500: short side 500.
    const Case cases[] = {
        {"top-left", 20, 2, {10, 10, 100, 100}},  {"top", 20, 2, {450, 10, 100, 100}},
        {"right", 20, 2, {890, 200, 100, 100}},   {"center", 20, 0, {450, 200, 100, 100}},
        {"bottom", 20, 2, {450, 390, 100, 100}},  {"Bottom-Left", 20, 2, {890, 390, 100, 100}},
        {"top-left", 60, 20, {60, 60, 200, 200}}, {"top-left", 5, 0, {0, 0, 60, 60}},
    };
    for (const auto& c : cases) {
        FacecamSettings s;
        s.anchor = c.anchor;
        s.size = c.size;
        s.margin = c.margin;
        expectRect(FacecamOverlayLayout::frame({1000, 500}, s), c.expected, c.anchor);
    }
    FacecamSettings off;
    off.enabled = false;
    EXPECT_EQ(FacecamOverlayLayout::frame({1920, 1080}, off), Rect{});
    for (Size bad : {Size{0, 1080}, Size{1920, infinity}, Size{notANumber, 1080}})
        EXPECT_EQ(FacecamOverlayLayout::frame(bad, settings), Rect{});
}

TEST(FacecamOverlayLayout, CircleIgnoresTheCornerRadius) {
    FacecamSettings settings;
    settings.cornerRadius = 30;
    for (std::string shape : {"circle", " CIRCLE\n", ""}) {
        settings.shape = shape;
        EXPECT_EQ(FacecamOverlayLayout::cornerRadius({0, 0, 200, 100}, settings), 50) << shape;
    }
    settings.shape = "rounded";
    EXPECT_EQ(FacecamOverlayLayout::cornerRadius({0, 0, 200, 100}, settings), 30);
    settings.cornerRadius = 90;
    EXPECT_EQ(FacecamOverlayLayout::cornerRadius({0, 0, 200, 100}, settings), 50);
}

TEST(FacecamLayer, GrowsToFullScreenAndFadesItsRoundingAndBorder) {
    auto f = fields(defaultLook(), {1920, 1080}, {1920, 1080});
    withFacecam(f);
    auto bubble = FacecamLayer::place(*instruction(f), 1);
    ASSERT_TRUE(bubble);
    expectRect(bubble->rect, {1639.2, 799.2, 237.6, 237.6});
    EXPECT_NEAR(bubble->cornerRadius, 118.8, 1e-9);
    EXPECT_EQ(bubble->borderWidth, 4);
    EXPECT_FALSE(bubble->overZoom);

    // Half way into a full-screen run: half way to the whole frame, half the rounding and border, over the zoom.
    TimelineClip bubbleClip;
    bubbleClip.end = 5;
    TimelineClip fullClip;
    fullClip.start = 5;
    fullClip.end = recordingSeconds;
    fullClip.setCameraLayout(TimelineCameraLayout::fullScreen);
    f.edits.clipList = std::vector<TimelineClip>{bubbleClip, fullClip};
    f.editPlan = TimelineExportEditPlan::build(recordingSeconds, f.edits);
    auto halfway = FacecamLayer::place(*instruction(f), 5.2);
    ASSERT_TRUE(halfway);
    EXPECT_NEAR(halfway->fullScreenAmount, 0.5, 1e-9);
    expectRect(halfway->rect, {819.6, 399.6, 1078.8, 658.8});
    EXPECT_NEAR(halfway->cornerRadius, 59.4, 1e-9);
    EXPECT_NEAR(halfway->borderWidth, 2, 1e-9);
    EXPECT_TRUE(halfway->overZoom);
    auto full = FacecamLayer::place(*instruction(f), 8);
    ASSERT_TRUE(full);
    expectRect(full->rect, {0, 0, 1920, 1080});
    EXPECT_EQ(full->cornerRadius, 0);
    EXPECT_EQ(full->borderWidth, 0);

    f.facecamTrackID.reset();
    EXPECT_FALSE(FacecamLayer::place(*instruction(f), 1));
    withFacecam(f);
    f.facecamFallbackSettings.reset();
    EXPECT_FALSE(FacecamLayer::place(*instruction(f), 1));
}

TEST(CursorOverlayGeometry, DisplayScaleAndGlyphSize) {
    EXPECT_EQ(CursorOverlayGeometry::displayScale({0, 0, 960, 540}, {0, 0, 1920, 1080}), 0.5);
    EXPECT_EQ(CursorOverlayGeometry::displayScale({0, 0, 960, 540}, {1920, 1080, -1920, -1080}), 0.5);
    for (auto [content, crop] :
         {std::pair{Rect{0, 0, 0, 540}, Rect{0, 0, 1920, 1080}}, std::pair{Rect{0, 0, 960, 540}, Rect{0, 0, 0, 1080}},
          std::pair{Rect{0, 0, notANumber, 540}, Rect{0, 0, 1920, 1080}},
          std::pair{Rect{0, 0, 960, 540}, Rect{0, 0, 1920, infinity}}})
        EXPECT_EQ(CursorOverlayGeometry::displayScale(content, crop), 0);
    EXPECT_EQ(CursorOverlayGeometry::glyphSize(0.5, 1), 10);
    EXPECT_EQ(CursorOverlayGeometry::glyphSize(0, 3), 1);
    EXPECT_EQ(CursorOverlayGeometry::glyphSize(1, 2), 40);
}

TEST(CursorOverlayGeometry, PointerMapsFromTrackToFrameAndIsPinnedInside) {
    Rect content{100, 50, 960, 540};
    Rect crop{0, 0, 1920, 1080};
    Size source{1920, 1080};
    Size frame{1280, 720};
    auto at = [&](Point p, Size track) {
        return CursorOverlayGeometry::framePosition(p, track, source, crop, content, frame);
    };
    EXPECT_EQ(at({0, 0}, {1920, 1080}), (Point{100, 50}));
    EXPECT_EQ(at({960, 540}, {960, 540}), (Point{1060, 590}));                 // a track at half the source's size
    EXPECT_EQ(at({5000, -400}, {1920, 1080}), (Point{1280, 0}));               // pinned, not dropped
    EXPECT_EQ(at({1, 1}, {0, 0}), (Point{100 + 1920 * 0.5, 50 + 1080 * 0.5})); // a zero track divides by 1
    Rect cropped{960, 540, 960, 540};
    EXPECT_EQ(CursorOverlayGeometry::framePosition({1440, 810}, {1920, 1080}, source, cropped, content, frame),
              (Point{580, 320}));
}

TEST(CursorStyleRenderer, HalfScaleArrowIsFifteenByTwentyWithItsTipAtTheMargin) {
    double size =
        CursorOverlayGeometry::glyphSize(CursorOverlayGeometry::displayScale({0, 0, 960, 540}, {0, 0, 1920, 1080}), 1);
    auto glyph = CursorStyleRenderer::renderedGlyph("system.white", size);
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->image.size(), QSize(15, 20));
    EXPECT_EQ(glyph->canvasSize, QSizeF(15, 20));
    EXPECT_EQ(glyph->hotspot, QPointF(3, 3));
    // The tip is drawn: the pixel just inside the hotspot is the white fill under its dark outline.
    EXPECT_GT(qAlpha(glyph->image.pixel(3, 4)), 200);

    auto unknown = CursorStyleRenderer::renderedGlyph("no.such.style", size);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->image, glyph->image);

    struct Case {
        std::string style;
        QSize pixels;
        QPointF hotspot;
    };
    // At size 100: margin 22; dot scaled 1.08 (margin 23.76), ring 1.55 (34.1), spotlight 1.85 (40.7).
    const Case cases[] = {
        {"system.hand", {144, 174}, {76, 24}},       {"system.ibeam", {144, 164}, {72, 82}},
        {"touch.dot", {145, 145}, {72.36, 72.36}},   {"highlight.ring", {208, 208}, {103.85, 103.85}},
        {"spotlight", {248, 248}, {123.95, 123.95}},
    };
    for (const auto& c : cases) {
        auto g = CursorStyleRenderer::renderedGlyph(c.style, 100);
        ASSERT_TRUE(g) << c.style;
        EXPECT_EQ(g->image.size(), c.pixels) << c.style;
        EXPECT_NEAR(g->hotspot.x(), c.hotspot.x(), 1e-6) << c.style;
        EXPECT_NEAR(g->hotspot.y(), c.hotspot.y(), 1e-6) << c.style;
    }
}

TEST(CursorLayer, GlyphCacheKeysAreTenthsOfAPixelPerStyle) {
    EXPECT_EQ(CursorLayer::sizeKey(20.04), 200);
    EXPECT_EQ(CursorLayer::sizeKey(20.0), 200);
    EXPECT_EQ(CursorLayer::sizeKey(20.05), 201);
    CursorLayer layer;
    auto* first = layer.glyph(20.0, "system.white");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(layer.glyph(20.04, "system.white"), first);
    EXPECT_EQ(layer.glyph(20.0, "unknown.style"), first); // cached under "system.white"
    EXPECT_NE(layer.glyph(20.05, "system.white"), first);
    EXPECT_NE(layer.glyph(20.0, "system.hand"), first);
    EXPECT_EQ(layer.cachedGlyphCount(), 3u);
}

TEST(CursorLayer, PlacesTheHotspotOnThePointer) {
    auto f = fields(VideoBackgroundStyling::none(), {960, 540}, {1920, 1080});
    f.cursorTrack = restingPointer({1920, 1080}, {0, 0});
    f.cursorSettings = visiblePointer();
    CursorLayer layer;
    Rect content = VideoFrameLayout::make(f).content;
    auto placement = layer.place(f, 0.5, content, {960, 540});
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->position, (Point{0, 0}));
    EXPECT_EQ(placement->topLeft, QPointF(-3, -3));
    EXPECT_EQ(placement->glyph->image.size(), QSize(15, 20));

    f.cursorSettings.isVisible = false;
    EXPECT_FALSE(layer.place(f, 0.5, content, {960, 540}));
    f.cursorSettings.isVisible = true;
    f.cursorTrack = CursorTelemetryTrack(Platform::CursorTelemetryPayload{1920, 1080, {}, {}});
    EXPECT_FALSE(layer.place(f, 0.5, content, {960, 540}));
    f.cursorTrack.reset();
    EXPECT_FALSE(layer.place(f, 0.5, content, {960, 540}));
}

TEST(VideoFrameLayout, StageFitAndInsetFollowTheLook) {
    auto f = fields(defaultLook(), {1280, 720}, {1920, 1080});
    VideoFrameLayout layout = VideoFrameLayout::make(f);
    EXPECT_EQ(layout.frameSize, QSize(1280, 720));
    double pad = 720 * 0.048;
    expectRect(layout.stage, {pad, pad, 1280 - 2 * pad, 720 - 2 * pad});
    // The 16:9 crop is limited by the stage's height and centred.
    double height = 720 - 2 * pad;
    expectRect(layout.fitted, {640 - height * 16 / 18, pad, height * 16 / 9, height});
    EXPECT_EQ(layout.content, layout.fitted);
    EXPECT_EQ(layout.videoRect, layout.fitted);
    EXPECT_NEAR(layout.cornerRadius, 720 * 0.096, 1e-9);

    f.styling.paddingRatio = 5; // a stage below 2 pixels keeps 2
    layout = VideoFrameLayout::make(f);
    expectRect(layout.stage, {639, 359, 2, 2});

    f.styling.paddingRatio = 0;
    f.cropRect = {100, 100, 0.5, 0.25}; // sides of 1 or less divide as 1
    layout = VideoFrameLayout::make(f);
    expectRect(layout.fitted, {640 - 360 * 0.5, 360 - 360 * 0.25, 720 * 0.5, 720 * 0.25});

    f = fields(defaultLook(), {1000, 1000}, {1000, 1000});
    f.styling.paddingRatio = 0;
    f.styling.inset.amountRatio = 0.2;
    f.styling.inset.balance = {0, 1};
    layout = VideoFrameLayout::make(f);
    expectRect(layout.plate, {0, 0, 1000, 1000});
    expectRect(layout.content, {0, 200, 800, 800});

    f.cropRect = {notANumber, 0, 10, 10}; // a broken crop shows and fits the whole frame
    layout = VideoFrameLayout::make(f);
    expectRect(layout.crop, {0, 0, 1000, 1000});
    expectRect(layout.videoRect, layout.content);

    f.renderSize = {notANumber, -5};
    EXPECT_EQ(VideoFrameLayout::make(f).frameSize, QSize(1920, 1080));
}
