#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Media/EditorPlaybackComposition.h"
#include "Platform/media/composition/AudioRenderer.h"
#include "Platform/media/decoding/MediaFrameGrabber.h"
#include "tests/support/BlockOn.h"

#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/WatchedPlayer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Editor;
using TestSupport::pumpUntil;
using TestSupport::WatchedPlayer;

namespace {

// Peak signal-to-noise ratio over the red, green and blue of two pictures of one size, in dB.
double psnr(const QImage& a, const QImage& b) {
    QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double squares = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            for (int d : {qRed(p[column]) - qRed(q[column]), qGreen(p[column]) - qGreen(q[column]),
                          qBlue(p[column]) - qBlue(q[column])})
                squares += double(d) * d;
        }
    }
    double mean = squares / (3.0 * x.width() * x.height());
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

} // namespace

TEST(EditorCoordinatorPreview, ThePreviewPlaysTheExportsPictures) {
    TestSupport::TempDir folder;
    auto files = TestSupport::copyEditorFixture(folder.path());
    EditorCoordinator coordinator;
    EXPECT_THROW(TestSupport::blockOn(coordinator.preview().makePlaybackItem(true)), EditorCoordinator::EditorError);
    TestSupport::blockOn(coordinator.load(files.screenVideo));
    // Every part of the look the compositor draws, on a cut and sped-up timeline.
    coordinator.zooms().generateAutoZooms("balanced");
    coordinator.look().applyBackground("studio-blue");
    coordinator.look().applyInitialCursorDefaults(true, true);
    coordinator.look().applyCrop({0.05, 0.05, 0.9, 0.9});
    coordinator.clips().splitAtOutputTime(2);
    coordinator.clips().setClipSpeed(1.5, 3);

    auto preview = TestSupport::blockOn(coordinator.preview().makePlaybackItem(false));
    EXPECT_FALSE(preview.item.hasAudio());
    EXPECT_NEAR(preview.outputDuration, coordinator.timeline().outputDuration(), 1e-3);
    auto exported = folder / "export.mp4";
    TestSupport::blockOn(coordinator.exporter().exportMP4(exported, EditorExportQuality::source, false, [](double) {}));

    auto frames = preview.item.makeFrameProducer();
    // Frame starts, so that both sides show the same frame: inside the cut, the zooms and the sped-up clip.
    for (int frame : {12, 45, 75, 100, 125}) {
        SCOPED_TRACE(frame);
        double time = frame / 30.0;
        QImage shown = frames->frameAt(Platform::MediaTime(frame, 30), {});
        auto written = Platform::uprightVideoFrame(exported, {time, 0.001, 0.001});
        ASSERT_FALSE(shown.isNull());
        ASSERT_TRUE(written);
        ASSERT_EQ(shown.size(), written->size());
        EXPECT_GE(psnr(shown, *written), 35.0);
    }

    auto withSound = TestSupport::blockOn(coordinator.preview().makePlaybackItem(true));
    EXPECT_TRUE(withSound.item.hasAudio());
}

// A muted clips row previews through the timeline's own build, as captions or an added clip do. With the whole
// recording cut away the preview still plays, without a picture or a sound; the edit that brings the clip back shows
// it again.
TEST(EditorCoordinatorPreviewEnv, AnEmptyTimelinePlaysSilentlyAndAClipBroughtBackShows) {
    using Platform::MediaTime;
    TestSupport::TempDir folder;
    auto files = TestSupport::copyEditorFixture(folder.path());
    TimelineEditSnapshot edits;
    edits.setMuted(TimelineMuteRow::clips, true);
    edits.trimRegions = {TimelineTrimRegion{QUuid::createUuid(), {0, 6}}};
    VideoExportOptions options;
    options.styling.paddingRatio = 0.05;

    auto empty = TestSupport::blockOn(EditorPlaybackComposition::make(files.screenVideo, 6, edits, options, true));
    EXPECT_EQ(empty.outputDuration, 0);
    ASSERT_TRUE(empty.videoComposition);
    ASSERT_EQ(empty.videoComposition->instructions.size(), 1u);
    EXPECT_EQ(empty.videoComposition->instructions[0]->timeRange().duration, MediaTime(1, 600));
    Platform::AudioRenderer sound(empty.item.composition, empty.item.audioMix);
    for (float sample : sound.render(0, 4800)) ASSERT_EQ(sample, 0.0f);
    {
        TestSupport::WatchedPlayer watched(std::make_shared<Platform::PlayerItem>(empty.item));
        watched.player.play();
        EXPECT_TRUE(pumpUntil([&] { return watched.ends == 1; }, WatchedPlayer::deadlineMs));
        for (const auto& shown : watched.shown) EXPECT_TRUE(shown.image.isNull());
    }

    edits.trimRegions = {};
    auto back = TestSupport::blockOn(EditorPlaybackComposition::make(files.screenVideo, 6, edits, options, true));
    EXPECT_NEAR(back.outputDuration, 6, 0.05);
    TestSupport::WatchedPlayer watched(std::make_shared<Platform::PlayerItem>(back.item));
    watched.player.play();
    EXPECT_TRUE(pumpUntil(
        [&] {
            return std::any_of(watched.shown.begin(), watched.shown.end(),
                               [](const auto& shown) { return !shown.image.isNull(); });
        },
        WatchedPlayer::deadlineMs));
    watched.player.pause();
}
