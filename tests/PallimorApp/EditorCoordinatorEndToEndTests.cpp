// The editor coordinator driven headless over the fixture project, from load to the exported movie.

#include "Editor/Coordinator/EditorCoordinator.h"

#include "Platform/media/decoding/MediaFrameGrabber.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Editor::EditorCoordinator;
using Editor::TimelineEditEvent;

// Peak signal-to-noise ratio of two pictures of one size over their red, green and blue samples, in dB.
double psnr(const QImage& a, const QImage& b) {
    QImage x = a.convertToFormat(QImage::Format_RGB32);
    QImage y = b.convertToFormat(QImage::Format_RGB32);
    double squares = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            for (int difference : {qRed(p[column]) - qRed(q[column]), qGreen(p[column]) - qGreen(q[column]),
                                   qBlue(p[column]) - qBlue(q[column])})
                squares += double(difference) * difference;
        }
    }
    double meanSquare = squares / (3.0 * x.width() * x.height());
    return meanSquare == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / meanSquare);
}

TEST(EditorCoordinatorEndToEnd, anEditedFixtureExportsWhatItsFramesShow) {
    const auto& fixture = TestSupport::editorFixture();
    EditorCoordinator coordinator;
    auto recording = TestSupport::blockOn(coordinator.load(fixture.screenVideo));
    ASSERT_TRUE(recording.facecam);
    ASSERT_TRUE(recording.cursorTelemetry);

    coordinator.timeline().driver().send(TimelineEditEvent::SplitClip{2.0, recording.duration});
    auto clips = coordinator.timeline().driver().state().snapshot.clips(recording.duration);
    ASSERT_EQ(clips.size(), 2u);
    coordinator.timeline().driver().send(TimelineEditEvent::SetClipSpeed{clips.back().id, 2, recording.duration});
    EXPECT_EQ(coordinator.zooms().generateAutoZooms("balanced"), fixture.expectedAutoZoomCount);
    EXPECT_FALSE(coordinator.zooms().autoZoomTelemetryProblem());
    coordinator.look().applyBackground("studio-blue");
    double outputDuration = coordinator.timeline().outputDuration();
    EXPECT_NEAR(outputDuration, 2.0 + (recording.duration - 2.0) / 2, 1e-6);

    TestSupport::TempDir temp;
    auto movie = temp / "edited.mp4";
    auto exporting = coordinator.exporter().exportMP4(movie, Editor::EditorExportQuality::p1080, true, {});
    auto result = TestSupport::blockOn(std::move(exporting));
    EXPECT_FALSE(result.didPassthrough);
    EXPECT_EQ(result.outputSize, (Editor::Size{1920, 1080}));

    auto probed = TestSupport::probe(movie);
    ASSERT_TRUE(probed.opened) << probed.errors;
    double movieDuration = std::stod(probed.format.at("duration").get<std::string>());
    EXPECT_NEAR(movieDuration, outputDuration, 1.0 / recording.frameRate);

    QImage composited = TestSupport::blockOn(coordinator.exporter().compositedFrame(3.0));
    ASSERT_FALSE(composited.isNull());
    double halfFrame = 0.5 / recording.frameRate;
    auto exported = Platform::uprightVideoFrame(movie, {3.0, halfFrame, halfFrame});
    ASSERT_TRUE(exported);
    ASSERT_EQ(exported->size(), composited.size());
    EXPECT_GE(psnr(composited, *exported), 35.0);

    auto poster = temp / "poster.jpg";
    ASSERT_TRUE(TestSupport::blockOn(coordinator.exporter().writeSharePoster(poster, 1280)));
    QImage posterImage(QString::fromStdString(poster.string()), "JPEG");
    ASSERT_FALSE(posterImage.isNull());
    EXPECT_EQ(posterImage.width(), 1280);
}

} // namespace
