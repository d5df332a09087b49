#include "Editor/Compositor/VideoExportRendererSizing.h"
#include "Editor/Export/VideoExportCancellationToken.h"
#include "Editor/Media/VideoExportRendererError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace Editor;
using namespace Editor::VideoExportRenderer;

namespace {

struct SizeCase {
    VideoExportResolution resolution;
    VideoPreviewAspectPreset aspect;
    Size crop;
    Size expected;
};

VideoExportOptions optionsFor(VideoExportResolution resolution, VideoPreviewAspectPreset aspect) {
    VideoExportOptions options;
    options.resolution = resolution;
    options.aspectPreset = aspect;
    return options;
}

} // namespace

TEST(VideoExportSizing, OutputSizeFollowsTheRuleAndTheAspect) {
    using R = VideoExportResolution;
    using A = VideoPreviewAspectPreset;
    const Size hd{1920, 1080};
    const std::vector<SizeCase> cases{
        {R::p480, A::autoAspect, hd, {852, 480}},           {R::p720, A::autoAspect, hd, {1280, 720}},
        {R::p1080, A::autoAspect, hd, {1920, 1080}},        {R::twoK, A::autoAspect, hd, {2560, 1440}},
        {R::fourK, A::autoAspect, hd, {3840, 2160}},        {R::source, A::autoAspect, hd, {1920, 1080}},
        {R::p1080, A::vertical, hd, {1080, 1920}},          {R::source, A::vertical, hd, {1920, 3412}},
        {R::source, A::square, hd, {1920, 1920}},           {R::custom, A::autoAspect, hd, {1920, 1080}},
        {R::source, A::autoAspect, {961, 541}, {960, 540}}, {R::source, A::autoAspect, {0, 0}, {2, 2}},
    };
    for (const auto& c : cases) {
        Size size = resolvedOutputSize(c.crop, optionsFor(c.resolution, c.aspect));
        EXPECT_EQ(size, c.expected) << rawValue(c.resolution) << " " << rawValue(c.aspect) << " → " << size.width << "×"
                                    << size.height;
    }
}

TEST(VideoExportSizing, CustomSizeWinsAndGifUsesItsOwnRule) {
    VideoExportOptions custom = optionsFor(VideoExportResolution::custom, VideoPreviewAspectPreset::vertical);
    custom.customOutputSize = Size{1001, 777};
    EXPECT_EQ(resolvedOutputSize({640, 480}, custom), (Size{1000, 776}));
    custom.customOutputSize = Size{std::numeric_limits<double>::quiet_NaN(), 3};
    EXPECT_EQ(resolvedOutputSize({640, 480}, custom), (Size{2, 2}));

    VideoExportOptions gif = optionsFor(VideoExportResolution::fourK, VideoPreviewAspectPreset::autoAspect);
    gif.format = VideoExportFormat::gif;
    gif.gifSize = VideoExportGIFSize::original;
    EXPECT_EQ(resolvedOutputSize({1000, 600}, gif), (Size{1000, 600}));
    gif.gifSize = VideoExportGIFSize::medium;
    EXPECT_EQ(resolvedOutputSize({1920, 1080}, gif), (Size{852, 480}));
    gif.gifSize = VideoExportGIFSize::large;
    EXPECT_EQ(resolvedOutputSize({1920, 1080}, gif), (Size{1280, 720}));
}

TEST(VideoExportSizing, BitRateScalesWithPixels) {
    EXPECT_EQ(averageBitRate(VideoExportQuality::low, {1920, 1080}), 4'000'000);
    EXPECT_EQ(averageBitRate(VideoExportQuality::medium, {1920, 1080}), 8'000'000);
    EXPECT_EQ(averageBitRate(VideoExportQuality::highSource, {1920, 1080}), 14'000'000);
    EXPECT_EQ(averageBitRate(VideoExportQuality::low, {1280, 720}), 1'777'777);
    EXPECT_EQ(averageBitRate(VideoExportQuality::highSource, {3840, 2160}), 56'000'000);
    EXPECT_EQ(averageBitRate(VideoExportQuality::low, {0, 0}), 1);
}

TEST(VideoExportSizing, FrameDurations) {
    Platform::AssetTrack track;
    track.nominalFrameRate = 29.97;
    EXPECT_EQ(frameDuration(VideoExportFrameRate::source, track), (Platform::MediaTime{1000, 29970}));
    EXPECT_EQ(frameDuration(VideoExportFrameRate::fps24, track), (Platform::MediaTime{1000, 24000}));
    track.nominalFrameRate = 0;
    EXPECT_EQ(frameDuration(VideoExportFrameRate::source, track), (Platform::MediaTime{1000, 60000}));
    track.nominalFrameRate = std::numeric_limits<double>::infinity();
    EXPECT_EQ(frameDuration(VideoExportFrameRate::source, track), (Platform::MediaTime{1000, 60000}));
    track.nominalFrameRate = 1e9;
    EXPECT_EQ(frameDuration(VideoExportFrameRate::source, track), (Platform::MediaTime{1000, 240000}));
    EXPECT_EQ(gifFramesPerSecond(VideoExportFrameRate::source), 15);
    EXPECT_EQ(gifFramesPerSecond(VideoExportFrameRate::fps60), 60);
}

TEST(VideoExportSizing, SourceDurationAndCrop) {
    using Platform::MediaTime;
    auto track = Platform::MediaTimeRange{MediaTime::zero(), MediaTime{95, 10}};
    EXPECT_DOUBLE_EQ(exportSourceDuration(MediaTime{10, 1}, track), 9.5);
    EXPECT_DOUBLE_EQ(exportSourceDuration(MediaTime::indefinite(), track), 9.5);
    EXPECT_DOUBLE_EQ(exportSourceDuration(MediaTime::indefinite(), {MediaTime::zero(), MediaTime::zero()}), 0);

    EXPECT_EQ(normalizedCropRect(std::nullopt, {0, 0}), (Rect{0, 0, 1920, 1080}));
    VideoCropSelection half;
    half.normalizedRect = {0.5, 0.5, 1, 1}; // sticks out: moved back inside
    Rect crop = normalizedCropRect(half, {1000, 800});
    EXPECT_EQ(crop, (Rect{0, 0, 1000, 800}));
}

TEST(VideoExportSizing, TokenAndErrorSentences) {
    VideoExportCancellationToken token;
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            for (int j = 0; j < 1000; ++j) (void)token.isCancelled();
        });
    token.cancel();
    token.cancel();
    for (auto& reader : readers) reader.join();
    EXPECT_TRUE(token.isCancelled());

    EXPECT_STREQ(VideoExportRendererError(VideoExportRendererError::Kind::exportCancelled).what(), "Export canceled.");
    EXPECT_STREQ(VideoExportRendererError(VideoExportRendererError::Kind::exportFailed).what(), "Video export failed.");
    EXPECT_EQ(VideoExportOptions::defaultOptions().resolution, VideoExportResolution::p1080);
    EXPECT_EQ(VideoExportOptions::defaultOptions().cursorOverlay, CursorOverlaySettings::hidden());
}
