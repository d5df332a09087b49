#include "PallimorCloud/Uploads/VideoMetadata.h"

#include "tests/support/BlockOn.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

using PallimorCloud::VideoMetadata;
using TestSupport::arg;
using TestSupport::blockOn;
using MetadataKind = VideoMetadata::MetadataError::Kind;

namespace {

class VideoMetadataTest : public testing::Test {
protected:
    template <typename T>
    std::optional<VideoMetadata::MetadataError> failure(QCoro::Task<T> task) {
        try {
            blockOn(std::move(task));
        } catch (const VideoMetadata::MetadataError& error) {
            return error;
        }
        ADD_FAILURE() << "no metadata error";
        return std::nullopt;
    }

    TestSupport::TempDir temp;
};

TEST_F(VideoMetadataTest, factsOfAMovieAsItIsShown) {
    auto movie = temp / "take.mp4";
    TestSupport::makeTestMovie(movie, {1.5});
    auto info = blockOn(VideoMetadata::probe(movie));
    EXPECT_EQ(info.sizeBytes, static_cast<int64_t>(std::filesystem::file_size(movie)));
    EXPECT_NEAR(info.durationMs, 1500, 40);
    EXPECT_EQ(info.width, 160);
    EXPECT_EQ(info.height, 120);

    auto turned = temp / "turned.mp4";
    TestSupport::runFfmpeg(
        {"-nostdin", "-v", "error", "-i", arg(movie), "-c", "copy", "-metadata:s:v:0", "rotate=90", arg(turned)});
    auto turnedInfo = blockOn(VideoMetadata::probe(turned));
    EXPECT_EQ(turnedInfo.width, 120);
    EXPECT_EQ(turnedInfo.height, 160);

    auto thumb = temp / "thumb.jpg";
    blockOn(VideoMetadata::generateThumbnail(turned, thumb));
    QImage image(QString::fromStdString(thumb.string()), "JPEG");
    EXPECT_EQ(image.size(), QSize(120, 160));
}

TEST_F(VideoMetadataTest, refusals) {
    auto missing = failure(VideoMetadata::probe(temp / "gone.mp4"));
    EXPECT_EQ(missing->kind(), MetadataKind::notReadable);
    EXPECT_EQ(missing->what(), "cannot read video file: " + (temp / "gone.mp4").string());

    auto sound = temp / "sound.m4a";
    TestSupport::runFfmpeg(
        {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440", "-t", "1", "-c:a", "aac", arg(sound)});
    auto noVideo = failure(VideoMetadata::probe(sound));
    EXPECT_EQ(noVideo->kind(), MetadataKind::noVideoTrack);
    EXPECT_EQ(noVideo->what(), "no video track found in " + sound.string());

    auto movie = temp / "take.mp4";
    TestSupport::makeTestMovie(movie);
    auto unwritable = failure(VideoMetadata::generateThumbnail(movie, temp / "no-such-folder" / "t.jpg"));
    EXPECT_STREQ(unwritable->what(), "thumbnail generation failed: could not create JPEG destination");
}

TEST(VideoMetadataTimeTest, thumbnailFrameTime) {
    const std::pair<double, double> cases[] = {{10, 1.0}, {1.5, 1.0}, {1.0, 0.5}, {0.8, 0.4}, {-2, 0}, {NAN, 0}};
    for (auto [duration, time] : cases) EXPECT_EQ(VideoMetadata::thumbnailTime(duration), time) << duration;
}

} // namespace
