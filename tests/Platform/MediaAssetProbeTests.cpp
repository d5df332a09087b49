#include "Platform/MediaAssetProbe.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using Platform::MediaAssetInfo;
using Platform::MediaTiming;
using Platform::MediaTrackInfo;
using Platform::probeMediaAsset;
using TestSupport::arg;

namespace {

// Six seconds of 160×120 video at 30 fps with a tone, one key frame and so one fragment per second, no
// reordered frames, so fragment k holds exactly the video from k to k + 1 seconds.
class MediaAssetProbe : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TestSupport::TempDir>();
        QStringList arguments{"-f",
                              "lavfi",
                              "-i",
                              "testsrc=size=160x120:rate=30",
                              "-f",
                              "lavfi",
                              "-i",
                              "sine=frequency=440:sample_rate=48000",
                              "-t",
                              "6",
                              "-c:v",
                              "libx264",
                              "-bf",
                              "0",
                              "-g",
                              "30",
                              "-keyint_min",
                              "30",
                              "-sc_threshold",
                              "0",
                              "-c:a",
                              "aac"};
        ASSERT_EQ(TestSupport::runFfmpeg(arguments + TestSupport::fragmentedMp4Flags() + QStringList{arg(movie())}),
                  "");
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static std::filesystem::path movie() { return *folder_ / "take.mp4"; }
    static std::vector<TestSupport::Mp4Box> fragments() {
        std::vector<TestSupport::Mp4Box> moofs;
        for (const auto& box : TestSupport::topLevelBoxes(movie()))
            if (box.type == "moof") moofs.push_back(box);
        return moofs;
    }
    static std::filesystem::path cutCopy(const std::string& name, uint64_t bytes) {
        auto path = *folder_ / name;
        TestSupport::copyPrefix(movie(), path, bytes);
        return path;
    }

    static inline std::unique_ptr<TestSupport::TempDir> folder_;
};

const MediaTrackInfo& videoOf(const MediaAssetInfo& info) {
    const MediaTrackInfo* video = info.firstVideoTrack();
    if (!video) throw std::runtime_error("no video track");
    return *video;
}

} // namespace

TEST_F(MediaAssetProbe, ListsTracksAndMeasuresACompleteMovie) {
    MediaAssetInfo header = probeMediaAsset(movie(), MediaTiming::none);
    ASSERT_EQ(header.tracks.size(), 2u);
    EXPECT_EQ(header.videoTrackCount(), 1);
    EXPECT_EQ(header.tracks[1].kind, MediaTrackInfo::Kind::audio);
    EXPECT_EQ(videoOf(header).storedWidth, 160);
    EXPECT_EQ(videoOf(header).storedHeight, 120);
    EXPECT_EQ(videoOf(header).rotationDegrees, 0);
    EXPECT_FALSE(header.duration.has_value()) << "the header alone says nothing of the packets";

    MediaAssetInfo measured = probeMediaAsset(movie(), MediaTiming::fromPackets);
    // 180 frames, give or take the shift the encoder puts on the second frame to line up with the audio.
    EXPECT_NEAR(*videoOf(measured).duration(), 6.0, 0.034);
    EXPECT_NEAR(*measured.duration, 6.0, 0.05);
}

// A writer killed mid-fragment leaves a file whose last fragment header promises more than the disk holds, or
// whose last fragment header is itself cut off; either way only the packets that are whole on disk count.
TEST_F(MediaAssetProbe, MeasuresACutOffMovieFromThePacketsThatReachedTheDisk) {
    auto moofs = fragments();
    auto packets = TestSupport::probePackets(arg(movie()));
    ASSERT_GE(moofs.size(), 5u);
    const auto& fourth = moofs[3];
    std::vector<TestSupport::ProbedPacket> fourthVideo;
    for (const auto& packet : packets)
        if (packet.stream == 0 && packet.position > fourth.offset) fourthVideo.push_back(packet);
    ASSERT_GE(fourthVideo.size(), 10u);
    auto wholeVideoBefore = [&](uint64_t cut) {
        double first = 1e9, last = 0;
        for (const auto& packet : packets) {
            if (packet.stream != 0 || packet.position + packet.size > cut) continue;
            first = std::min(first, packet.start);
            last = std::max(last, packet.end);
        }
        return last - first;
    };
    struct Case {
        const char* name;
        uint64_t bytes;
    } cases[] = {
        {"cut-in-fragment-header.mp4", fourth.offset + 20},
        {"cut-at-fragment-boundary.mp4", fourth.offset},
        {"cut-inside-a-frame.mp4", fourthVideo[9].position + fourthVideo[9].size / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaAssetInfo info = probeMediaAsset(cutCopy(c.name, c.bytes), MediaTiming::fromPackets);
        double video = *videoOf(info).duration();
        EXPECT_NEAR(video, wholeVideoBefore(c.bytes), 1e-3);
        EXPECT_LT(video, fourthVideo.back().end - 0.5) << "more than the disk holds";
        EXPECT_NEAR(*info.duration, video, 0.05);
    }
}

TEST_F(MediaAssetProbe, HeaderOnlyMovieHasItsTracksButNoDuration) {
    MediaAssetInfo info = probeMediaAsset(cutCopy("header.mp4", fragments().front().offset), MediaTiming::fromPackets);
    EXPECT_EQ(info.videoTrackCount(), 1);
    EXPECT_EQ(info.duration, 0.0);
    EXPECT_FALSE(videoOf(info).duration().has_value());
}

TEST_F(MediaAssetProbe, FilesThatAreNoMovieCannotBeOpened) {
    auto empty = *folder_ / "empty.mp4";
    std::ofstream{empty};
    auto text = *folder_ / "text.mp4";
    std::ofstream{text} << "not a movie at all, just some words in a file";
    for (const auto& path : {empty, text, *folder_ / "missing.mp4"}) {
        SCOPED_TRACE(path.filename().string());
        EXPECT_THROW(probeMediaAsset(path, MediaTiming::none), Platform::MediaAssetError);
    }
}
