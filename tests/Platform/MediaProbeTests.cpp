#include "Platform/files/FileWriting.h"
#include "Platform/media/decoding/MediaProbe.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>

using Platform::MediaAssetInfo;
using Platform::MediaTiming;
using Platform::MediaTrackInfo;
using Platform::probeDurationSeconds;
using Platform::probeMediaAsset;
using TestSupport::arg;
namespace fs = std::filesystem;

TEST(MediaProbe, MeasuresWholeMoviesPlainAndFragmented) {
    TestSupport::TempDir dir;
    TestSupport::makeTestMovie(dir / "plain.mp4", {.seconds = 2});
    TestSupport::makeTestMovie(dir / "fragmented.mp4", {.seconds = 2, .fragmented = true});
    for (auto name : {"plain.mp4", "fragmented.mp4"}) {
        auto seconds = probeDurationSeconds(dir / name);
        ASSERT_TRUE(seconds.has_value()) << name;
        EXPECT_NEAR(*seconds, 2.0, 0.1) << name;
    }
}

TEST(MediaProbe, ACutOffFragmentedMovieMeasuresOnlyWhatReachedTheDisk) {
    TestSupport::TempDir dir;
    TestSupport::makeTestMovie(dir / "take.mp4", {.seconds = 4, .fragmented = true});
    const auto whole = probeDurationSeconds(dir / "take.mp4");
    ASSERT_TRUE(whole.has_value());
    ASSERT_EQ(::truncate((dir / "take.mp4").c_str(), off_t(fs::file_size(dir / "take.mp4") / 2)), 0);
    const auto cut = probeDurationSeconds(dir / "take.mp4");
    ASSERT_TRUE(cut.has_value());
    EXPECT_GT(*cut, 0.5);
    EXPECT_LT(*cut, *whole - 1.0);
}

TEST(MediaProbe, NothingForFilesThatAreNotMovies) {
    TestSupport::TempDir dir;
    Platform::writeAtomically(dir / "notes.mp4", "not a movie at all");
    Platform::writeAtomically(dir / "empty.mp4", "");
    fs::create_directory(dir / "folder.mp4");
    for (auto name : {"notes.mp4", "empty.mp4", "folder.mp4", "missing.mp4", "http:example.mp4"}) {
        EXPECT_EQ(probeDurationSeconds(dir / name), std::nullopt) << name;
        EXPECT_FALSE(probeMediaAsset(dir / name, MediaTiming::none).has_value()) << name;
    }
}

namespace {

// Six seconds of 160×120 video at 30 fps with a tone, one key frame and so one fragment per second, no
// reordered frames, so fragment k holds exactly the video from k to k + 1 seconds.
class MediaProbeFragments : public testing::Test {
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
    static std::vector<TestSupport::Box> fragments() {
        std::vector<TestSupport::Box> moofs;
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

TEST_F(MediaProbeFragments, ListsTracksAndMeasuresACompleteMovie) {
    MediaAssetInfo header = *probeMediaAsset(movie(), MediaTiming::none);
    ASSERT_EQ(header.tracks.size(), 2u);
    EXPECT_EQ(header.videoTrackCount(), 1);
    EXPECT_EQ(header.tracks[1].kind, MediaTrackInfo::Kind::audio);
    EXPECT_EQ(videoOf(header).storedWidth, 160);
    EXPECT_EQ(videoOf(header).storedHeight, 120);
    EXPECT_EQ(videoOf(header).rotationDegrees, 0);
    EXPECT_FALSE(header.duration.has_value()) << "the header alone says nothing of the packets";

    MediaAssetInfo measured = *probeMediaAsset(movie(), MediaTiming::fromPackets);
    // 180 frames, give or take the shift the encoder puts on the second frame to line up with the audio.
    EXPECT_NEAR(*videoOf(measured).duration(), 6.0, 0.034);
    EXPECT_NEAR(*measured.duration, 6.0, 0.05);
}

// A writer killed mid-fragment leaves a file whose last fragment header promises more than the disk holds, or
// whose last fragment header is itself cut off; either way only the packets that are whole on disk count.
TEST_F(MediaProbeFragments, MeasuresACutOffMovieFromThePacketsThatReachedTheDisk) {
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
        {"cut-in-fragment-header.mp4", fourth.offset + fourth.size / 2},
        {"cut-at-fragment-boundary.mp4", fourth.offset},
        {"cut-inside-a-frame.mp4", fourthVideo[9].position + fourthVideo[9].size / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto probed = probeMediaAsset(cutCopy(c.name, c.bytes), MediaTiming::fromPackets);
        ASSERT_TRUE(probed.has_value());
        const MediaAssetInfo& info = *probed;
        double video = *videoOf(info).duration();
        EXPECT_NEAR(video, wholeVideoBefore(c.bytes), 1e-3);
        EXPECT_LT(video, fourthVideo.back().end - 0.5) << "more than the disk holds";
        EXPECT_NEAR(*info.duration, video, 0.05);
        EXPECT_EQ(probeDurationSeconds(cutCopy(c.name, c.bytes)), info.duration);
    }
}

TEST_F(MediaProbeFragments, HeaderOnlyMovieHasItsTracksButNoDuration) {
    auto header = cutCopy("header.mp4", fragments().front().offset);
    MediaAssetInfo info = *probeMediaAsset(header, MediaTiming::fromPackets);
    EXPECT_EQ(info.videoTrackCount(), 1);
    EXPECT_EQ(info.duration, 0.0);
    EXPECT_FALSE(videoOf(info).duration().has_value());
    EXPECT_EQ(probeDurationSeconds(header), std::nullopt);
}

// A decoder makes the picture the codec's own headers describe, whatever the container's header claims: the probe
// gives the one of more pixels, from the header and first packets as from every packet, and names a track whose
// picture is larger than the editor takes.
TEST(MediaProbe, APictureIsAsLargeAsTheContainerOrTheCodecSays) {
    TestSupport::TempDir dir;
    TestSupport::makeTestMovie(dir / "small.mp4");
    TestSupport::makeFlatMovie(dir / "wide.mp4", 8208, 4352);
    struct Case {
        const char* what;
        const char* movie;
        std::optional<std::pair<int, int>> claimed; // by the container's header
        int width;
        int height;
        bool oversize;
    };
    const Case cases[] = {
        {"as both say", "small.mp4", std::nullopt, 160, 120, false},
        {"a container that leaves the size out", "small.mp4", std::pair(0, 0), 160, 120, false},
        {"a container claiming more", "small.mp4", std::pair(16000, 16000), 16000, 16000, true},
        {"a codec holding more", "wide.mp4", std::pair(160, 120), 8208, 4352, true},
    };
    for (const Case& testCase : cases) {
        const fs::path movie = dir / "claimed.mp4";
        fs::copy_file(dir / testCase.movie, movie, fs::copy_options::overwrite_existing);
        if (testCase.claimed) TestSupport::claimPictureSize(movie, testCase.claimed->first, testCase.claimed->second);
        for (MediaTiming timing : {MediaTiming::none, MediaTiming::fromPackets}) {
            SCOPED_TRACE(std::string(testCase.what) + (timing == MediaTiming::none ? ", header" : ", packets"));
            auto probed = probeMediaAsset(movie, timing);
            ASSERT_TRUE(probed);
            EXPECT_EQ(videoOf(*probed).storedWidth, testCase.width);
            EXPECT_EQ(videoOf(*probed).storedHeight, testCase.height);
            EXPECT_EQ(probed->oversizeVideoTrack() != nullptr, testCase.oversize);
        }
    }
}
