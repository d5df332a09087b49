#include "Editor/Export/VideoExportRendererContext.h"
#include "Editor/Media/VideoExportRendererError.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace Editor;
using namespace Editor::VideoExportRenderer;

namespace {

enum class Road { plain, compositor };

struct Overlay {
    bool present = false;
    bool zoom = false;
    std::size_t annotations = 0;
};

struct Case {
    const char* name;
    std::function<void(VideoExportOptions&, TimelineEditSnapshot&, const TestSupport::EditorFixtureFiles&)> change;
    bool identity;
    Road road;
    Overlay overlay;
};

VideoExportOptions movieOptions() {
    VideoExportOptions options;
    options.format = VideoExportFormat::mp4;
    options.resolution = VideoExportResolution::source;
    return options;
}

TimelineZoomRegion zoom(double start, double end) {
    TimelineZoomRegion region;
    region.id = QUuid::createUuid();
    region.span = {start, end};
    return region;
}

TimelineAnnotationRegion annotationOver(double start, double end) {
    TimelineAnnotationRegion region;
    region.id = QUuid::createUuid();
    region.span = {start, end};
    region.text = "Look here";
    region.x = 0.5;
    region.y = 0.2;
    region.fontSize = 28;
    return region;
}

} // namespace

// The fixture take: 960 × 540 at 30 frames per second, 6 s, with sound, a pointer track and a facecam movie.
TEST(VideoExportRenderContext, RoadIdentityAndOverlayFollowTheLookAndTheEdits) {
    TestSupport::TempDir folder;
    auto files = TestSupport::copyEditorFixture(folder.path());
    std::ofstream(folder / "broken.cursor.json") << "{ not json";
    using Options = VideoExportOptions;
    using Edits = TimelineEditSnapshot;
    using Files = TestSupport::EditorFixtureFiles;
    const Case cases[] = {
        {"the default options write a MOV",
         [](Options& o, Edits&, const Files&) { o = Options{}; },
         false,
         Road::plain,
         {}},
        {"an untouched MP4 at the source's size and rate",
         [](Options&, Edits&, const Files&) {},
         true,
         Road::plain,
         {}},
        {"a 720-row output",
         [](Options& o, Edits&, const Files&) { o.resolution = VideoExportResolution::p720; },
         false,
         Road::plain,
         {}},
        {"60 frames a second from a 30 fps take",
         [](Options& o, Edits&, const Files&) { o.frameRate = VideoExportFrameRate::fps60; },
         false,
         Road::plain,
         {}},
        {"a whole-frame crop at the source size",
         [](Options& o, Edits&, const Files&) {
             o.cropSelection = VideoCropSelection{{0, 0, 1, 1}, VideoCropSizing::preset(VideoExportResolution::source)};
         },
         true,
         Road::plain,
         {}},
        {"a crop of the left half",
         [](Options& o, Edits&, const Files&) {
             o.cropSelection =
                 VideoCropSelection{{0, 0, 0.5, 1}, VideoCropSizing::preset(VideoExportResolution::source)};
         },
         false,
         Road::plain,
         {}},
        {"a background colour",
         [](Options& o, Edits&, const Files&) {
             o.styling.background = BackgroundStyle::solid(SerializableColor{0.1, 0.2, 0.3, 1});
         },
         false,
         Road::compositor,
         {}},
        {"a corner radius",
         [](Options& o, Edits&, const Files&) { o.styling.borderRadiusRatio = 0.05; },
         false,
         Road::compositor,
         {}},
        {"a facecam movie",
         [](Options& o, Edits&, const Files& f) { o.facecamVideoURL = f.facecam; },
         false,
         Road::compositor,
         {}},
        {"a zoom on the plain look",
         [](Options&, Edits& e, const Files&) { e.zoomRegions = {zoom(1, 2)}; },
         false,
         Road::plain,
         {true, true, 0}},
        {"the pointer shown, which the compositor draws as the preview does",
         [](Options& o, Edits&, const Files& f) {
             o.cursorOverlay = CursorOverlaySettings{};
             o.cursorTelemetryURL = f.cursorTelemetry;
         },
         false,
         Road::compositor,
         {}},
        {"a pointer track that does not read",
         [](Options& o, Edits&, const Files& f) {
             o.cursorOverlay = CursorOverlaySettings{};
             o.cursorTelemetryURL = f.folder / "broken.cursor.json";
         },
         false,
         Road::plain,
         {}},
        {"a styled look with a zoom, a text and the pointer: only the text lies over the frames",
         [](Options& o, Edits& e, const Files& f) {
             o.styling.paddingRatio = 0.05;
             o.cursorOverlay = CursorOverlaySettings{};
             o.cursorTelemetryURL = f.cursorTelemetry;
             e.zoomRegions = {zoom(1, 2)};
             e.annotationRegions = {annotationOver(3, 4)};
         },
         false,
         Road::compositor,
         {true, false, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options options = movieOptions();
        Edits edits;
        c.change(options, edits, files);
        RenderContext context = TestSupport::blockOn(makeRenderContext(files.screenVideo, options, edits));
        EXPECT_EQ(context.isIdentity, c.identity);
        EXPECT_EQ(context.plainLayer.has_value(), c.road == Road::plain);
        EXPECT_EQ(context.videoComposition.compositor != nullptr, c.road == Road::compositor);
        ASSERT_EQ(context.overlay != nullptr, c.overlay.present);
        if (!context.overlay) continue;
        EXPECT_EQ(context.overlay->canvasZoom.has_value(), c.overlay.zoom);
        EXPECT_EQ(context.overlay->annotations.size(), c.overlay.annotations);
    }
}

TEST(VideoExportRenderContext, RefusesARecordingWithoutVideoAndATimelineThatKeepsNothing) {
    TestSupport::TempDir folder;
    std::filesystem::path sound = folder / "voice.m4a";
    auto files = TestSupport::copyEditorFixture(folder.path());
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -i '" + files.screenVideo.string() + "' -vn -c:a copy '" +
                           sound.string() + "'")
                              .c_str()),
              0);
    auto kindOf = [](const std::filesystem::path& source, const TimelineEditSnapshot& edits) {
        try {
            TestSupport::blockOn(makeRenderContext(source, movieOptions(), edits));
        } catch (const VideoExportRendererError& error) {
            return error.kind();
        }
        return VideoExportRendererError::Kind::exportFailed;
    };
    EXPECT_EQ(kindOf(sound, {}), VideoExportRendererError::Kind::missingVideoTrack);
    TimelineEditSnapshot nothing;
    nothing.trimRegions = {TimelineTrimRegion{QUuid::createUuid(), {0, 6}}};
    EXPECT_EQ(kindOf(files.screenVideo, nothing), VideoExportRendererError::Kind::emptyTimeline);
}
