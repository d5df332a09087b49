#include "CaptureEngine/Movie/FragmentedMP4Writer.h"
#include "CaptureEngine/Movie/FrameGrid.h"
#include "Platform/files/FileWriting.h"
#include "Platform/foundation/HostClock.h"
#include "tests/support/BlockOn.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/SyntheticMedia.h"
#include "tests/support/TakeMovieChecks.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <sys/resource.h>
#include <thread>

using namespace std::chrono_literals;
using CaptureEngine::FragmentedMP4Writer;
using CaptureEngine::FrameGrid;
using CaptureEngine::PauseClock;
using Platform::HostClock;
using Platform::MediaTime;
using TestSupport::probe;
using Writer = FragmentedMP4Writer;

namespace {

MediaTime seconds(double value) { return MediaTime::makeWithSeconds(value, MediaTime::nanosecondTimescale); }
double number(const nlohmann::json& object, const char* key) { return std::stod(object.at(key).get<std::string>()); }

constexpr int width = 64;
constexpr int height = 48;

// One writer on its own queue, as the screen capturer and the facecam capture set them up.
struct WriterTake {
    TestSupport::TempDir dir;
    std::filesystem::path path;
    std::shared_ptr<Platform::SerialQueue> queue = std::make_shared<Platform::SerialQueue>("test.capture.video");
    std::shared_ptr<PauseClock> clock = std::make_shared<PauseClock>();
    std::unique_ptr<Writer> writer;
    MediaTime start; // host time of the take's first frame, set by the first feed

    enum class Movie { screen, screenWithMicOnly, facecam };

    explicit WriterTake(Movie movie) {
        if (movie == Movie::facecam) {
            path = dir / "take.facecam.mov";
            writer = std::make_unique<Writer>(path, width, height, queue, Writer::FileType::quickTimeMovie, 30, false,
                                              false, false, clock);
        } else {
            path = dir / "take.mp4";
            writer = std::make_unique<Writer>(path, width, height, queue, Writer::FileType::mpeg4, 30, true, true,
                                              movie == Movie::screen, clock);
        }
    }

    void append(const Platform::PixelBuffer& frame, MediaTime time) {
        queue->sync([&] { writer->append(frame, time); });
    }
    // Frames at 30 per second from `from` up to `to` seconds into the take, each with a mic and a system-audio
    // buffer of the same span, delivered in real time as a capture delivers them: the heartbeat and the tail frame
    // read the real clock, and a live writer drops what comes faster than it can encode.
    void feed(double from, double to, bool audio = true) {
        if (!start.isValid()) start = HostClock::now();
        for (int k = int(std::lround(from * 30)); k < int(std::lround(to * 30)); ++k) {
            MediaTime time = start + seconds(k / 30.0);
            auto wait = (time - HostClock::now()).nanoseconds().value_or(0);
            if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
            append(TestSupport::solidFrame(width, height, uint8_t(k * 7), 80, 160), time);
            if (audio) {
                writer->appendAudio(TestSupport::noiseAudio(1600, 1, 48000, time), Writer::AudioTrack::mic);
                writer->appendAudio(TestSupport::noiseAudio(1600, 2, 48000, time), Writer::AudioTrack::systemAudio);
            }
        }
        queue->sync([] {}); // the audio hops have run
    }
    void finish() { TestSupport::blockOn(writer->finish()); }
};

std::vector<double> videoTimes(const TestSupport::ProbeResult& result) {
    std::vector<double> times;
    for (const auto& packet : result.packetsOf(0)) times.push_back(number(packet, "pts_time"));
    return times;
}

// The time of the first packet of `stream` in each movie fragment.
std::vector<double> fragmentStarts(const std::filesystem::path& path, const TestSupport::ProbeResult& result,
                                   int stream) {
    auto moofs = TestSupport::boxesOfType(path, "moof");
    std::vector<double> starts;
    for (size_t i = 0; i < moofs.size(); ++i) {
        uint64_t end = i + 1 < moofs.size() ? moofs[i + 1].offset : UINT64_MAX;
        for (const auto& packet : result.packetsOf(stream)) {
            uint64_t position = std::stoull(packet.at("pos").get<std::string>());
            if (position > moofs[i].offset && position < end) {
                starts.push_back(number(packet, "pts_time"));
                break;
            }
        }
    }
    return starts;
}

} // namespace

// A grid at 30 fps whose origin is an odd host-clock time: ticks are exact to the nanosecond, and a time is placed
// on the tick nearest to it, the last one at or before it, or the last one strictly before it.
TEST(FrameGrid, PlacesTimesOnItsTicks) {
    const MediaTime origin = MediaTime::fromNanoseconds(1'234'567'891);
    const FrameGrid grid(origin, 30);
    EXPECT_EQ(grid.time(0), origin);
    EXPECT_EQ(grid.time(3), origin + MediaTime(100'000'000, 1'000'000'000));
    EXPECT_EQ(grid.time(1), origin + MediaTime(33'333'333, 1'000'000'000));
    EXPECT_EQ(grid.offset(45), MediaTime(3, 2));

    const struct {
        int64_t nanoseconds; // after the origin
        int64_t nearest;
        int64_t atOrBefore;
        int64_t before;
    } cases[] = {
        {0, 0, 0, -1},
        {1, 0, 0, 0},
        {16'666'666, 0, 0, 0},
        {16'666'667, 1, 0, 0},
        {33'333'333, 1, 0, 0},
        {33'333'334, 1, 1, 1},
        {100'000'000, 3, 3, 2},
        {-1, 0, -1, -1},
        {-20'000'000, -1, -1, -1},
        {3'600'000'000'000, 108'000, 108'000, 107'999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nanoseconds);
        const MediaTime time = origin + MediaTime::fromNanoseconds(c.nanoseconds);
        EXPECT_EQ(grid.nearest(time), c.nearest);
        EXPECT_EQ(grid.atOrBefore(time), c.atOrBefore);
        EXPECT_EQ(grid.before(time), c.before);
    }
}

TEST(FragmentedMP4Writer, ScreenMovieHoldsVideoMicAndSystemAudioInFragmentsEveryOneAndAHalfSeconds) {
    WriterTake take(WriterTake::Movie::screen);
    take.feed(0.0, 3.2);
    take.finish();

    auto result = probe(take.path);
    ASSERT_TRUE(result.opened) << result.errors;
    ASSERT_EQ(result.streams.size(), 3u);
    const auto& video = result.streams[0];
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["has_b_frames"], 0);
    EXPECT_EQ(video.value("color_primaries", ""), "bt709");
    EXPECT_EQ(video.value("color_transfer", ""), "bt709");
    EXPECT_EQ(video.value("color_space", ""), "bt709");
    EXPECT_EQ(video["width"], width);
    struct Audio {
        int index;
        int channels;
        int bitRate;
    };
    for (auto [index, channels, bitRate] : {Audio{1, 1, 96000}, Audio{2, 2, 160000}}) {
        const auto& audio = result.streams[size_t(index)];
        EXPECT_EQ(audio["codec_name"], "aac") << index;
        EXPECT_EQ(audio["sample_rate"], "48000") << index;
        EXPECT_EQ(audio["channels"], channels) << index;
        EXPECT_NEAR(number(audio, "bit_rate"), bitRate, bitRate * 0.25) << index;
        EXPECT_NEAR(result.packetSpanSeconds(index), 3.2, 0.1) << index;
    }
    auto starts = fragmentStarts(take.path, result, 0);
    ASSERT_GE(starts.size(), 3u);
    // Each fragment starts with the first frame at or after its 1.5 s mark (a frame the encoder could not take in
    // time may be missing, as in any live take).
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_GE(starts[i], 1.5 * double(i) - 0.001) << "fragment " << i;
        EXPECT_LT(starts[i], 1.5 * double(i) + 0.15) << "fragment " << i;
    }
}

TEST(FragmentedMP4Writer, FacecamMovieIsAnUntaggedQuickTimeMovieWithOneVideoTrack) {
    WriterTake take(WriterTake::Movie::facecam);
    take.feed(0.0, 2.0, false);
    take.finish();

    auto result = probe(take.path);
    ASSERT_TRUE(result.opened) << result.errors;
    EXPECT_EQ(result.format["tags"].value("major_brand", ""), "qt  ");
    ASSERT_EQ(result.streams.size(), 1u);
    EXPECT_EQ(result.streams[0]["codec_name"], "h264");
    EXPECT_EQ(result.streams[0]["has_b_frames"], 0);
    EXPECT_FALSE(result.streams[0].contains("color_primaries"));
    EXPECT_FALSE(result.streams[0].contains("color_transfer"));
    EXPECT_FALSE(result.streams[0].contains("color_space"));
    EXPECT_EQ(TestSupport::boxesOfType(take.path, "moof").size(), 2u);
}

TEST(FragmentedMP4Writer, PausesAreCutOutOfTheTimeLine) {
    WriterTake take(WriterTake::Movie::screen);
    take.feed(0.0, 1.5);
    take.clock->pause(take.start + seconds(1.5));
    take.feed(1.5, 3.5); // all of it dropped
    take.clock->resume(take.start + seconds(3.5));
    take.feed(3.5, 5.0);
    MediaTime beforeFinish = HostClock::now();
    take.finish();
    EXPECT_EQ(take.writer->sessionStartTime(), take.start);

    auto result = probe(take.path);
    ASSERT_TRUE(result.opened) << result.errors;
    auto times = videoTimes(result);
    ASSERT_GE(times.size(), 60u);
    // 3 s of frames with no gap where the pause was (a live writer may drop a frame, never two seconds), then the
    // tail frame on the last tick before the stop, lasting until the stop, less the pause.
    for (size_t i = 1; i + 1 < times.size(); ++i) EXPECT_LT(times[i] - times[i - 1], 0.2) << i;
    EXPECT_NEAR(times[times.size() - 2], 3.0 - 1.0 / 30, 0.15);
    double stop = (beforeFinish - take.start).seconds() - 2.0;
    EXPECT_GE(result.streamSeconds(0), stop - 0.001);
    EXPECT_LE(result.streamSeconds(0), stop + 0.5);
    EXPECT_GT(times.back(), result.streamSeconds(0) - 1.0 / 30);
    for (int audio : {1, 2}) {
        EXPECT_NEAR(result.packetSpanSeconds(audio), 3.0, 0.1) << audio;
        auto packets = result.packetsOf(audio);
        for (size_t i = 1; i < packets.size(); ++i) {
            ASSERT_NEAR(number(packets[i], "pts_time") - number(packets[i - 1], "pts_time"), 1024.0 / 48000, 1e-6);
        }
    }
}

TEST(FragmentedMP4Writer, APauseBeforeTheFirstFrameMovesTheSessionStart) {
    WriterTake take(WriterTake::Movie::facecam);
    MediaTime first = HostClock::now();
    take.clock->pause(first - seconds(5.0));
    take.clock->resume(first - seconds(3.0));
    EXPECT_FALSE(take.writer->sessionStartTime().isValid());
    take.append(TestSupport::solidFrame(width, height, 0, 0, 0), first);
    EXPECT_EQ(take.writer->sessionStartTime(), first - seconds(2.0));
    take.finish();
}

TEST(FragmentedMP4Writer, DropsFramesThatDoNotAdvanceAndFramesDuringAPause) {
    WriterTake take(WriterTake::Movie::facecam);
    MediaTime base = HostClock::now() - seconds(1.0);
    auto frame = TestSupport::solidFrame(width, height, 10, 20, 30);
    take.append(frame, base);
    take.append(frame, base + seconds(0.1));
    take.append(frame, base + seconds(0.1));  // the same time
    take.append(frame, base + seconds(0.05)); // earlier
    take.clock->pause(base + seconds(0.15));
    take.append(frame, base + seconds(0.2)); // paused
    take.clock->resume(base + seconds(0.25));
    take.append(frame, base + seconds(0.3));
    // Finishing while paused ends the movie where the pause began, with the picture from before it: everything
    // recorded up to the pause stays, the tail on the last tick before it.
    take.clock->pause(base + seconds(0.35));
    take.append(TestSupport::solidFrame(width, height, 200, 20, 30), base + seconds(0.4)); // paused
    take.finish();

    auto result = probe(take.path);
    auto times = videoTimes(result);
    ASSERT_EQ(times.size(), 4u);
    EXPECT_NEAR(times[0], 0.0, 1e-6);
    EXPECT_NEAR(times[1], 0.1, 1e-4);
    EXPECT_NEAR(times[2], 0.2, 1e-4);
    EXPECT_NEAR(times[3], 7.0 / 30, 1e-4);
    EXPECT_NEAR(result.streamSeconds(0), 0.25, 1e-4);
}

TEST(FragmentedMP4Writer, HeartbeatRepeatsTheLastFrameOfAStillScreen) {
    WriterTake take(WriterTake::Movie::facecam);
    take.append(TestSupport::solidFrame(width, height, 10, 20, 30), HostClock::now());
    std::this_thread::sleep_for(5s);
    take.finish();

    auto times = videoTimes(probe(take.path));
    // The frame, a repeat at each second's tick that finds the last frame more than 0.9 s old, and the tail at the
    // stop. A tick that runs late makes the next one find a younger frame and skip.
    ASSERT_GE(times.size(), 5u);
    ASSERT_LE(times.size(), 7u);
    for (size_t i = 1; i + 1 < times.size(); ++i) {
        EXPECT_GT(times[i] - times[i - 1], 0.9) << i;
        EXPECT_LT(times[i] - times[i - 1], 2.1) << i;
    }
    EXPECT_NEAR(times.back(), 5.0, 0.3);
}

TEST(FragmentedMP4Writer, AudioBeforeTheFirstFrameIsDroppedAndAudioStraddlingItIsTrimmed) {
    struct Case {
        const char* name;
        bool beforeFirstFrame; // the early buffer reaches the writer before the first frame
        double firstSound;
    };
    const Case cases[] = {{"dropped", true, 0.5}, {"trimmed", false, 1024.0 / 48000}};
    for (const auto& c : cases) {
        WriterTake take(WriterTake::Movie::screenWithMicOnly);
        MediaTime first = HostClock::now() - seconds(1.0);
        auto early = TestSupport::toneFloat(24000, 1, 48000, first - seconds(0.2)); // until 0.3 s into the movie
        if (c.beforeFirstFrame) take.writer->appendAudio(early, Writer::AudioTrack::mic);
        take.queue->sync([] {});
        take.append(TestSupport::solidFrame(width, height, 0, 0, 0), first);
        if (!c.beforeFirstFrame) take.writer->appendAudio(early, Writer::AudioTrack::mic);
        take.writer->appendAudio(TestSupport::toneFloat(24000, 1, 48000, first + seconds(0.5)),
                                 Writer::AudioTrack::mic);
        // A track the writer was not made with ignores its buffers.
        take.writer->appendAudio(TestSupport::toneFloat(24000, 2, 48000, first), Writer::AudioTrack::systemAudio);
        take.finish();

        auto result = probe(take.path);
        ASSERT_TRUE(result.opened) << c.name << ": " << result.errors;
        ASSERT_EQ(result.streams.size(), 2u) << c.name;
        auto packets = result.packetsOf(1);
        ASSERT_FALSE(packets.empty()) << c.name;
        EXPECT_EQ(number(packets.front(), "pts_time"), 0.0) << c.name;
        EXPECT_NEAR(TestSupport::firstSoundSeconds(TestSupport::decodedAudio(take.path)), c.firstSound, 0.01) << c.name;
    }
}

// The screen stream runs before the take starts recording, and its sources stop a while after the take stopped:
// the movie spans the take alone, picture and sound alike.
TEST(FragmentedMP4Writer, TheMovieSpansFromTheSessionOpeningToItsEnd) {
    WriterTake take(WriterTake::Movie::screenWithMicOnly);
    take.writer->holdFramesUntilOpened();
    MediaTime base = HostClock::now() - seconds(2.0);
    take.append(TestSupport::solidFrame(width, height, 250, 0, 0), base);
    take.append(TestSupport::solidFrame(width, height, 0, 250, 0), base + seconds(0.1));
    take.writer->appendAudio(TestSupport::toneFloat(4800, 1, 48000, base), Writer::AudioTrack::mic);
    take.queue->sync([] {});
    EXPECT_FALSE(take.writer->sessionStartTime().isValid()) << "frames before the opening wait";

    take.writer->openSession(base + seconds(0.5));
    take.append(TestSupport::solidFrame(width, height, 0, 0, 250), base + seconds(0.6));
    take.writer->endSessionAt(base + seconds(0.8));
    // Delivered after the stop, as a sound source delivers what it recorded: the part before the stop stays.
    take.writer->appendAudio(TestSupport::toneFloat(24000, 1, 48000, base + seconds(0.5)), Writer::AudioTrack::mic);
    take.append(TestSupport::solidFrame(width, height, 250, 250, 250), base + seconds(0.9));
    take.writer->appendAudio(TestSupport::toneFloat(4800, 1, 48000, base + seconds(0.9)), Writer::AudioTrack::mic);
    EXPECT_EQ(take.writer->sessionStartTime(), base + seconds(0.5));
    take.finish();

    auto result = probe(take.path);
    auto times = videoTimes(result);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 0.0, 1e-6);
    EXPECT_NEAR(times[1], 0.1, 1e-4);
    EXPECT_NEAR(times[2], 8.0 / 30, 1e-4) << "the tail stands on the last tick before the end";
    EXPECT_NEAR(result.streamSeconds(0), 0.3, 1e-4) << "and lasts until the end";
    auto first = TestSupport::firstFrameRGB(take.path);
    ASSERT_GE(first.size(), 3u);
    EXPECT_GT(first[1], 200) << "the movie opens on the latest picture before it began";
    EXPECT_LT(first[0], 50);
    auto sound = TestSupport::decodedAudio(take.path);
    EXPECT_NEAR(sound.size() / 48000.0, 0.3, 0.03) << "the sound stops with the picture";
    EXPECT_NEAR(TestSupport::firstSoundSeconds(sound), 0.0, 0.03);
}

// Frames come a little early or late, and a pause cuts out a time that is no whole number of frames: every frame
// still stands on a tick of 30 fps from the movie's start, and the movie ends at the stop, on its last frame when
// that came within a tick of the stop, or on a repeat of it on the last tick before the stop. The screen movie and
// the facecam movie alike.
TEST(FragmentedMP4Writer, FramesStandOnTheMoviesTicksAndTheMovieEndsAtTheStop) {
    const struct {
        const char* name;
        WriterTake::Movie movie;
        double stopAfterLastFrame; // seconds
        size_t tailFrames;
    } cases[] = {
        {"screen, stopped a while after its last frame", WriterTake::Movie::screen, 0.41, 1},
        {"screen, stopped within a tick of its last frame", WriterTake::Movie::screen, 0.02, 0},
        {"facecam, stopped a while after its last frame", WriterTake::Movie::facecam, 0.41, 1},
        {"facecam, stopped within a tick of its last frame", WriterTake::Movie::facecam, 0.02, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriterTake take(c.movie);
        const MediaTime base = HostClock::now() - seconds(10.0);
        // Frames at 30 per second, each up to 10 ms early or late, on either side of a pause of 11.1 frames.
        const int jitterMs[] = {0, 9, -10, 4, 10, -7, 8, -9, 2, 10, -3, 6};
        const double pauseStart = 11.5 / 30;
        const double pause = 0.37;
        auto frameAt = [&](int k) { return k / 30.0 + jitterMs[k % 12] / 1000.0; };
        const double stop = 34 / 30.0 + c.stopAfterLastFrame;
        // The stop is known first, so no heartbeat of a slow machine adds a frame to the ones below.
        take.writer->endSessionAt(base + seconds(stop));
        for (int k = 0; k <= 34; ++k) {
            if (k == 12) take.clock->pause(base + seconds(pauseStart));
            if (k == 23) take.clock->resume(base + seconds(pauseStart + pause));
            if (k >= 12 && k < 23) continue;
            take.append(TestSupport::solidFrame(width, height, uint8_t(k * 7), 80, 160), base + seconds(frameAt(k)));
        }
        take.finish();

        const auto result = probe(take.path);
        const auto times = videoTimes(result);
        EXPECT_EQ(times.size(), 24 + c.tailFrames);
        TestSupport::expectFramesOnTheTakesTicks(take.path, 30);
        EXPECT_NEAR(result.streamSeconds(0), stop - pause, 1e-4);
        EXPECT_NEAR(times[23], 23 / 30.0, 1e-4) << "the frames after the pause follow on without a gap";
        EXPECT_GT(times.back(), result.streamSeconds(0) - 1.0 / 30);
    }
}

// A still screen with sound: the sound reaches a cut before the writer's clock does and cuts the fragment first.
// The picture the clock repeats at the cut still goes into a fragment cut at once, not into the next one 1.5 s
// later, so a take killed before the next cut keeps its still picture up to the cut, not only its sound.
TEST(FragmentedMP4Writer, AStillPictureReachesTheCutWhenTheSoundCutTheFragmentFirst) {
    WriterTake take(WriterTake::Movie::screenWithMicOnly);
    take.writer->cutFragmentsOnClock();
    take.start = HostClock::now();
    take.append(TestSupport::solidFrame(width, height, 10, 20, 30), take.start);
    // Sound in 20 ms buffers in real time, as a live source sends it, past the next cut at 3 s.
    for (int k = 0; k < 165; ++k) {
        const MediaTime time = take.start + seconds(k * 0.02);
        const auto wait = (time - HostClock::now()).nanoseconds().value_or(0);
        if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
        take.writer->appendAudio(TestSupport::toneFloat(960, 1, 48000, time), Writer::AudioTrack::mic);
    }
    take.finish();

    const auto result = probe(take.path);
    auto position = [](const nlohmann::json& packet) { return std::stoull(packet.at("pos").get<std::string>()); };
    std::optional<uint64_t> atTheCut;
    for (const auto& packet : result.packetsOf(0))
        if (!atTheCut && number(packet, "pts_time") >= 1.5) atTheCut = position(packet);
    ASSERT_TRUE(atTheCut.has_value());
    // The fragment that holds it: the sound in it ends about when the clock came to the cut.
    uint64_t from = 0, to = UINT64_MAX;
    for (const auto& moof : TestSupport::boxesOfType(take.path, "moof")) {
        if (moof.offset < *atTheCut) from = moof.offset;
        if (moof.offset > *atTheCut) to = std::min<uint64_t>(to, moof.offset);
    }
    double soundInIt = 0;
    for (const auto& packet : result.packetsOf(1))
        if (position(packet) > from && position(packet) < to)
            soundInIt = std::max(soundInIt, number(packet, "pts_time"));
    EXPECT_GT(soundInIt, 1.4);
    EXPECT_LT(soundInIt, 2.5) << "the picture at the cut waited for the next one";
}

TEST(FragmentedMP4Writer, RefusesAnExistingFileAndLeavesItUntouched) {
    TestSupport::TempDir dir;
    auto queue = std::make_shared<Platform::SerialQueue>("test.exists");
    for (auto [name, type] :
         {std::pair{"a.mp4", Writer::FileType::mpeg4}, std::pair{"a.facecam.mov", Writer::FileType::quickTimeMovie}}) {
        auto path = dir / name;
        std::ofstream(path) << "an earlier take";
        EXPECT_THROW(Writer(path, width, height, queue, type, 30, true, true, true, nullptr), Platform::FileError)
            << name;
        EXPECT_EQ(Platform::readFile(path), "an earlier take") << name;
    }
}

TEST(FragmentedMP4Writer, SecondFinishReturnsAtOnceAndLaterMediaIsIgnored) {
    WriterTake take(WriterTake::Movie::facecam);
    take.feed(0.0, 0.5, false);
    take.finish();
    auto size = std::filesystem::file_size(take.path);
    take.append(TestSupport::solidFrame(width, height, 0, 0, 0), HostClock::now());
    take.finish();
    EXPECT_EQ(std::filesystem::file_size(take.path), size);
}

TEST(FragmentedMP4Writer, AWriteFailureFailsLaterAppendsAndTheFinishWithTheUnderlyingMessage) {
    TestSupport::TempDir dir;
    auto path = dir / "full.mp4";
    auto queue = std::make_shared<Platform::SerialQueue>("test.full");
    // The file size limit stands in for a full disk: writes past it fail with EFBIG instead of a signal.
    struct rlimit original;
    getrlimit(RLIMIT_FSIZE, &original);
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {256 * 1024, original.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);

    Writer writer(path, 256, 192, queue, Writer::FileType::mpeg4, 30, true, false, false, nullptr);
    MediaTime base = HostClock::now() - seconds(10.0);
    std::optional<Writer::WriterError> appendError;
    for (int k = 0; k < 300 && !appendError; ++k) {
        try {
            queue->sync(
                [&] { writer.append(TestSupport::noiseFrame(256, 192, unsigned(k)), base + MediaTime(k, 30)); });
        } catch (const Writer::WriterError& error) {
            appendError = error;
        }
        std::this_thread::sleep_for(2ms);
    }
    std::string finishError;
    try {
        TestSupport::blockOn(writer.finish());
    } catch (const Writer::WriterError& error) {
        finishError = error.what();
    }
    setrlimit(RLIMIT_FSIZE, &original);
    signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(appendError.has_value());
    const std::string expected = "asset writer failed: write a movie fragment failed: File too large";
    EXPECT_EQ(std::string(appendError->what()).substr(0, expected.size()), expected) << appendError->what();
    EXPECT_EQ(finishError.substr(0, expected.size()), expected) << finishError;
}

TEST(FragmentedMP4Writer, WriterErrorNamesTheUnderlyingFailure) {
    EXPECT_STREQ(Writer::WriterError(std::string("disk gone")).what(), "asset writer failed: disk gone");
    EXPECT_STREQ(Writer::WriterError(std::nullopt).what(), "asset writer failed: unknown error");
}

// A file cut off anywhere keeps every fragment completed before the cut.
TEST(FragmentedMP4Writer, ACutOffFileKeepsEveryCompletedFragment) {
    WriterTake take(WriterTake::Movie::screen);
    take.feed(0.0, 3.2);
    take.finish();
    auto whole = probe(take.path);
    auto moofs = TestSupport::boxesOfType(take.path, "moof");
    ASSERT_EQ(moofs.size(), 3u);

    struct Cut {
        const char* name;
        uint64_t bytes;
        size_t completedFragments;
    };
    const Cut cuts[] = {
        {"inside the second fragment's header", moofs[1].offset + 20, 1},
        {"inside the second fragment's data", moofs[2].offset - 100, 1},
        {"right after the second fragment", moofs[2].offset, 2},
    };
    for (const auto& cut : cuts) {
        auto copy = take.dir / "cut.mp4";
        std::filesystem::copy_file(take.path, copy, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(copy, cut.bytes);
        auto result = probe(copy);
        ASSERT_TRUE(result.opened) << cut.name << ": " << result.errors;
        uint64_t completedEnd = moofs[std::min(cut.completedFragments, moofs.size() - 1)].offset;
        for (int stream : {0, 1, 2}) {
            size_t completed = 0;
            for (const auto& packet : whole.packetsOf(stream)) {
                if (std::stoull(packet.at("pos").get<std::string>()) < completedEnd) ++completed;
            }
            auto kept = result.packetsOf(stream);
            EXPECT_GE(kept.size(), completed) << cut.name << ", stream " << stream;
            for (size_t i = 0; i < std::min(kept.size(), completed); ++i) {
                EXPECT_EQ(kept[i]["pts"], whole.packetsOf(stream)[i]["pts"]) << cut.name;
            }
        }
        // Samples of a partly written fragment that lie before the cut may be read too.
        EXPECT_GE(result.packetSpanSeconds(0), 1.5 * double(cut.completedFragments) - 0.05) << cut.name;
    }
}

// The writer of a process that dies keeps what it wrote: a child process writes a take in real time until it is
// killed.
TEST(FragmentedMP4Writer, AKilledWriterLeavesAReadableFile) {
    TestSupport::TempDir dir;
    auto path = dir / "killed.mp4";
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PALLIMOR_WRITER_CHILD_OUTPUT", QString::fromStdString(path.string()));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FragmentedMP4WriterChild.WritesUntilKilled"});
    ASSERT_TRUE(child.waitForStarted());
    while (!child.readAllStandardOutput().contains("writing") && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
    }
    std::this_thread::sleep_for(3600ms);
    child.kill(); // SIGKILL: no chance to finish anything
    child.waitForFinished();

    auto result = probe(path);
    ASSERT_TRUE(result.opened) << result.errors;
    EXPECT_EQ(result.streams.size(), 2u);
    EXPECT_GE(result.packetSpanSeconds(0), 1.4);
    EXPECT_GE(result.packetSpanSeconds(1), 1.4);
}

TEST(FragmentedMP4WriterChild, WritesUntilKilled) {
    const char* output = std::getenv("PALLIMOR_WRITER_CHILD_OUTPUT");
    if (!output) GTEST_SKIP() << "runs only as the child of AKilledWriterLeavesAReadableFile";
    auto queue = std::make_shared<Platform::SerialQueue>("child.video");
    // Little data a fragment (a small picture and the microphone), so nothing reaches the file unless each
    // fragment is handed to the kernel when it is complete.
    Writer writer(output, width, height, queue, Writer::FileType::mpeg4, 30, true, true, false,
                  std::make_shared<PauseClock>());
    bool announced = false;
    for (int k = 0; k < 30 * 60; ++k) { // the parent kills it long before a minute is over
        MediaTime now = HostClock::now();
        queue->sync([&] { writer.append(TestSupport::solidFrame(width, height, uint8_t(k), 0, 0), now); });
        writer.appendAudio(TestSupport::toneFloat(1600, 1, 48000, now), Writer::AudioTrack::mic);
        if (!announced) {
            std::printf("writing\n");
            std::fflush(stdout);
            announced = true;
        }
        std::this_thread::sleep_for(33ms);
    }
}
