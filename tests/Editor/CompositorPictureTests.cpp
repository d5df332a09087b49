#include "CompositorTestSupport.h"
#include "Editor/Compositor/CaptionDrawing.h"
#include "Editor/Compositor/FrameBackground.h"
#include "Editor/Compositor/GaussianBlur.h"
#include "Editor/Compositor/VideoFrameComposer.h"

#include <gtest/gtest.h>

#include <QColorSpace>

#include <atomic>
#include <thread>

using namespace Editor;
using namespace CompositorTest;

namespace {

// The number of pixels that differ between two pictures of one size.
int differingPixels(const QImage& a, const QImage& b, QRect* where = nullptr) {
    int count = 0;
    QRect bounds;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                bounds |= QRect(x, y, 1, 1);
            }
    if (where) *where = bounds;
    return count;
}

class OtherInstruction : public VideoCompositionInstruction {
public:
    VideoCompositionTimeRange timeRange() const override { return {}; }
    bool enablePostProcessing() const override { return false; }
    bool containsTweening() const override { return true; }
    std::optional<std::vector<int32_t>> requiredSourceTrackIDs() const override { return std::nullopt; }
    int32_t passthroughTrackID() const override { return invalidTrackID; }
};

} // namespace

TEST(VideoBackgroundCompositor, WallpaperIsOpaqueMidGrayOutsideTheStage) {
    VideoBackgroundCompositor compositor;
    QImage screen = syntheticScreen({160, 90});
    auto f = fields(defaultLook(), {160, 90}, {160, 90});
    f.styling.shadowIntensity = 0;
    QImage frame = render(compositor, f, screen, 0);
    for (QPoint corner : {QPoint(0, 0), QPoint(159, 0), QPoint(0, 89), QPoint(159, 89)}) {
        QRgb pixel = frame.pixel(corner);
        EXPECT_EQ(qAlpha(pixel), 255);
        for (int component : {qRed(pixel), qGreen(pixel), qBlue(pixel)}) EXPECT_NEAR(component, 128, 1);
    }
}

TEST(VideoBackgroundCompositor, PlainLookReproducesTheSourceOverTransparency) {
    VideoBackgroundCompositor compositor;
    QImage screen = syntheticScreen({320, 180});
    QImage same = render(compositor, fields(VideoBackgroundStyling::none(), {320, 180}, {320, 180}), screen, 0);
    EXPECT_EQ(maxDifference(same, screen), 0);

    QImage scaled = render(compositor, fields(VideoBackgroundStyling::none(), {160, 90}, {320, 180}), screen, 0);
    QImage reference = screen.scaled(160, 90, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_GE(psnr(scaled, reference), 40);

    // A source with see-through pixels stays see-through: the plain background is transparent, not black.
    QImage clear(64, 36, QImage::Format_ARGB32);
    clear.fill(qRgba(200, 100, 50, 0));
    clear.setPixel(10, 10, qRgba(200, 100, 50, 255));
    QImage over = render(compositor, fields(VideoBackgroundStyling::none(), {64, 36}, {64, 36}), clear, 0);
    EXPECT_EQ(over.pixel(0, 0), 0u);
    EXPECT_EQ(over.pixel(10, 10), qRgba(200, 100, 50, 255));
}

TEST(VideoBackgroundCompositor, HiddenPointerDrawsNoPointerPixels) {
    VideoBackgroundCompositor compositor;
    QImage screen = syntheticScreen({320, 180});
    auto f = fields(defaultLook(), {320, 180}, {320, 180});
    QImage without = render(compositor, f, screen, 0.5);
    f.cursorTrack = restingPointer({320, 180}, {160, 90});
    f.cursorSettings = visiblePointer();
    f.cursorSettings.isVisible = false;
    QImage hidden = render(compositor, f, screen, 0.5);
    EXPECT_EQ(differingPixels(without, hidden), 0);

    f.cursorSettings.isVisible = true;
    QImage shown = render(compositor, f, screen, 0.5);
    QRect changed;
    EXPECT_GT(differingPixels(without, shown, &changed), 20);
    EXPECT_TRUE(QRect(140, 70, 50, 60).contains(changed)) << changed.x() << "," << changed.y();
}

TEST(VideoBackgroundCompositor, ClickEffectRingsSpreadAfterAClickOnly) {
    VideoBackgroundCompositor compositor;
    QImage screen = syntheticScreen({320, 180});
    auto f = fields(VideoBackgroundStyling::none(), {320, 180}, {320, 180});
    f.cursorTrack = restingPointer({320, 180}, {160, 90});
    f.cursorSettings = visiblePointer();
    f.cursorSettings.clickEffect = CursorClickEffect::none;
    QImage plain = render(compositor, f, screen, 1.1);
    f.cursorSettings.clickEffect = CursorClickEffect::subtleRing;
    EXPECT_EQ(differingPixels(plain, render(compositor, f, screen, 0.9)), 0);
    EXPECT_GT(differingPixels(plain, render(compositor, f, screen, 1.1)), 10);
    EXPECT_EQ(differingPixels(plain, render(compositor, f, screen, 1.5)), 0);
}

TEST(VideoBackgroundCompositor, ZoomTwiceAboutTheCentreShowsTheMiddleQuarter) {
    VideoBackgroundCompositor compositor;
    QImage screen = syntheticScreen({320, 180});
    auto f = fields(VideoBackgroundStyling::none(), {320, 180}, {320, 180});
    TimelineZoomRegion zoom;
    zoom.span = {0, 8};
    zoom.depth = 2;
    withZoom(f, zoom);
    QImage zoomed = render(compositor, f, screen, 4);
    QImage expected = screen.copy(80, 45, 160, 90).scaled(320, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_GE(psnr(zoomed, expected), 30);
    // Outside the zoom's span the frame is the source itself.
    EXPECT_EQ(maxDifference(render(compositor, f, screen, 9), screen), 0);
}

TEST(VideoBackgroundCompositor, FacecamBubbleIsRoundAndGoesUnderTheZoom) {
    VideoBackgroundCompositor compositor;
    QImage screen = syntheticScreen({400, 200});
    QImage camera = syntheticCamera();
    auto f = fields(VideoBackgroundStyling::none(), {400, 200}, {400, 200});
    FacecamSettings settings;
    settings.borderWidth = 0;
    withFacecam(f, settings);
    QImage frame = render(compositor, f, screen, 1, &camera);
    // Bubble: side 44, margin 8, so the square (348, 148, 44, 44); its corner stays screen, its centre is camera.
    EXPECT_EQ(frame.pixel(349, 149), screen.pixel(349, 149));
    EXPECT_NE(frame.pixel(370, 170), screen.pixel(370, 170));
    EXPECT_EQ(frame.pixel(100, 50), screen.pixel(100, 50));

    // Without a camera frame the screen is drawn alone.
    EXPECT_EQ(maxDifference(render(compositor, f, screen, 1), screen), 0);

    // A bubble is magnified with the screen: zoomed twice about the centre, the corner bubble leaves the frame.
    TimelineZoomRegion zoom;
    zoom.span = {0, 8};
    zoom.depth = 2;
    withZoom(f, zoom);
    QImage zoomedWithBubble = render(compositor, f, screen, 4, &camera);
    EXPECT_EQ(maxDifference(zoomedWithBubble, render(compositor, f, screen, 4)), 0);
}

TEST(VideoBackgroundCompositor, FailsWithItsThreeErrors) {
    VideoBackgroundCompositor compositor;
    QImage screen = syntheticScreen({64, 36});
    auto expectError = [&](const VideoCompositionRequest& r, const std::string& text) {
        try {
            compositor.startRequest(r);
            ADD_FAILURE() << "no error, expected " << text;
        } catch (const VideoCompositorError& error) {
            EXPECT_EQ(std::string(error.what()), text);
        }
    };
    auto good = request(instruction(fields(VideoBackgroundStyling::none(), {64, 36}, {64, 36})), screen, 0);
    auto r = good;
    r.instruction = std::make_shared<OtherInstruction>();
    expectError(r, "Custom video instruction is missing.");
    r = good;
    r.sourceFrames.clear();
    r.sourceFrames[7] = screen;
    expectError(r, "Source video frame is unavailable.");
    r = good;
    r.newOutputBuffer = [](QSize) { return QImage(); };
    expectError(r, "Could not allocate render buffer.");
    r.newOutputBuffer = nullptr;
    expectError(r, "Could not allocate render buffer.");
    EXPECT_STREQ(VideoCompositorError(VideoCompositorError::Kind::renderFailed).what(), "Failed to render frame.");
    EXPECT_NO_THROW(compositor.startRequest(good));
}

TEST(VideoBackgroundCompositor, DrawsWithTheFirstCandidateThatHasAFrame) {
    VideoBackgroundCompositor compositor;
    QImage red(64, 36, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(64, 36, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    auto primary = instruction(fields(VideoBackgroundStyling::none(), {64, 36}, {64, 36}));
    auto f = fields(VideoBackgroundStyling::none(), {64, 36}, {64, 36});
    f.sourceTrackID = 3;
    primary->sourceInstructions["other"] = instruction(f);
    VideoCompositionRequest r = request(primary, red, 0);
    r.sourceFrames.clear();
    r.sourceFrames[3] = blue;
    EXPECT_EQ(compositor.startRequest(r).pixel(5, 5), QColor(Qt::blue).rgb());
    r.sourceFrames[1] = red;
    EXPECT_EQ(compositor.startRequest(r).pixel(5, 5), QColor(Qt::red).rgb());
}

// A caption drawer that asks its compositor for another frame while it draws: the nested request runs on the
// rendering queue itself and must compose inline instead of waiting for the frame that waits for it.
class NestedCaptions : public CaptionDrawing {
public:
    NestedCaptions(VideoBackgroundCompositor& compositor, VideoCompositionRequest nested)
        : compositor_(compositor), nested_(std::move(nested)) {}
    void draw(QPainter& painter, double, QSize renderSize) const override {
        compositor_.cancelAllPendingVideoCompositionRequests();
        QImage inner = compositor_.startRequest(nested_);
        painter.drawImage(QRect(QPoint(0, 0), renderSize / 4), inner);
        ++calls;
    }
    mutable std::atomic<int> calls{0};

private:
    VideoBackgroundCompositor& compositor_;
    VideoCompositionRequest nested_;
};

TEST(VideoBackgroundCompositor, NestedRequestsOnTheQueueComposeInlineAndOthersWaitTheirTurn) {
    VideoBackgroundCompositor compositor;
    QImage screen = syntheticScreen({64, 36});
    auto plain = request(instruction(fields(VideoBackgroundStyling::none(), {64, 36}, {64, 36})), screen, 0);
    auto outer = instruction(fields(VideoBackgroundStyling::none(), {64, 36}, {64, 36}));
    auto captions = std::make_shared<NestedCaptions>(compositor, plain);
    outer->captions = captions;
    auto withCaptions = request(outer, screen, 0);

    std::vector<std::thread> threads;
    std::atomic<int> done{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 5; ++k) {
                compositor.startRequest(k % 2 ? plain : withCaptions);
                ++done;
            }
        });
    for (auto& thread : threads) thread.join();
    compositor.cancelAllPendingVideoCompositionRequests();
    EXPECT_EQ(done, 20);
    EXPECT_EQ(captions->calls, 12);
}

TEST(GaussianBlur, KeepsUniformPicturesAndSpreadsAnEdge) {
    QImage flat(40, 30, QImage::Format_ARGB32_Premultiplied);
    flat.fill(qRgba(10, 120, 200, 255));
    QImage blurred = flat;
    GaussianBlur::blur(blurred, 6);
    EXPECT_EQ(maxDifference(flat, blurred), 0);

    QImage edge(101, 1, QImage::Format_Alpha8);
    edge.fill(0);
    for (int x = 51; x < 101; ++x) edge.scanLine(0)[x] = 255;
    GaussianBlur::blur(edge, 10);
    const uchar* line = edge.constScanLine(0);
    EXPECT_NEAR(line[50], 128, 8);
    EXPECT_NEAR(line[40], 255 * 0.16, 10); // one deviation before the edge: ~16 % of a Gaussian's step
    EXPECT_LT(line[15], 3);                // beyond three deviations: nothing
    EXPECT_GT(line[85], 252);
}

TEST(VideoBackgroundCompositor, ShadowDropsBelowTheVideoAndPlateFollowsItsOpacity) {
    VideoBackgroundCompositor compositor;
    QImage screen = syntheticScreen({320, 180});
    auto f = fields(defaultLook(BackgroundStyle::solid({1, 1, 1, 1})), {320, 180}, {320, 180});
    f.styling.paddingRatio = 0.2;
    f.styling.shadowIntensity = 1;
    QImage frame = render(compositor, f, screen, 0);
    VideoFrameLayout layout = VideoFrameLayout::make(f);
    int middle = int(layout.videoRect.midX());
    int below = qRed(frame.pixel(middle, int(layout.videoRect.maxY()) + 10));
    int above = qRed(frame.pixel(middle, int(layout.videoRect.minY()) - 10));
    EXPECT_LT(below, above - 20);
    EXPECT_GE(qRed(frame.pixel(2, 2)), 250); // far from the video the shadow has faded
    // The shadow is the video's soft shape only: it does not streak out to the frame's edges beside the video
    // (a streak would keep about half its strength there).
    EXPECT_GE(qRed(frame.pixel(2, int(layout.videoRect.midY()))), 240);

    // A plate whose colour alpha times opacity exceeds 1 is drawn opaque; at opacity 0 it is not drawn at all.
    f.styling.shadowIntensity = 0;
    f.styling.inset = {0.3, {1, 0, 0, 0.8}, 2, {0.5, 0.5}};
    layout = VideoFrameLayout::make(f);
    QPoint onPlate(int(layout.plate.x + 4), int(layout.plate.midY()));
    EXPECT_EQ(render(compositor, f, screen, 0).pixel(onPlate), qRgb(255, 0, 0));
    f.styling.inset.opacity = 0;
    EXPECT_EQ(render(compositor, f, screen, 0).pixel(onPlate), qRgb(255, 255, 255));
}

TEST(VideoBackgroundCompositor, FullScreenFacecamCoversTheFrameOverTheZoom) {
    VideoBackgroundCompositor compositor;
    QImage screen = syntheticScreen({320, 180});
    QImage camera(320, 180, QImage::Format_RGB32);
    camera.fill(qRgb(0, 200, 0));
    auto f = fields(VideoBackgroundStyling::none(), {320, 180}, {320, 180});
    TimelineClip clip;
    clip.end = recordingSeconds;
    clip.setCameraLayout(TimelineCameraLayout::fullScreen);
    f.edits.clipList = std::vector<TimelineClip>{clip};
    TimelineZoomRegion zoom;
    zoom.span = {0, 8};
    zoom.depth = 2;
    withZoom(f, zoom);
    withFacecam(f);
    QImage frame = render(compositor, f, screen, 4, &camera);
    for (QPoint corner : {QPoint(0, 0), QPoint(319, 179), QPoint(160, 90)})
        EXPECT_EQ(frame.pixel(corner), qRgb(0, 200, 0)) << corner.x() << "," << corner.y();
}

TEST(VideoBackgroundCompositor, TurnsTheSourceUprightAndTagsFramesAsSrgb) {
    VideoBackgroundCompositor compositor;
    QImage upright = syntheticScreen({64, 36});
    QTransform turn;
    turn.rotate(-90);
    QImage raw = upright.transformed(turn); // as a camera held sideways records it
    auto f = fields(VideoBackgroundStyling::none(), {64, 36}, {64, 36});
    f.preferredTransform = QTransform().rotate(90);
    QImage frame = render(compositor, f, raw, 0);
    EXPECT_EQ(maxDifference(frame, upright), 0);
    EXPECT_EQ(frame.colorSpace(), QColorSpace(QColorSpace::SRgb));
}

TEST(VideoBackgroundCompositor, OutlandishStoredNumbersStillGiveAFrame) {
    VideoBackgroundCompositor compositor;
    QImage screen = syntheticScreen({160, 90});
    auto f = fields(defaultLook(BackgroundStyle::gradient(BackgroundPresets::gradients()[4])), {160, 90}, {160, 90});
    f.styling.shadowIntensity = 1e9;
    f.styling.backgroundBlurRatio = 1e12;
    f.styling.borderRadiusRatio = std::numeric_limits<double>::infinity();
    f.styling.paddingRatio = std::numeric_limits<double>::quiet_NaN();
    f.cropRect = {10, 10, 0.2, 0.2}; // a crop of a fraction of a pixel magnifies it thousands of times
    f.cursorTrack = restingPointer({160, 90}, {10, 10});
    f.cursorSettings = visiblePointer();
    f.cursorSettings.size = 8;
    QImage frame = render(compositor, f, screen, 1.1);
    EXPECT_EQ(frame.size(), QSize(160, 90));
    EXPECT_EQ(qAlpha(frame.pixel(0, 0)), 255);
}

TEST(VideoFrameComposer, RefusesAnOutputOfAnotherSizeOrFormat) {
    VideoFrameComposer composer;
    QImage screen = syntheticScreen({64, 36});
    auto plain = instruction(fields(VideoBackgroundStyling::none(), {64, 36}, {64, 36}));
    for (QImage output : {QImage(32, 36, QImage::Format_ARGB32_Premultiplied), QImage(64, 36, QImage::Format_RGB888)})
        EXPECT_THROW(composer.compose(output, screen, nullptr, *plain, 0), VideoCompositorError);
}

// Fills one fixed rectangle, so a test can tell whether captions were drawn before or after the zoom.
class BoxCaptions : public CaptionDrawing {
public:
    void draw(QPainter& painter, double, QSize) const override { painter.fillRect(QRect(10, 10, 20, 8), Qt::yellow); }
};

TEST(VideoBackgroundCompositor, CaptionsAreDrawnOverTheZoomUnmagnified) {
    VideoBackgroundCompositor compositor;
    QImage screen = syntheticScreen({320, 180});
    auto f = fields(VideoBackgroundStyling::none(), {320, 180}, {320, 180});
    TimelineZoomRegion zoom;
    zoom.span = {0, 8};
    zoom.depth = 2;
    withZoom(f, zoom);
    auto withCaptions = instruction(f);
    withCaptions->captions = std::make_shared<BoxCaptions>();
    QImage frame = compositor.startRequest(request(withCaptions, screen, 4));
    QImage zoomed = render(compositor, f, screen, 4);
    QRect changed;
    EXPECT_EQ(differingPixels(zoomed, frame, &changed), 20 * 8);
    EXPECT_EQ(changed, QRect(10, 10, 20, 8));
}

TEST(VideoBackgroundCompositor, ASourceOfAnotherSizeThanItsNormalizedSizeIsScaledToIt) {
    VideoBackgroundCompositor compositor;
    QImage small = syntheticScreen({160, 90});
    auto f = fields(VideoBackgroundStyling::none(), {160, 90}, {320, 180});
    f.cropRect = {160, 0, 160, 180}; // the right half, in the normalized size's pixels
    QImage frame = render(compositor, f, small, 0);
    // The 8:9 crop fits the 16:9 frame at half scale, which is the small source's own scale: 80 × 90 pixels centred.
    EXPECT_GE(psnr(frame.copy(40, 0, 80, 90), small.copy(80, 0, 80, 90)), 40);
    EXPECT_EQ(qAlpha(frame.pixel(10, 45)), 0);
}

TEST(VideoBackgroundCompositor, FacecamBorderRingFollowsTheBubbleEdgeAllRound) {
    VideoBackgroundCompositor compositor;
    QImage screen(400, 400, QImage::Format_RGB32);
    screen.fill(qRgb(0, 0, 255));
    QImage camera(100, 100, QImage::Format_RGB32);
    camera.fill(qRgb(0, 255, 0));
    auto f = fields(VideoBackgroundStyling::none(), {400, 400}, {400, 400});
    FacecamSettings settings;
    settings.shape = "square";
    settings.cornerRadius = 0;
    settings.size = 25;
    settings.margin = 0;
    settings.anchor = "center";
    settings.borderWidth = 6;
    settings.borderColor = "#FF0000";
    withFacecam(f, settings);
    QImage frame = render(compositor, f, screen, 1, &camera);
    // The bubble is (150, 150, 100, 100): a 6-pixel red ring just inside each of its four edges, green within.
    const QRgb red = qRgb(255, 0, 0);
    for (QPoint inside : {QPoint(200, 152), QPoint(200, 247), QPoint(152, 200), QPoint(247, 200)})
        EXPECT_EQ(frame.pixel(inside), red) << inside.x() << "," << inside.y();
    EXPECT_EQ(frame.pixel(200, 200), qRgb(0, 255, 0));
    for (QPoint outside : {QPoint(200, 148), QPoint(200, 251), QPoint(148, 200), QPoint(251, 200)})
        EXPECT_EQ(frame.pixel(outside), qRgb(0, 0, 255)) << outside.x() << "," << outside.y();
}
