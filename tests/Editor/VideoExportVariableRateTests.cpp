#include "Editor/Export/VideoExportRendererGIF.h"
#include "Editor/Export/VideoExportRendererMovie.h"
#include "tests/support/BlockOn.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/GifTiming.h"
#include "tests/support/IndexedMovie.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <algorithm>
#include <set>

using namespace Editor;
using namespace Editor::VideoExportRenderer;
using TestSupport::arg;

namespace {

constexpr int takeWidth = 320, takeHeight = 180;
// The most a frame of the shared take lies off the beat of its 30 fps.
constexpr double takeOffBeat = 0.005;

struct Written {
    double seconds = 0;
    int index = -1; // the take's frame it shows
};

std::vector<QImage> decodedFrames(const std::filesystem::path& file) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-i", arg(file), "-fps_mode", "passthrough", "-f", "rawvideo",
                            "-pix_fmt", "rgb24", "-"});
    ffmpeg.waitForFinished(120000);
    QByteArray bytes = ffmpeg.readAllStandardOutput();
    const qsizetype size = qsizetype(takeWidth) * takeHeight * 3;
    std::vector<QImage> frames;
    for (qsizetype at = 0; at + size <= bytes.size(); at += size)
        frames.push_back(QImage(reinterpret_cast<const uchar*>(bytes.constData() + at), takeWidth, takeHeight,
                                takeWidth * 3, QImage::Format_RGB888)
                             .copy());
    return frames;
}

// When each frame of the file starts, in the order they show.
std::vector<double> frameStarts(const std::filesystem::path& file, VideoExportFormat format) {
    std::vector<double> starts;
    if (format == VideoExportFormat::gif) {
        int centiseconds = 0;
        for (int delay : TestSupport::gifTiming(file).delays) {
            starts.push_back(centiseconds / 100.0);
            centiseconds += delay;
        }
    } else {
        for (const auto& packet : TestSupport::probePackets(arg(file)))
            if (packet.stream == 0) starts.push_back(packet.start);
        std::sort(starts.begin(), starts.end());
    }
    return starts;
}

std::vector<Written> writtenFrames(const std::filesystem::path& file, VideoExportFormat format) {
    std::vector<QImage> frames = decodedFrames(file);
    std::vector<double> starts = frameStarts(file, format);
    EXPECT_EQ(frames.size(), starts.size());
    std::vector<Written> written;
    for (std::size_t i = 0; i < std::min(frames.size(), starts.size()); ++i)
        written.push_back({starts[i], TestSupport::frameIndex(frames[i])});
    return written;
}

// The take's frame that shows at `seconds`: the latest that started by then, or was due to by its beat.
int takeFrameAt(const TestSupport::IndexedTake& take, double seconds) {
    auto after = std::upper_bound(take.frameSeconds.begin(), take.frameSeconds.end(), seconds + takeOffBeat);
    return int(std::max<std::ptrdiff_t>(after - take.frameSeconds.begin() - 1, 0));
}

VideoExportOptions styled(VideoExportFormat format) {
    VideoExportOptions options;
    options.format = format;
    options.resolution = VideoExportResolution::source;
    options.gifSize = VideoExportGIFSize::original;
    // A GIF's `source` rate is 15 a second; asked for 30, it can show every frame of a 30 fps take.
    options.frameRate = format == VideoExportFormat::gif ? VideoExportFrameRate::fps30 : VideoExportFrameRate::source;
    options.quality = VideoExportQuality::highSource;
    // A background colour sends every frame through the compositor, while the picture still fills the frame.
    options.styling.background = BackgroundStyle::solid({0.2, 0.3, 0.4, 1});
    return options;
}

const char* extension(VideoExportFormat format) {
    switch (format) {
    case VideoExportFormat::mov:
        return "mov";
    case VideoExportFormat::mp4:
        return "mp4";
    case VideoExportFormat::gif:
        break;
    }
    return "gif";
}

class VideoExportVariableRate : public ::testing::TestWithParam<VideoExportFormat> {};

} // namespace

// A take recorded at 30 fps whose screen stood still for 5 s (a frame a second) and then moved for 3 s: a styled
// export runs at 30 fps, shows every frame of the movement at its own time and holds each still frame until the
// next one.
TEST_P(VideoExportVariableRate, AStillThenMovingTakeKeepsEveryRecordedFrameAtItsTime) {
    const TestSupport::IndexedTake& take = TestSupport::stillThenMovingTake();
    VideoExportFormat format = GetParam();
    VideoExportOptions options = styled(format);
    RenderContext context = TestSupport::blockOn(makeRenderContext(take.path, options, {}));
    EXPECT_EQ(context.frameDuration, Platform::MediaTime(1000, 30000));
    EXPECT_EQ(context.outputSize, (Size{takeWidth, takeHeight}));

    TestSupport::TempDir folder;
    std::filesystem::path target = folder / (std::string("take.") + extension(format));
    if (format == VideoExportFormat::gif)
        TestSupport::blockOn(exportGIF(context, target, options, nullptr, {}));
    else
        TestSupport::blockOn(exportMovie(context, target, options, nullptr, {}));

    std::vector<Written> written = writtenFrames(target, format);
    ASSERT_NEAR(double(written.size()), 8 * 30, 1);
    std::set<int> shown;
    for (std::size_t n = 0; n < written.size(); ++n) {
        double due = double(n) / 30;
        // A GIF keeps its frames' times in hundredths of a second.
        EXPECT_NEAR(written[n].seconds, due, 0.006) << n;
        EXPECT_EQ(written[n].index, takeFrameAt(take, due)) << "output frame " << n << " at " << due << " s";
        shown.insert(written[n].index);
    }
    for (int frame = 0; frame < int(take.frameSeconds.size()); ++frame) EXPECT_TRUE(shown.count(frame)) << frame;
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoExportVariableRate,
                         ::testing::Values(VideoExportFormat::mp4, VideoExportFormat::mov, VideoExportFormat::gif),
                         [](const auto& info) { return std::string(extension(info.param)); });
