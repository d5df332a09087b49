#include "Editor/Compositor/LentPixels.h"
#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "Editor/Export/VideoExportRendererFrames.h"
#include "Editor/Look/BackgroundPresets.h"
#include "Platform/media/pictures/BgraToYuv420.h"
#include "tests/Editor/CaptionTestSupport.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/RgbPixels.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace Editor;
using namespace Editor::VideoExportRenderer;

namespace {

// A zoom that starts within the walked frames, so both the plain and the zoomed drawing reuse a picture.
TimelineEditSnapshot zoomFromOneSecond() {
    TimelineEditSnapshot edits;
    TimelineZoomRegion zoom;
    zoom.id = QUuid::createUuid();
    zoom.span = {1.0, 2.0};
    zoom.depth = 2;
    edits.zoomRegions = {zoom};
    return edits;
}

VideoExportOptions styled() {
    VideoExportOptions options;
    options.resolution = VideoExportResolution::source;
    options.styling.background = BackgroundStyle::gradient(BackgroundPresets::gradients().front());
    options.styling.paddingRatio = 0.048;
    options.styling.borderRadiusRatio = 0.096;
    options.styling.shadowIntensity = 0.35;
    return options;
}

VideoExportOptions plainAt(Size size) {
    VideoExportOptions options;
    options.format = VideoExportFormat::mov;
    options.resolution = VideoExportResolution::custom;
    options.customOutputSize = size;
    return options;
}

} // namespace

// Finished frames are drawn into pictures that come back for a later frame once nobody holds them. Whatever a
// picture held before (here a colour no frame has) must never show: each frame is exactly the one drawn into memory
// of its own, on the styled road, on the plain road scaled to fill the frame and on the plain road with black bars.
TEST(VideoExportFrames, APictureUsedAgainShowsOnlyItsOwnFrame) {
    struct Case {
        const char* name;
        VideoExportOptions options;
    };
    const auto& fixture = TestSupport::editorFixture();
    for (const Case& c : {Case{"styled", styled()}, Case{"plain, scaled", plainAt({480, 270})},
                          Case{"plain, with bars", plainAt({480, 480})}}) {
        SCOPED_TRACE(c.name);
        RenderContext context =
            TestSupport::blockOn(makeRenderContext(fixture.screenVideo, c.options, zoomFromOneSecond()));
        std::vector<Platform::MediaTime> times;
        for (int frame = 27; frame < 34; ++frame) times.emplace_back(frame, 30);

        VideoExportFrames reference(context);
        std::vector<QImage> expected; // all held, so none is drawn into a picture used before
        for (auto time : times) expected.push_back(reference.frameAt(time));
        for (std::size_t i = 1; i < expected.size(); ++i) ASSERT_NE(expected[i - 1], expected[i]) << i;

        VideoExportFrames frames(context);
        const uchar* first = nullptr;
        int reused = 0;
        for (std::size_t i = 0; i < times.size(); ++i) {
            QImage frame = frames.frameAt(times[i]);
            EXPECT_EQ(frame, expected[i]) << "frame " << i;
            if (i == 0) first = frame.constBits();
            reused += i > 0 && frame.constBits() == first;
            frame.fill(QColor(255, 0, 255)); // what the next frame's picture starts from
        }
        EXPECT_GT(reused, 0) << "no picture was used again";
    }
}

// The decoder hands each picture over already scaled to the size it is drawn at. The frames must look as they did
// when the full-size picture was scaled while drawing: the styled road at the take's size (the padding shrinks the
// picture), at a size of its own and in a zoom, and the plain road scaled to fill the frame and with black bars.
TEST(VideoExportFrames, APictureScaledByTheDecoderDrawsAsTheFullSizePictureDid) {
    struct Case {
        const char* name;
        VideoExportOptions options;
        double seconds;
    };
    VideoExportOptions styledSmaller = styled();
    styledSmaller.resolution = VideoExportResolution::custom;
    styledSmaller.customOutputSize = Size{640, 360};
    const auto& fixture = TestSupport::editorFixture();
    for (const Case& c : {Case{"styled", styled(), 0.5}, Case{"styled, smaller", styledSmaller, 0.5},
                          Case{"styled, zoomed", styled(), 1.5}, Case{"plain, scaled", plainAt({480, 270}), 0.5},
                          Case{"plain, with bars", plainAt({480, 480}), 0.5}}) {
        SCOPED_TRACE(c.name);
        RenderContext context =
            TestSupport::blockOn(makeRenderContext(fixture.screenVideo, c.options, zoomFromOneSecond()));
        auto time = Platform::MediaTime::makeWithSeconds(c.seconds, 600);
        VideoExportFrames frames(context);
        VideoExportFrames::Sources sources = frames.sourcesAt(time);
        ASSERT_EQ(sources.frames.size(), 1u);
        const auto& scaled = sources.frames.front();
        EXPECT_LT(scaled.image.width(), scaled.storedSize.width()) << "the decoder did not scale the picture";
        QImage drawn = frames.compose(sources);

        // The same frame drawn from the picture at its stored size.
        Platform::VideoFrameSource fullSize(context.asset);
        VideoExportFrames::Sources stored{time, fullSize.framesAt(time)};
        ASSERT_EQ(stored.frames.front().image.size(), scaled.storedSize);
        QImage expected = frames.compose(stored);

        double match = TestSupport::psnr(TestSupport::rgbOf(drawn), TestSupport::rgbOf(expected));
        EXPECT_GE(match, 38);
        RecordProperty(std::string("psnr ") + c.name, std::to_string(match));
    }
}

namespace {

// The picture as the encoder's converter makes it of a BGRA frame, as one run of Y, Cb and Cr bytes.
std::vector<std::uint8_t> yuvOf(const QImage& frame) {
    Platform::PixelBuffer pixels = lentPixels(frame);
    std::vector<std::uint8_t> bytes(std::size_t(frame.width()) * std::size_t(frame.height()) * 3 / 2);
    Platform::BgraToYuv420::Planes planes;
    std::size_t luma = std::size_t(frame.width()) * std::size_t(frame.height());
    std::uint8_t* starts[3] = {bytes.data(), bytes.data() + luma, bytes.data() + luma + luma / 4};
    for (int plane = 0; plane < 3; ++plane) {
        planes.data[plane] = starts[plane];
        planes.bytesPerRow[plane] = plane == 0 ? frame.width() : frame.width() / 2;
    }
    Platform::BgraToYuv420::bt709().convertWhole(pixels, planes);
    return bytes;
}

std::vector<std::uint8_t> yuvOf(const Platform::YuvPicture& picture) {
    std::vector<std::uint8_t> bytes;
    for (int plane = 0; plane < 3; ++plane) {
        int width = plane == 0 ? picture.width() : picture.width() / 2;
        int height = plane == 0 ? picture.height() : picture.height() / 2;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = picture.plane(plane) + std::size_t(y) * std::size_t(picture.bytesPerRow(plane));
            bytes.insert(bytes.end(), row, row + width);
        }
    }
    return bytes;
}

} // namespace

// A styled frame of one screen is drawn straight in the encoder's YUV, from the decoder's picture scaled in YUV (down,
// or up for a frame larger than the take), on the backdrop converted once, the pointer with its clicks' rings, the
// facecam and the captions laid over it. It must look as the frame drawn in BGRA and converted for the encoder did: at
// rest, while the zoom sets in, and zoomed.
TEST(VideoExportFrames, AFrameDrawnInYuvLooksAsTheFrameDrawnInBgra) {
    struct Case {
        const char* name;
        VideoExportOptions options;
        TimelineEditSnapshot edits = zoomFromOneSecond();
    };
    VideoExportOptions larger = styled();
    larger.resolution = VideoExportResolution::custom;
    larger.customOutputSize = Size{1920, 1080};
    const auto& fixture = TestSupport::editorFixture();
    VideoExportOptions pointer = styled();
    pointer.cursorTelemetryURL = fixture.cursorTelemetry;
    pointer.cursorOverlay = CursorOverlaySettings::defaultSettings();
    pointer.cursorOverlay.size = 3; // the largest glyph and rings show any fault of the blend the most
    pointer.cursorOverlay.clickEffect = CursorClickEffect::ripple;
    VideoExportOptions camera = styled();
    camera.facecamVideoURL = fixture.facecam;
    camera.facecamOffsetMs = 0;
    camera.facecamFallbackSettings = FacecamSettings{};
    TimelineEditSnapshot captioned = zoomFromOneSecond();
    captioned.captions = TimelineCaptions{
        true, TimelineCaptionStyle::box, {CaptionTest::transcript(CaptionTest::evenWords({3, 4, 5, 6, 3, 4}))}};
    for (const Case& c : {Case{"at the take's size", styled()}, Case{"larger than the take", larger},
                          Case{"with the pointer and a click", pointer}, Case{"with the facecam", camera},
                          Case{"with captions", styled(), captioned}}) {
        SCOPED_TRACE(c.name);
        RenderContext context = TestSupport::blockOn(makeRenderContext(fixture.screenVideo, c.options, c.edits));
        VideoExportFrames yuvFrames(context, Platform::VideoTrackDecoder::Pictures::yuvWherePossible);
        VideoExportFrames bgraFrames(context);
        for (int frame = 12; frame < 48; frame += 3) {
            SCOPED_TRACE(frame);
            Platform::MediaTime time(frame, 30);
            if (c.edits.captions) {
                auto* instruction = dynamic_cast<const VideoBackgroundCompositionInstruction*>(
                    context.videoComposition.instruction(time).get());
                ASSERT_TRUE(instruction && instruction->captions) << "no captions to draw";
            }
            Platform::YuvPicture drawn = yuvFrames.composedPicture(yuvFrames.sourcesAt(time));
            ASSERT_FALSE(drawn.isNull()) << "the frame was not drawn in YUV";
            QImage expected = bgraFrames.frameAt(time);
            ASSERT_EQ(QSize(drawn.width(), drawn.height()), expected.size());
            double match = TestSupport::psnr(yuvOf(drawn), yuvOf(expected));
            EXPECT_GE(match, 40);
            RecordProperty(std::string("psnr ") + c.name + " at frame " + std::to_string(frame), std::to_string(match));
        }
    }
}
