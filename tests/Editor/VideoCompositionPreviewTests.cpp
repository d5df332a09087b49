#include "CompositorTestSupport.h"
#include "Editor/Coordinator/EditorClips.h"
#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Coordinator/EditorLook.h"
#include "Editor/Coordinator/EditorPreview.h"
#include "Editor/Coordinator/EditorZooms.h"
#include "Editor/Media/EditorPlaybackComposition.h"
#include "Editor/Media/VideoCompositionFrames.h"
#include "Platform/media/pictures/FittedPictureSize.h"
#include "tests/support/BlockOn.h"

#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Editor;
using Platform::MediaTime;

namespace {

// The fixture recording with every part of the look the compositor draws (zooms, background, shadow, rounded
// corners, pointer with clicks, facecam), on a cut and sped-up timeline, as the editor previews it.
class VideoCompositionPreview : public ::testing::Test {
protected:
    void SetUp() override {
        auto files = TestSupport::copyEditorFixture(folder_.path());
        TestSupport::blockOn(coordinator_.load(files.screenVideo));
        coordinator_.zooms().generateAutoZooms("balanced");
        coordinator_.look().applyBackground("studio-blue");
        coordinator_.look().applyInitialCursorDefaults(true, true);
        coordinator_.clips().splitAtOutputTime(2);
        coordinator_.clips().setClipSpeed(1.5, 3);
        preview_ = TestSupport::blockOn(coordinator_.preview().makePlaybackItem(false));
        ASSERT_TRUE(preview_->videoComposition);
    }

    // Frames with a compositor of their own, as each player's producer has.
    std::unique_ptr<VideoCompositionFrames> frames() const {
        VideoComposition own = *preview_->videoComposition;
        own.compositor.reset();
        return std::make_unique<VideoCompositionFrames>(preview_->composition, std::move(own));
    }

    TestSupport::TempDir folder_;
    EditorCoordinator coordinator_;
    std::optional<EditorPlaybackComposition::Result> preview_;
};

QImage scaled(const QImage& image, QSize size) {
    return image.size() == size ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// The preview composes each frame at the size at which the recording's picture lands on it pixel for pixel (or at
// a half, a third, a quarter of that, for a canvas that shows it smaller): close to the render size with no area,
// close to the canvas's fitted size with one, and never much larger. Either way it is the export's full-size
// frame, scaled.
TEST_F(VideoCompositionPreview, AFrameAsThePreviewComposesItIsTheFullFrameScaled) {
    auto full = frames();
    auto shown = frames();
    QSize render = renderPixels(preview_->videoComposition->renderSize);
    struct Case {
        QSize area;
        int frame;
    };
    // One preview walks through the areas, as a canvas resized while it plays.
    // 500 x 282 is about half the recording's size, as a 1000 x 562 canvas shows a 1080p recording.
    for (const Case& c : {Case{{}, 12}, Case{{}, 45}, Case{{480, 300}, 75}, Case{{480, 300}, 100}, Case{{500, 282}, 20},
                          Case{{500, 282}, 60}, Case{{500, 282}, 95}, Case{{320, 320}, 110}, Case{{}, 125}}) {
        SCOPED_TRACE(std::to_string(c.area.width()) + "x" + std::to_string(c.area.height()) + " at frame " +
                     std::to_string(c.frame));
        MediaTime time(c.frame, 30);
        QImage whole = full->frameAt(time);
        QImage preview = shown->previewAt(time, c.area);
        ASSERT_EQ(whole.size(), render);
        ASSERT_FALSE(preview.isNull());
        // It covers what the area shows (a pixel or two of rounding aside), and is never much larger than needed.
        QSize target = c.area.isEmpty() ? render : Platform::fittedPictureSize(render, c.area);
        EXPECT_GE(preview.width(), target.width() - 2);
        EXPECT_GE(preview.height(), target.height() - 2);
        EXPECT_LE(preview.width(), target.width() * 1.15);
        EXPECT_NEAR(double(preview.width()) / preview.height(), double(render.width()) / render.height(), 0.01);
        QSize common = preview.width() < whole.width() ? preview.size() : whole.size();
        double match = CompositorTest::psnr(scaled(preview, common), scaled(whole, common));
        RecordProperty("psnr " + std::to_string(c.frame), std::to_string(match));
        EXPECT_GE(match, 35.0);
    }
}

// Preview frames are drawn into frames the compositor keeps: one drawn after a walk through the frames before it
// is the one drawn afresh (no pointer, facecam or caption of an earlier frame left on it), and a frame somebody
// still holds is never drawn over.
TEST_F(VideoCompositionPreview, AKeptFrameIsDrawnAgainCleanAndAHeldOneIsLeftAlone) {
    auto walked = frames();
    QImage held = walked->previewAt(MediaTime(30, 30));
    const QImage heldCopy = held.copy();
    for (int frame = 31; frame <= 100; ++frame) {
        MediaTime time(frame, 30);
        QImage afterWalk = walked->previewAt(time);
        if (frame % 23 != 0) continue;
        SCOPED_TRACE(frame);
        QImage afresh = frames()->previewAt(time);
        ASSERT_EQ(afterWalk.size(), afresh.size());
        EXPECT_EQ(CompositorTest::maxDifference(afterWalk, afresh), 0);
    }
    EXPECT_EQ(held, heldCopy);
}
