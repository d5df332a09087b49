#include "Editor/Compositor/VideoExportRendererOverlay.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace Editor;
using namespace Editor::VideoExportRenderer;

namespace {

TimelineClip sourcedClip(double start, double end, double speed = 1, std::optional<std::string> source = {}) {
    TimelineClip result;
    result.id = QUuid::createUuid();
    result.start = start;
    result.end = end;
    result.speed = speed;
    result.source = std::move(source);
    return result;
}

TimelineExportEditPlan planOf(const TimelineEditSnapshot& edits, double duration = 10) {
    return TimelineExportEditPlan::build(duration, edits);
}

TimelineAnnotationRegion annotationRegion(double start, double end, std::string text) {
    TimelineAnnotationRegion region;
    region.id = QUuid::createUuid();
    region.span = {start, end};
    region.text = std::move(text);
    region.x = 0.5;
    region.y = 0.25;
    region.fontSize = 24;
    return region;
}

} // namespace

TEST(VideoExportOverlay, AnnotationsFollowTheEditAndKeepTheirWidthRule) {
    Size output{1280, 720};
    struct Case {
        const char* name;
        std::vector<TimelineClip> clips;
        TimelineAnnotationRegion region;
        std::vector<std::pair<double, double>> spans;
        double width;
    };
    std::string hundred(100, 'a');
    const Case cases[] = {
        {"a short text inside the first clip", {sourcedClip(0, 10)}, annotationRegion(1, 3, "Hi"), {{1, 3}}, 180},
        {"a long text is held within 72 % of the width",
         {sourcedClip(0, 10)},
         annotationRegion(1, 3, hundred),
         {{1, 3}},
         921.6},
        {"a clip at double speed halves the span",
         {sourcedClip(0, 10, 2)},
         annotationRegion(2, 4, "Hi"),
         {{1, 2}},
         180},
        {"a cut inside the span gives a layer either side",
         {sourcedClip(0, 2), sourcedClip(3, 10)},
         annotationRegion(1, 4, "Hi"),
         {{1, 2}, {2, 3}},
         180},
        {"a span cut out entirely gives none",
         {sourcedClip(0, 2), sourcedClip(3, 10)},
         annotationRegion(2.2, 2.8, "Hi"),
         {},
         180},
        {"only the recording's own clips count",
         {sourcedClip(0, 10, 1, "added")},
         annotationRegion(1, 3, "Hi"),
         {},
         180},
        {"an empty span gives none", {sourcedClip(0, 10)}, annotationRegion(3, 3, "Hi"), {}, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineEditSnapshot edits;
        edits.setClips(c.clips, 10);
        edits.annotationRegions = {c.region};
        auto layers = annotationLayers(edits, planOf(edits), output);
        ASSERT_EQ(layers.size(), c.spans.size());
        for (std::size_t i = 0; i < layers.size(); ++i) {
            EXPECT_NEAR(layers[i].start, c.spans[i].first, 1e-9);
            EXPECT_NEAR(layers[i].end, c.spans[i].second, 1e-9);
            EXPECT_NEAR(layers[i].frame.width, c.width, 1e-9);
            EXPECT_EQ(layers[i].frame.height, 48);
            // Centred on (x, y) with y measured from the top: bottom-up, the centre is at 0.75 of the height.
            EXPECT_NEAR(layers[i].frame.midX(), 640, 1e-9);
            EXPECT_NEAR(layers[i].frame.midY(), 540, 1e-9);
        }
    }
}

TEST(VideoExportOverlay, TextShowsOnlyWithinItsSpan) {
    VideoExportOverlay overlay;
    overlay.outputSize = {320, 180};
    overlay.duration = 4;
    overlay.annotations = {{"Hi", 20, Rect{60, 70, 200, 44}, 1, 3}};
    auto drawnAt = [&](double time) {
        QImage frame(320, 180, QImage::Format_RGB32);
        frame.fill(QColor(200, 200, 200));
        QImage before = frame.copy();
        overlay.draw(frame, time);
        return frame != before;
    };
    EXPECT_FALSE(drawnAt(0.5));
    EXPECT_TRUE(drawnAt(2));
    EXPECT_FALSE(drawnAt(3.5));
}

TEST(VideoExportOverlay, CanvasZoomMagnifiesAboutTheFocusOnlyWhileAZoomPlays) {
    Size output{400, 200};
    TimelineEditSnapshot edits;
    EXPECT_FALSE(finalCanvasZoomAnimation(output, edits, planOf(edits), nullptr));
    TimelineZoomRegion zoom;
    zoom.id = QUuid::createUuid();
    zoom.span = {2, 6};
    zoom.depth = 2;
    zoom.focusX = 0.25;
    zoom.focusY = 0.25;
    edits.zoomRegions = {zoom};
    TimelineEditSnapshot empty = edits;
    empty.setClips({}, 10);
    EXPECT_FALSE(finalCanvasZoomAnimation(output, empty, planOf(empty), nullptr)); // a plan that plays nothing

    VideoExportOverlay overlay;
    overlay.outputSize = output;
    overlay.duration = 10;
    overlay.canvasZoom = finalCanvasZoomAnimation(output, edits, planOf(edits), nullptr);
    ASSERT_TRUE(overlay.canvasZoom);
    EXPECT_EQ(overlay.canvasZoom->values.size(), 301u);
    EXPECT_EQ(overlay.zoomAt(1), ExportCanvasZoom{});
    ExportCanvasZoom middle = overlay.zoomAt(4);
    EXPECT_NEAR(middle.scale, 2, 1e-9);
    // The focus (100, 150) bottom-up stays where it is: 100 × 2 + t = 100, 150 × 2 + t = 150.
    EXPECT_NEAR(middle.translation.x, -100, 1e-6);
    EXPECT_NEAR(middle.translation.y, -150, 1e-6);
}
