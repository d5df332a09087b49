#include "Platform/media/decoding/MediaFrameGrabber.h"
#include "Platform/media/decoding/MediaProbe.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using Platform::FrameRequest;
using Platform::uprightVideoFrame;
using TestSupport::arg;

namespace {

bool near(QRgb actual, QRgb expected, int tolerance = 40) {
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

std::string describe(QRgb colour) { return QColor(colour).name().toStdString(); }

class MediaFrameGrabber : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TestSupport::TempDir>();
        // Red for the first second, blue for the three after; no reordered frames, so frame n shows at n/30 s.
        QStringList timeline{"-f",
                             "lavfi",
                             "-i",
                             "color=red:size=160x120:rate=30:duration=1",
                             "-f",
                             "lavfi",
                             "-i",
                             "color=blue:size=160x120:rate=30:duration=3",
                             "-filter_complex",
                             "concat=n=2:v=1:a=0",
                             "-c:v",
                             "libx264",
                             "-bf",
                             "0",
                             "-pix_fmt",
                             "yuv420p"};
        ASSERT_EQ(TestSupport::runFfmpeg(timeline + TestSupport::fragmentedMp4Flags() + QStringList{arg(timed())}), "");
        // Four quadrants of different colours show which way a picture is turned.
        QString quadrants = "drawbox=x=80:y=0:w=80:h=60:color=lime:t=fill,"
                            "drawbox=x=0:y=60:w=80:h=60:color=blue:t=fill,"
                            "drawbox=x=80:y=60:w=80:h=60:color=white:t=fill";
        ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i", "color=red:size=160x120:rate=30:duration=2", "-vf",
                                          quadrants, "-c:v", "libx264", "-pix_fmt", "yuv420p", arg(turned(0))}),
                  "");
        for (int tag : {90, 180, 270})
            ASSERT_EQ(TestSupport::runFfmpeg({"-i", arg(turned(0)), "-c", "copy", "-metadata:s:v:0",
                                              "rotate=" + QString::number(tag), arg(turned(tag))}),
                      "");
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static std::filesystem::path timed() { return *folder_ / "timed.mp4"; }
    static std::filesystem::path turned(int tag) { return *folder_ / ("turned-" + std::to_string(tag) + ".mp4"); }

    static inline std::unique_ptr<TestSupport::TempDir> folder_;
};

} // namespace

TEST_F(MediaFrameGrabber, PicksTheFrameClosestToTheRequestedTimeInsideTheWindow) {
    struct Case {
        FrameRequest request;
        QRgb colour;
    } cases[] = {
        {{1.0, 0.0, 2.0}, qRgb(0, 0, 255)}, // the first blue frame is shown at exactly 1 s
        {{0.5, 0.0, 0.2}, qRgb(255, 0, 0)}, {{0.99, 0.0, 0.1}, qRgb(0, 0, 255)}, // nothing before the time may be taken
        {{1.2, 0.3, 0.0}, qRgb(0, 0, 255)}, {{3.98, 0.5, 0.0}, qRgb(0, 0, 255)}, // the last frame starts at 3.967 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.time);
        auto frame = uprightVideoFrame(timed(), c.request);
        ASSERT_TRUE(frame.has_value());
        const QImage& image = *frame;
        ASSERT_EQ(image.size(), QSize(160, 120));
        EXPECT_TRUE(near(image.pixel(80, 60), c.colour)) << describe(image.pixel(80, 60));
    }
}

TEST_F(MediaFrameGrabber, GivesNothingWhenNoFrameLiesInTheWindow) {
    EXPECT_FALSE(uprightVideoFrame(timed(), {5.0, 0.0, 2.0}).has_value());
    EXPECT_FALSE(uprightVideoFrame(timed(), {0.99, 0.0, 0.0}).has_value());
    EXPECT_FALSE(uprightVideoFrame(*folder_ / "missing.mp4", {1.0, 0.0, 2.0}).has_value());
}

// FFmpeg's own tool turns a picture the way players show it; the frame must come out the same way round, while
// the probe keeps reporting the stored size.
TEST_F(MediaFrameGrabber, TurnsThePictureUprightAsFfmpegShowsIt) {
    for (int tag : {0, 90, 180, 270}) {
        SCOPED_TRACE(tag);
        auto reference = *folder_ / ("reference-" + std::to_string(tag) + ".png");
        ASSERT_EQ(TestSupport::runFfmpeg({"-ss", "1", "-i", arg(turned(tag)), "-frames:v", "1", arg(reference)}), "");
        QImage expected(QString::fromStdString(reference.string()));
        QImage actual = uprightVideoFrame(turned(tag), {1.0, 0.0, 2.0}).value_or(QImage());
        ASSERT_EQ(actual.size(), expected.size());
        for (QPoint at : {QPoint(1, 1), QPoint(actual.width() - 2, 1), QPoint(1, actual.height() - 2),
                          QPoint(actual.width() - 2, actual.height() - 2)})
            EXPECT_TRUE(near(actual.pixel(at), expected.pixel(at)))
                << "at " << at.x() << "," << at.y() << ": " << describe(actual.pixel(at)) << " vs "
                << describe(expected.pixel(at));

        auto info = *Platform::probeMediaAsset(turned(tag), Platform::MediaTiming::none);
        EXPECT_EQ(info.firstVideoTrack()->storedWidth, 160);
        EXPECT_EQ(info.firstVideoTrack()->storedHeight, 120);
        bool quarterTurn = actual.width() == 120;
        EXPECT_EQ(info.firstVideoTrack()->rotationDegrees % 180 == 90, quarterTurn);
    }
}
