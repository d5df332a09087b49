#include "Editor/Export/VideoExportRendererFrames.h"
#include "Editor/Export/VideoExportRendererGIF.h"
#include "Editor/Look/BackgroundPresets.h"
#include "Editor/Media/VideoExportRendererError.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderContents.h"
#include "tests/support/GifTiming.h"
#include "tests/support/RgbPixels.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <cmath>
#include <fstream>
#include <numeric>

using namespace Editor;
using namespace Editor::VideoExportRenderer;
using TestSupport::psnr;
using TestSupport::rgbOf;

namespace {

// The first `end` seconds of the fixture take.
TimelineEditSnapshot firstSeconds(double end) {
    TimelineEditSnapshot edits;
    TimelineClip first;
    first.id = QUuid::createUuid();
    first.start = 0;
    first.end = end;
    edits.setClips({first}, 6);
    return edits;
}

VideoExportOptions gifOptions() {
    VideoExportOptions options;
    options.format = VideoExportFormat::gif;
    options.frameRate = VideoExportFrameRate::fps15;
    return options;
}

// Every frame of a GIF as packed RGB, one entry per frame as the file shows it.
std::vector<std::vector<std::uint8_t>> framesRGB(const std::filesystem::path& gif, int width, int height) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-i", QString::fromStdString(gif.string()), "-vsync",
                            "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ffmpeg.waitForFinished(60000);
    QByteArray bytes = ffmpeg.readAllStandardOutput();
    auto size = std::size_t(width) * std::size_t(height) * 3;
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::size_t at = 0; at + size <= std::size_t(bytes.size()); at += size)
        frames.emplace_back(bytes.begin() + qsizetype(at), bytes.begin() + qsizetype(at + size));
    return frames;
}

} // namespace

TEST(VideoExportGIF, FrameTimesAndDelaysFollowTheRate) {
    auto seconds = [](const std::vector<Platform::MediaTime>& times) {
        std::vector<double> result;
        for (auto time : times) result.push_back(time.seconds());
        return result;
    };
    EXPECT_EQ(seconds(gifFrameTimes(0, 15)), (std::vector<double>{0}));
    EXPECT_EQ(gifFrameTimes(2, 15).size(), 30u);
    EXPECT_NEAR(gifFrameTimes(2, 15).back().seconds(), 29.0 / 15, 1.0 / 600);
    // The 31st frame would fall on the end itself: it is drawn just before it.
    auto past = gifFrameTimes(2.0005, 15);
    ASSERT_EQ(past.size(), 31u);
    EXPECT_NEAR(past.back().seconds(), 1.9995, 1.0 / 600);

    EXPECT_EQ(gifFrameDelays(6, 15), (std::vector<int>{7, 6, 7, 7, 6, 7}));
    EXPECT_EQ(gifFrameDelays(3, 25), (std::vector<int>{4, 4, 4}));
    auto sixty = gifFrameDelays(60, 60);
    EXPECT_EQ(std::accumulate(sixty.begin(), sixty.end(), 0), 100);
}

TEST(VideoExportGIF, WritesEveryFrameWithItsDelayAndLoopCount) {
    TestSupport::TempDir folder;
    auto files = TestSupport::copyEditorFixture(folder.path());
    TimelineEditSnapshot edits = firstSeconds(1);
    VideoExportOptions options = gifOptions();
    RenderContext context = TestSupport::blockOn(makeRenderContext(files.screenVideo, options, edits));
    EXPECT_EQ(context.outputSize, (Size{852, 480}));

    std::filesystem::path target = folder / "clip.gif";
    std::vector<double> reports;
    TestSupport::blockOn(exportGIF(context, target, options, nullptr, [&](double value) { reports.push_back(value); }));
    TestSupport::GifTiming looping = TestSupport::gifTiming(target);
    EXPECT_EQ(looping.loops, 0);
    EXPECT_EQ(looping.delays, gifFrameDelays(15, 15));
    QImage firstFrame(QString::fromStdString(target.string()));
    EXPECT_EQ(firstFrame.size(), QSize(852, 480));

    // Progress: 0.02, then one step per frame drawn and one per frame written, then 1.0.
    ASSERT_EQ(reports.size(), 1u + 30u + 1u);
    EXPECT_EQ(reports.front(), 0.02);
    EXPECT_EQ(reports.back(), 1.0);
    for (std::size_t i = 1; i + 1 < reports.size(); ++i) {
        EXPECT_NEAR(reports[i], std::min(std::max(double(i) / 30, 0.02), 0.99), 1e-12) << i;
    }

    options.gifLoops = false;
    options.frameRate = VideoExportFrameRate::fps30;
    TestSupport::blockOn(exportGIF(context, target, options, nullptr, {}));
    TestSupport::GifTiming once = TestSupport::gifTiming(target);
    EXPECT_EQ(once.loops, -1); // no repeat block: the animation plays once
    EXPECT_EQ(once.delays, gifFrameDelays(30, 30));
}

TEST(VideoExportGIF, CancelledBeforeAFrameLeavesTheOldFile) {
    TestSupport::TempDir folder;
    auto files = TestSupport::copyEditorFixture(folder.path());
    VideoExportOptions options;
    options.format = VideoExportFormat::gif;
    RenderContext context = TestSupport::blockOn(makeRenderContext(files.screenVideo, options, {}));
    std::filesystem::path target = folder / "clip.gif";
    std::ofstream(target) << "the previous export";
    auto token = std::make_shared<VideoExportCancellationToken>();
    token->cancel();
    try {
        TestSupport::blockOn(exportGIF(context, target, options, token, {}));
        ADD_FAILURE() << "the export succeeded";
    } catch (const VideoExportRendererError& error) {
        EXPECT_EQ(error.kind(), VideoExportRendererError::Kind::exportCancelled);
    }
    std::ifstream in(target);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text, "the previous export");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 5u); // the four fixture files and the old export
}

// A disk that fills up while the GIF is written: the message says which of the user's files was not saved and why,
// and nothing is left behind.
TEST(VideoExportGIF, AFullDiskNamesTheUsersFile) {
    TestSupport::TempDir folder;
    auto files = TestSupport::copyEditorFixture(folder.path());
    VideoExportOptions options = gifOptions();
    RenderContext context = TestSupport::blockOn(makeRenderContext(files.screenVideo, options, firstSeconds(1)));
    std::filesystem::path target = folder / "clip.gif";
    auto before = TestSupport::namesIn(folder.path());
    std::string message;
    {
        TestSupport::FileSizeLimit fullDisk(64 * 1024);
        try {
            TestSupport::blockOn(exportGIF(context, target, options, nullptr, {}));
            ADD_FAILURE() << "the export succeeded";
        } catch (const VideoExportRendererError& error) {
            EXPECT_EQ(error.kind(), VideoExportRendererError::Kind::gifDestinationUnavailable);
            message = error.what();
        }
    }
    EXPECT_EQ(message, "This computer cannot create the GIF export file. \u201c" + target.string() +
                           "\u201d was not saved. It cannot be written: File too large.");
    EXPECT_EQ(TestSupport::namesIn(folder.path()), before);
}

// Frames are drawn and mapped on several threads at once: each must still land in its own place in the file.
TEST(VideoExportGIF, EachFrameShowsTheFrameDrawnForItsTime) {
    TestSupport::TempDir folder;
    auto files = TestSupport::copyEditorFixture(folder.path());
    TimelineEditSnapshot edits = firstSeconds(1.5);
    VideoExportOptions options = gifOptions();
    options.styling.background = BackgroundStyle::gradient(BackgroundPresets::gradients().front());
    options.styling.paddingRatio = 0.048;
    options.styling.borderRadiusRatio = 0.096;
    RenderContext context = TestSupport::blockOn(makeRenderContext(files.screenVideo, options, edits));
    std::filesystem::path target = folder / "clip.gif";
    TestSupport::blockOn(exportGIF(context, target, options, nullptr, {}));

    std::vector<Platform::MediaTime> times = gifFrameTimes(context.duration, 15);
    auto written = framesRGB(target, 852, 480);
    ASSERT_EQ(written.size(), times.size());
    VideoExportFrames frames(context);
    std::vector<std::vector<std::uint8_t>> drawn;
    for (auto time : times) drawn.push_back(rgbOf(frames.frameAt(time)));
    for (std::size_t i = 0; i < times.size(); ++i) {
        double own = psnr(written[i], drawn[i]);
        EXPECT_GE(own, 45) << i;
        // Next to a frame that differs from its own, it is nearer its own.
        for (std::size_t other : {i - 1, i + 1})
            if (other < times.size() && drawn[other] != drawn[i]) {
                EXPECT_GT(own, psnr(written[i], drawn[other])) << i;
            }
    }
}
