#include "Editor/Media/ClipThumbnails.h"
#include "tests/support/BlockOn.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Editor;
namespace Thumbnails = Editor::ClipThumbnails;
namespace fs = std::filesystem;
using TestSupport::arg;

namespace {

bool near(QRgb actual, QRgb expected) {
    return std::abs(qRed(actual) - qRed(expected)) <= 48 && std::abs(qGreen(actual) - qGreen(expected)) <= 48 &&
           std::abs(qBlue(actual) - qBlue(expected)) <= 48;
}

class ClipThumbnails : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TestSupport::TempDir>();
        // Four quadrants of different colours show which way a picture is turned.
        QString quadrants = "drawbox=x=80:y=0:w=80:h=60:color=lime:t=fill,"
                            "drawbox=x=0:y=60:w=80:h=60:color=blue:t=fill,"
                            "drawbox=x=80:y=60:w=80:h=60:color=white:t=fill";
        auto plain = *folder_ / "plain.mp4";
        ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i", "color=red:size=160x120:rate=30:duration=2", "-vf",
                                          quadrants, "-c:v", "libx264", "-pix_fmt", "yuv420p", arg(plain)}),
                  "");
        // A phone held upright records its picture turned, with a display matrix that turns it back.
        ASSERT_EQ(
            TestSupport::runFfmpeg({"-i", arg(plain), "-c", "copy", "-metadata:s:v:0", "rotate=90", arg(turned())}),
            "");
        ASSERT_EQ(TestSupport::runFfmpeg({"-i", arg(turned()), "-frames:v", "1", arg(*folder_ / "upright.png")}), "");
    }
    static void TearDownTestSuite() { folder_.reset(); }
    static fs::path turned() { return *folder_ / "Take.source-turned01.mov"; }

    static inline std::unique_ptr<TestSupport::TempDir> folder_;
};

} // namespace

TEST(ClipThumbnailSize, FitsWithinTheStripKeepingTheAspect) {
    struct Case {
        QSize size;
        double maxHeight;
        QSize fitted;
    };
    for (const auto& c : std::vector<Case>{{{160, 120}, 60, {80, 60}},
                                           {{120, 160}, 60, {45, 60}},
                                           {{1000, 100}, 60, {240, 24}}, // at most four times as wide as high
                                           {{100, 50}, 60, {100, 50}},   // never scaled up
                                           {{160, 120}, 0, {160, 120}},  // no limit
                                           {{160, 120}, NAN, {160, 120}},
                                           {{4000, 1}, 0.5, {2, 1}}}) {
        EXPECT_EQ(Thumbnails::fittedSize(c.size, c.maxHeight), c.fitted)
            << c.size.width() << "×" << c.size.height() << " within " << c.maxHeight;
    }
}

TEST(ClipThumbnailMovie, TheRecordingOrAnAddedVideoStillOnTheTimeline) {
    const fs::path take = "/p/Take.mp4";
    const std::vector<TimelineSource> sources{{"a1b2c3d4", TimelineSource::Kind::file, "mov", std::nullopt, "Clip"},
                                              {"bad00001", TimelineSource::Kind::file, "sh", std::nullopt, "Bad"}};
    EXPECT_EQ(Thumbnails::movie(take, sources, std::nullopt), take);
    EXPECT_EQ(Thumbnails::movie(take, sources, "a1b2c3d4"), fs::path("/p/Take.source-a1b2c3d4.mov"));
    EXPECT_EQ(Thumbnails::movie(take, sources, "removed1"), std::nullopt);
    EXPECT_EQ(Thumbnails::movie(take, sources, "bad00001"), std::nullopt);
}

TEST_F(ClipThumbnails, ATurnedMovieComesOutUprightAndSmall) {
    QImage upright(QString::fromStdString((*folder_ / "upright.png").string()));
    ASSERT_EQ(upright.size(), QSize(120, 160));
    // A time before the start is the first frame.
    auto thumbnail = TestSupport::blockOn(Thumbnails::load(turned(), -2, 60));
    ASSERT_TRUE(thumbnail);
    ASSERT_EQ(thumbnail->size(), QSize(45, 60));
    for (auto [x, y] : {std::pair{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}) {
        QRgb expected = upright.pixel(int(x * upright.width()), int(y * upright.height()));
        QRgb actual = thumbnail->pixel(int(x * thumbnail->width()), int(y * thumbnail->height()));
        EXPECT_TRUE(near(actual, expected)) << x << "," << y << ": " << QColor(actual).name().toStdString() << " vs "
                                            << QColor(expected).name().toStdString();
    }
    EXPECT_FALSE(TestSupport::blockOn(Thumbnails::load(*folder_ / "missing.mov", 0, 60)));
    EXPECT_FALSE(Thumbnails::grab(turned(), 30, 60)); // no frame within half a second
}
