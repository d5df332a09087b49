#include "Platform/media/composition/Asset.h"
#include "Platform/media/decoding/MediaFrameGrabber.h"
#include "Platform/media/decoding/MediaProbe.h"
#include "Platform/media/decoding/VideoTrackDecoder.h"
#include "Platform/media/pictures/PictureTooLarge.h"

#include "tests/support/TempDir.h"
#include "tests/support/UnderstatedPictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using Platform::PictureTooLarge;
using TestSupport::UnderstatedMovie;
namespace fs = std::filesystem;

namespace {

// The size a PictureTooLarge names, or none when `read` throws nothing.
std::optional<QSize> refusedSize(const std::function<void()>& read) {
    try {
        read();
    } catch (const PictureTooLarge& error) {
        return QSize(error.width(), error.height());
    }
    return std::nullopt;
}

int firstVideoStream(const fs::path& file) {
    auto probed = Platform::probeMediaAsset(file, Platform::MediaTiming::none);
    if (!probed || !probed->firstVideoTrack()) throw std::runtime_error("no video track in " + file.string());
    return probed->firstVideoTrack()->streamIndex;
}

} // namespace

// A picture is as large as its codec makes it, whatever the container's header and sample description say. A movie
// whose codec's own headers claim more than the editor takes behind a 320 × 240 header (Motion JPEG of 16000 × 16000,
// VP9 of 8192 × 8192, a side past 16384 in few pixels) and an MP3 whose PNG cover claims 16000 × 16000 are
// found so by every reader, at their true size, and none makes a picture of that size: the probe names the picture,
// the asset and a track's decoder refuse it, a single frame is not given. A movie within the limit reads as before.
TEST(OversizePictures, EveryReaderFindsThePictureTheCodecMakes) {
    TestSupport::TempDir dir;
    using Codec = UnderstatedMovie::Codec;
    struct Case {
        const char* file;
        std::optional<UnderstatedMovie> movie; // none: a sound with a cover
        int width;
        int height;
        bool refused;
    };
    const Case cases[] = {
        {"jpeg.mov", UnderstatedMovie{Codec::motionJpeg, 16000, 16000}, 16000, 16000, true},
        {"vp9.mp4", UnderstatedMovie{Codec::vp9, 8192, 8192}, 8192, 8192, true},
        {"wide.mov", UnderstatedMovie{Codec::motionJpeg, 16400, 240}, 16400, 240, true},
        {"song.mp3", std::nullopt, 16000, 16000, true},
        {"small.mov", UnderstatedMovie{Codec::motionJpeg, 320, 240}, 320, 240, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.file);
        const fs::path file = dir / testCase.file;
        if (testCase.movie)
            TestSupport::makeUnderstatedMovie(file, *testCase.movie);
        else
            TestSupport::makeSoundWithCover(file, testCase.width, testCase.height);
        const QSize size(testCase.width, testCase.height);
        const std::optional<QSize> refused = testCase.refused ? std::optional(size) : std::nullopt;

        auto probed = Platform::probeMediaAsset(file, Platform::MediaTiming::none);
        ASSERT_TRUE(probed);
        const Platform::MediaTrackInfo* oversize = probed->oversizeVideoTrack();
        EXPECT_EQ(oversize ? std::optional(QSize(oversize->storedWidth, oversize->storedHeight)) : std::nullopt,
                  refused);

        // A cover is no track of the asset: the sound opens, its cover unmade.
        const std::optional<QSize> refusedByAsset = testCase.movie ? refused : std::nullopt;
        std::shared_ptr<const Platform::Asset> asset;
        EXPECT_EQ(refusedSize([&] { asset = Platform::Asset::open(file); }), refusedByAsset);
        if (asset && testCase.movie) {
            const Platform::AssetTrack* video = asset->firstTrack(Platform::AssetTrack::Kind::video);
            ASSERT_TRUE(video);
            EXPECT_EQ(QSize(int(video->naturalSize.width), int(video->naturalSize.height)), size);
        }

        std::optional<Platform::VideoTrackDecoder::Picture> picture;
        EXPECT_EQ(refusedSize([&] {
                      Platform::VideoTrackDecoder decoder(file, firstVideoStream(file));
                      picture = decoder.frameAt(0);
                  }),
                  refused);
        if (!refused) {
            EXPECT_TRUE(picture && picture->storedSize == size);
        }

        auto frame = Platform::uprightVideoFrame(file, {0, 0, 1});
        EXPECT_EQ(frame.has_value(), !testCase.refused && testCase.movie.has_value());
    }
}

// A movie whose picture grows past the limit after its first frame passes every header, and its decoder refuses it,
// with the size it grows to, once it reaches the frame where it grows (which it decodes a frame ahead of the one it
// gives); a single frame from there is not given.
TEST(OversizePictures, APictureThatGrowsIsRefusedWhereItGrows) {
    TestSupport::TempDir dir;
    const fs::path file = dir / "grows.mov";
    TestSupport::makeUnderstatedMovie(file, {UnderstatedMovie::Codec::motionJpeg, 9000, 9000, 3, true});
    auto probed = Platform::probeMediaAsset(file, Platform::MediaTiming::none);
    ASSERT_TRUE(probed);
    EXPECT_FALSE(probed->oversizeVideoTrack());
    std::shared_ptr<const Platform::Asset> asset;
    ASSERT_NO_THROW(asset = Platform::Asset::open(file));
    const Platform::AssetTrack* video = asset->firstTrack(Platform::AssetTrack::Kind::video);
    ASSERT_TRUE(video);

    Platform::VideoTrackDecoder decoder(file, video->streamIndex, video->nominalFrameRate);
    EXPECT_EQ(refusedSize([&] {
                  for (double time : {0.0, 0.04}) decoder.frameAt(time);
              }),
              QSize(9000, 9000));
    EXPECT_FALSE(Platform::uprightVideoFrame(file, {0.04, 0.01, 0.01}));
}
