#include "Platform/media/composition/AudioRenderer.h"
#include "Platform/media/composition/VideoFrameSource.h"
#include "Platform/media/decoding/DecodingStopped.h"

#include "tests/support/DamagedSound.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/IndexedMovie.h"
#include "tests/support/MediaTimes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stop_token>

using namespace Platform;
namespace fs = std::filesystem;
using TestSupport::range600;
using TestSupport::t600;

namespace {

// Lays source [from, to) at `at`, played at `speed`.
void lay(CompositionTrack& track, const std::shared_ptr<const Asset>& asset, double from, double to, double at,
         double speed) {
    int source = asset->firstTrack(track.kind())->trackID;
    track.insertTimeRange(range600(from, to), asset, source, t600(at));
    track.scaleTimeRange({t600(at), t600(to) - t600(from)}, t600(at + (to - from) / speed) - t600(at));
}

// The 90-frame indexed movie at `plain` again, with three frames between each two that others refer to (a key
// frame every 60): with `pyramid`, the middle one of each three is referred to as well, as movies from elsewhere
// are often made.
fs::path writeReorderedMovie(const fs::path& plain, bool pyramid) {
    fs::path reordered = plain.parent_path() / (pyramid ? "pyramid.mp4" : "reordered.mp4");
    std::string params = std::string("b-adapt=0:b-pyramid=") + (pyramid ? "normal" : "none");
    std::string failed =
        TestSupport::runFfmpeg({"-i", TestSupport::arg(plain), "-c:v", "libx264", "-bf", "3", "-g", "60",
                                "-x264-params", QString::fromStdString(params), TestSupport::arg(reordered)});
    return failed.empty() ? reordered : fs::path();
}

int shownIndex(VideoFrameSource& source, MediaTime time) {
    auto frames = source.framesAt(time);
    return frames.size() == 1 ? TestSupport::frameIndex(frames[0].image) : -2;
}

// Upward zero crossings per second of the left channel over the frames [from, to).
double frequency(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) ++crossings;
    return crossings * 48000.0 / double(to - from);
}

double level(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(stereo[2 * i]) * stereo[2 * i];
    return std::sqrt(sum / double(to - from));
}

} // namespace

TEST(MediaVideoFrameSource, AWalkShowsEverySourceFrameWhereItBelongsAndDecodesEachPacketOnce) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.frames = 90});
    auto asset = Asset::open(dir / "movie.mp4");
    Composition composition;
    CompositionTrack& track = composition.addMutableTrack(AssetTrack::Kind::video);
    lay(track, asset, 0, 1, 0, 1);       // frames 0…29
    lay(track, asset, 2, 3, 1, 2);       // frames 60, 62, … 88 at double speed
    lay(track, asset, 1, 1.5, 1.5, 0.5); // frames 30…44, each twice
    VideoFrameSource source(composition);
    for (int k = 0; k < 75; ++k) {
        int expected = k < 30 ? k : k < 45 ? 60 + 2 * (k - 30) : 30 + (k - 45) / 2;
        EXPECT_EQ(shownIndex(source, MediaTime(k, 30)), expected) << "output frame " << k;
    }
    // The walk went forward except where the plan jumps back (once, into the slow piece) and read every packet of
    // the frames it showed once.
    EXPECT_LE(source.statistics().seeks, 1);
    EXPECT_LE(source.statistics().packetsDecoded, 90 + 45);
    // Nothing plays after the end; a jump back finds its frame.
    EXPECT_TRUE(source.framesAt(MediaTime(75, 30)).empty());
    EXPECT_EQ(shownIndex(source, MediaTime(1, 2)), 15);
}

TEST(MediaAudioRenderer, ASpedUpToneKeepsItsPitchAndTakesHalfTheTime) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "tone.mp4", {.frames = 120, .tone = true}); // 4 s
    auto asset = Asset::open(dir / "tone.mp4");
    Composition composition;
    CompositionTrack& track = composition.addMutableTrack(AssetTrack::Kind::audio);
    lay(track, asset, 0, 4, 0, 2);
    AudioRenderer renderer(composition, std::nullopt);
    std::vector<float> sound;
    for (int chunk = 0; chunk < 30; ++chunk) {
        auto part = renderer.render(chunk * 4800, 4800);
        sound.insert(sound.end(), part.begin(), part.end());
    }
    EXPECT_NEAR(frequency(sound, 4800, 91200), 440, 8);
    // A tone at half scale has a level of 0.35; it lasts 2 s, then the composition is silent.
    EXPECT_GT(level(sound, 4800, 91200), 0.3);
    EXPECT_LT(level(sound, 96000 + 480, 144000), 1e-4);
    EXPECT_LT(level(sound, 97000, 144000), 1e-4);
}

TEST(MediaAudioRenderer, LevelsFollowTheMixAndEmptyStretchesAreSilent) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "tone.mp4", {.frames = 60, .tone = true}); // 2 s
    auto asset = Asset::open(dir / "tone.mp4");
    Composition composition;
    CompositionTrack& track = composition.addMutableTrack(AssetTrack::Kind::audio);
    lay(track, asset, 0, 1, 1, 1); // silence, then one second of tone
    AudioMixInputParameters levels(track.trackID());
    levels.setVolume(0.5f, t600(1.5));
    AudioRenderer renderer(composition, AudioMix{{levels}});
    auto sound = renderer.render(0, 96000);
    EXPECT_LT(level(sound, 0, 47000), 1e-4);
    double full = level(sound, 49000, 71000), half = level(sound, 73000, 95000);
    EXPECT_GT(full, 0.3);
    EXPECT_NEAR(half / full, 0.5, 0.02);
    // The same stretch rendered out of order, in a fresh jump, gives the same samples.
    auto again = renderer.render(72000, 2400);
    for (std::size_t i = 0; i < again.size(); ++i) ASSERT_NEAR(again[i], sound[2 * 72000 + i], 1e-3) << i;
}

// A source a read error ends while its segment still wants sound is told apart: from a file that ends where its
// index says (broken before it was opened), and from one with a moment it cannot decode.
TEST(MediaAudioRenderer, TellsASourceCutShortByAReadError) {
    using TestSupport::SoundDamage;
    struct Case {
        const char* name;
        std::optional<SoundDamage> damage;
        bool beforeOpening;
        bool cutShort;
    };
    const Case cases[] = {
        {"whole", std::nullopt, false, false},
        {"packets overwritten", SoundDamage::packetsOverwritten, false, false},
        {"broken before it was opened", SoundDamage::fragmentHeaderBroken, true, false},
        {"broken after it was opened", SoundDamage::fragmentHeaderBroken, false, true},
    };
    TestSupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "tone.m4a";
        TestSupport::writeFragmentedTone(file, c.beforeOpening ? c.damage : std::nullopt);
        auto asset = Asset::open(file);
        if (c.damage && !c.beforeOpening) TestSupport::damage(file, *c.damage);
        Composition composition;
        CompositionTrack& track = composition.addMutableTrack(AssetTrack::Kind::audio);
        const AssetTrack* sound = asset->firstTrack(AssetTrack::Kind::audio);
        ASSERT_TRUE(sound);
        track.insertTimeRange(sound->timeRange, asset, sound->trackID, MediaTime::zero());
        AudioRenderer renderer(composition, std::nullopt);
        for (int chunk = 0; chunk < 30; ++chunk) renderer.render(chunk * 4800, 4800);
        ASSERT_EQ(renderer.cutShort().has_value(), c.cutShort);
        if (c.cutShort) {
            EXPECT_EQ(renderer.cutShort()->file, file);
        }
    }
}

// Frames that other frames do not refer to are passed over on the way to a time they do not show at: whatever the
// jump, back or ahead, near a key frame or far from one, the frame shown is the one of that time.
TEST(MediaVideoFrameSource, AJumpThroughAMovieWithReorderedFramesShowsTheFrameOfItsTime) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "plain.mp4", {.frames = 90});
    for (bool pyramid : {false, true}) {
        SCOPED_TRACE(pyramid ? "middle frames referred to" : "no middle frame referred to");
        fs::path movie = writeReorderedMovie(dir / "plain.mp4", pyramid);
        ASSERT_FALSE(movie.empty());
        auto asset = Asset::open(movie);
        Composition composition;
        CompositionTrack& track = composition.addMutableTrack(AssetTrack::Kind::video);
        lay(track, asset, 0, 3, 0, 1);
        for (auto reach : {VideoTrackDecoder::Reach::decodingThrough, VideoTrackDecoder::Reach::seekingToKeyFrames}) {
            VideoFrameSource source(composition, VideoTrackDecoder::Pictures::bgra, reach);
            for (int frame : {75, 10, 59, 60, 61, 30, 89, 1, 0, 45, 46, 52, 88, 62, 63, 64, 66, 20, 70}) {
                EXPECT_EQ(shownIndex(source, MediaTime(frame, 30)), frame) << "frame " << frame;
                EXPECT_EQ(shownIndex(source, MediaTime(frame * 20 + 7, 600)), frame) << "within frame " << frame;
            }
        }
    }
}

// A player stops the decoding of a picture it no longer wants (a seek replaced it): the walk throws rather than
// shows anything, and whatever the decoder got to, the next walk, back or ahead, shows the frame of its time.
TEST(MediaVideoFrameSource, AStoppedWalkShowsNothingAndTheNextOneTheFrameOfItsTime) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.frames = 90}); // a key frame every 30 frames
    // Frames passed over on the way to the stopped walk's time may be the ones a nearer time shows.
    fs::path reordered = writeReorderedMovie(dir / "movie.mp4", false);
    ASSERT_FALSE(reordered.empty());
    std::stop_source stopped;
    stopped.request_stop();
    struct Case {
        int stoppedAt; // the frame the stopped walk went for, from frame 10
        std::vector<int> then;
    };
    const std::vector<Case> cases{
        {40, {40, 41}},                 // ahead within reach: stopped before decoding a frame
        {12, {11, 12}},                 // ... then less far
        {80, {80, 85}},                 // far ahead: stopped on the key frame a seek landed on (60)
        {80, {50, 65}},                 // ... then back before that key frame, and ahead past it
        {5, {5, 29}},                   // back: stopped after the seek to frame 0
        {5, {2, 70}},   {80, {62, 79}}, // frames between the key frame and the stopped walk's time
        {88, {69, 70}},
    };
    Composition composition;
    for (const fs::path& movie : {dir / "movie.mp4", reordered}) {
        SCOPED_TRACE(movie.filename().string());
        composition = Composition();
        CompositionTrack& track = composition.addMutableTrack(AssetTrack::Kind::video);
        lay(track, Asset::open(movie), 0, 3, 0, 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "stopped on the way to " << c.stoppedAt);
            VideoFrameSource source(composition);
            ASSERT_EQ(shownIndex(source, MediaTime(10, 30)), 10);
            EXPECT_THROW(source.framesAt(MediaTime(c.stoppedAt, 30), {}, 0, VideoTrackDecoder::Pictures::bgra,
                                         stopped.get_token()),
                         DecodingStopped);
            for (int frame : c.then) EXPECT_EQ(shownIndex(source, MediaTime(frame, 30)), frame) << "frame " << frame;
        }
    }
    // A stop that comes once the frame is there changes nothing.
    VideoFrameSource source(composition);
    ASSERT_EQ(shownIndex(source, MediaTime(10, 30)), 10);
    auto frames = source.framesAt(MediaTime(10, 30), {}, 0, VideoTrackDecoder::Pictures::bgra, stopped.get_token());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(TestSupport::frameIndex(frames[0].image), 10);
}

// A viewer jumping ahead, within the reach of decoding through, seeks when a key frame on the way spares half a
// second of decoding or more; a walk through the output (an export) decodes through instead, reading each packet once.
TEST(MediaVideoFrameSource, AViewerJumpingAheadSeeksToAKeyFrameOnTheWayWhenThatSparesDecoding) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.frames = 90}); // a key frame every 30 frames
    Composition composition;
    CompositionTrack& track = composition.addMutableTrack(AssetTrack::Kind::video);
    lay(track, Asset::open(dir / "movie.mp4"), 0, 3, 0, 1);
    struct Case {
        int from, to;
        int viewerSeeks;
    };
    const std::vector<Case> cases{
        {5, 50, 1},  // the key frame at 30 spares 24 frames
        {10, 59, 1}, // ... 19
        {40, 75, 1}, // the one at 60
        {5, 25, 0},  // no key frame on the way
        {20, 40, 0}, // the one at 30 spares 8 frames only
        {50, 88, 0}, // the one at 60 spares 9
    };
    for (const Case& c : cases) {
        for (auto reach : {VideoTrackDecoder::Reach::decodingThrough, VideoTrackDecoder::Reach::seekingToKeyFrames}) {
            bool viewer = reach == VideoTrackDecoder::Reach::seekingToKeyFrames;
            SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << (viewer ? " for a viewer" : ""));
            VideoFrameSource source(composition, VideoTrackDecoder::Pictures::bgra, reach);
            ASSERT_EQ(shownIndex(source, MediaTime(c.from, 30)), c.from);
            std::int64_t seeks = source.statistics().seeks;
            EXPECT_EQ(shownIndex(source, MediaTime(c.to, 30)), c.to);
            EXPECT_EQ(shownIndex(source, MediaTime(c.to + 1, 30)), c.to + 1);
            EXPECT_EQ(source.statistics().seeks - seeks, viewer ? c.viewerSeeks : 0);
        }
    }
}

TEST(MediaVideoFrameSource, ACutOffFragmentedMovieStillPlaysBackAndForth) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "plain.mp4", {.frames = 150});
    ASSERT_EQ(TestSupport::runFfmpeg(QStringList{"-i", TestSupport::arg(dir / "plain.mp4"), "-c", "copy"} +
                                     TestSupport::fragmentedMp4Flags() +
                                     QStringList{TestSupport::arg(dir / "take.mp4")}),
              "");
    fs::resize_file(dir / "take.mp4", fs::file_size(dir / "take.mp4") * 7 / 10);
    auto asset = Asset::open(dir / "take.mp4");
    double length = asset->firstTrack(AssetTrack::Kind::video)->timeRange.duration.seconds();
    EXPECT_GT(length, 2.0);
    EXPECT_LT(length, 4.5);
    Composition composition;
    CompositionTrack& track = composition.addMutableTrack(AssetTrack::Kind::video);
    lay(track, asset, 0, 2, 0, 1);
    VideoFrameSource source(composition);
    EXPECT_EQ(shownIndex(source, MediaTime(45, 30)), 45);
    EXPECT_EQ(shownIndex(source, MediaTime(10, 30)), 10);
    EXPECT_EQ(shownIndex(source, MediaTime(59, 30)), 59);
}
