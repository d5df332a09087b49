// With "Highlight cursor clicks" on, the editor's preview draws a ring at each click of the take. Every export draws
// the same rings, at the same times and places, whichever road it takes: the plain look and one with a background,
// the MP4 the editor saves, a MOV and a GIF.

#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Export/VideoExportRendererContext.h"
#include "Editor/Export/VideoExportRendererGIF.h"
#include "Editor/Export/VideoExportRendererMovie.h"
#include "Editor/Look/VideoExportOptions.h"
#include "Editor/Media/EditorPlaybackComposition.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/RgbPixels.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QProcess>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace Editor;
using TestSupport::psnr;
using TestSupport::rgbOf;

namespace {

// Frames at 30 a second: the fixture's first click is at 0.8 s and its ring spreads for a third of a second.
constexpr int justAfterTheClick = 28;
constexpr int aSecondLater = 54;

// The pixels where two pictures of one size differ: where one draws a ring the other does not.
std::vector<QPoint> differingPixels(const QImage& a, const QImage& b) {
    QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    std::vector<QPoint> pixels;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column)
            if (std::max({std::abs(qRed(p[column]) - qRed(q[column])), std::abs(qGreen(p[column]) - qGreen(q[column])),
                          std::abs(qBlue(p[column]) - qBlue(q[column]))}) > 16)
                pixels.emplace_back(column, row);
    }
    return pixels;
}

// How near two pictures come at some of their pixels, as a peak signal-to-noise ratio in dB.
double psnrAt(const QImage& a, const QImage& b, const std::vector<QPoint>& pixels) {
    std::vector<std::uint8_t> x, y;
    for (QPoint at : pixels) {
        QRgb p = a.pixel(at), q = b.pixel(at);
        x.insert(x.end(), {std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)), std::uint8_t(qBlue(p))});
        y.insert(y.end(), {std::uint8_t(qRed(q)), std::uint8_t(qGreen(q)), std::uint8_t(qBlue(q))});
    }
    return psnr(x, y);
}

// The frame shown at `seconds` (one due up to 10 ms earlier, as a GIF's hundredths place it), decoded by ffmpeg from
// the file's start, as a GIF's frames must be.
std::optional<QImage> writtenFrame(const std::filesystem::path& file, double seconds) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-i", QString::fromStdString(file.string()), "-vf",
                            QString("select=gte(t\\,%1)").arg(seconds - 0.01), "-frames:v", "1", "-f", "image2pipe",
                            "-c:v", "png", "-"});
    ffmpeg.waitForFinished(60'000);
    QImage image = QImage::fromData(ffmpeg.readAllStandardOutput(), "PNG");
    if (image.isNull()) return std::nullopt;
    return image.convertToFormat(QImage::Format_RGB32);
}

// The preview's pictures just after the click and a second later, as the editor's canvas shows them in a view of
// `area` pixels, brought to that size where the preview drew them at another.
struct Preview {
    QImage justAfter, secondLater;
};

Preview previewOf(EditorCoordinator& coordinator, QSize area) {
    auto item = TestSupport::blockOn(coordinator.preview().makePlaybackItem(false));
    auto frames = item.item.makeFrameProducer();
    frames->setPictureArea(area);
    auto at = [&](int frame) {
        QImage image = frames->frameAt(Platform::MediaTime(frame, 30), {});
        return image.size() == area ? image : image.scaled(area, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    return {at(justAfterTheClick), at(aSecondLater)};
}

// The movie or GIF of the coordinator's look and edits in `format`: the MP4 at the take's own size, as the editor
// saves it by default; the MOV 1080 rows high, the size the preview draws; the GIF at the take's own size.
void exportAs(EditorCoordinator& coordinator, const TestSupport::EditorFixtureFiles& files, VideoExportFormat format,
              const std::filesystem::path& target) {
    using namespace VideoExportRenderer;
    if (format == VideoExportFormat::mp4) {
        // The editor's own export, as "Save to file" runs it.
        TestSupport::blockOn(coordinator.exporter().exportMP4(target, EditorExportQuality::source, false, {}));
        return;
    }
    VideoExportOptions options = coordinator.exporter().makeVisualOptions();
    options.format = format;
    options.resolution = VideoExportResolution::p1080;
    options.gifSize = VideoExportGIFSize::original;
    RenderContext context =
        TestSupport::blockOn(makeRenderContext(files.screenVideo, options, coordinator.exporter().renderEdits()));
    if (format == VideoExportFormat::gif)
        TestSupport::blockOn(exportGIF(std::move(context), target, options, nullptr, {}));
    else
        TestSupport::blockOn(exportMovie(std::move(context), target, options, nullptr, {}));
}

} // namespace

TEST(ExportClickRings, EveryExportDrawsTheRingsThePreviewDraws) {
    TestSupport::TempDir folder;
    auto files = TestSupport::copyEditorFixture(folder.path());
    // A take without a camera, whose plain look leaves nothing around the screen for the frame compositor to draw.
    std::filesystem::remove(files.facecam);
    struct Look {
        const char* name;
        std::optional<std::string> background;
    };
    struct Format {
        VideoExportFormat format;
        const char* extension;
    };
    const Look looks[] = {{"the plain look", std::nullopt}, {"a background", "studio-blue"}};
    const Format formats[] = {
        {VideoExportFormat::mp4, "mp4"}, {VideoExportFormat::mov, "mov"}, {VideoExportFormat::gif, "gif"}};
    for (const Look& look : looks) {
        EditorCoordinator coordinator;
        TestSupport::blockOn(coordinator.load(files.screenVideo));
        if (look.background) coordinator.look().applyBackground(*look.background);
        // What the setting "Highlight cursor clicks" gives a take's editor.
        coordinator.look().applyInitialCursorDefaults(true, true);
        for (const Format& format : formats) {
            SCOPED_TRACE(std::string(look.name) + ", " + format.extension);
            auto target = folder / (std::string("export.") + format.extension);
            exportAs(coordinator, files, format.format, target);
            auto written = writtenFrame(target, justAfterTheClick / 30.0);
            auto later = writtenFrame(target, aSecondLater / 30.0);
            ASSERT_TRUE(written && later);
            // The preview at the written frame's size, with the rings and without.
            const Preview with = previewOf(coordinator, written->size());
            coordinator.look().applyInitialCursorDefaults(true, false);
            const Preview without = previewOf(coordinator, written->size());
            coordinator.look().applyInitialCursorDefaults(true, true);
            ASSERT_TRUE(differingPixels(with.secondLater, without.secondLater).empty())
                << "the preview's ring is gone a second after the click";
            // The ring's pixels, few beside the frame's.
            auto ring = differingPixels(with.justAfter, without.justAfter);
            ASSERT_FALSE(ring.empty()) << "the preview draws a ring just after the click";
            ASSERT_LT(ring.size(), std::size_t(written->width() * written->height() / 100));
            // There the written frame shows the ring as the preview does (up to the encoding, and the scaling of a
            // preview drawn at another size), and a second later what the preview shows there without it.
            double withRing = psnrAt(*written, with.justAfter, ring);
            EXPECT_GE(withRing, 27);
            EXPECT_GT(withRing, psnrAt(*written, without.justAfter, ring) + 8);
            EXPECT_GE(psnrAt(*later, with.secondLater, ring), 40);
            // And so does the rest of the frame, the pointer with it.
            EXPECT_GE(psnr(rgbOf(*written), rgbOf(with.justAfter)), 34);
            EXPECT_GE(psnr(rgbOf(*later), rgbOf(with.secondLater)), 34);
        }
    }
}
