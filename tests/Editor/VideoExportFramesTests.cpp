#include "Editor/Export/VideoExportRendererFrames.h"
#include "Editor/Look/BackgroundPresets.h"
#include "Platform/Async.h"
#include "tests/support/EditorFixtureFolder.h"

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
            Platform::blockOn(makeRenderContext(fixture.screenVideo, c.options, zoomFromOneSecond()));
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
