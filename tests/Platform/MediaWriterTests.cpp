#include "Platform/files/FileWriting.h"
#include "Platform/media/encoding/MediaWriter.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/SyntheticMedia.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <signal.h>
#include <sys/resource.h>
#include <thread>

using namespace std::chrono_literals;
using Platform::AudioBuffer;
using Platform::AudioEncoder;
using Platform::MediaMuxer;
using Platform::MediaTime;
using Platform::MediaWriter;
using Platform::VideoEncoder;
using TestSupport::probe;

namespace {

void waitUntilReady(const MediaWriter& writer, MediaWriter::TrackID track) {
    while (!writer.isReadyForMoreMediaData(track)) std::this_thread::sleep_for(1ms);
}

void finish(MediaWriter& writer) {
    std::promise<void> done;
    writer.finishWriting([&] { done.set_value(); });
    done.get_future().wait();
}

MediaTime soundTime(double value) { return MediaTime::makeWithSeconds(value, 48000); }

double number(const nlohmann::json& object, const char* key) { return std::stod(object.at(key).get<std::string>()); }

// Appends `duration` seconds of noise from `start` in buffers of `bufferFrames`, as a live source would.
void appendNoise(MediaWriter& writer, MediaWriter::TrackID track, double start, double duration, int bufferFrames,
                 int channels = 1) {
    const auto total = std::int64_t(duration * 48000);
    for (std::int64_t frame = 0; frame < total; frame += bufferFrames) {
        waitUntilReady(writer, track);
        writer.appendAudio(track, TestSupport::noiseAudio(std::min<std::int64_t>(bufferFrames, total - frame), channels,
                                                          48000, soundTime(start + double(frame) / 48000)));
    }
}

// `before` with a 320x180 window at the top-left corner painted anew, told as the next frame of its run.
Platform::PixelBuffer repainted(const Platform::PixelBuffer& before, std::uint64_t frame, unsigned seed) {
    constexpr Platform::PixelChanges::Rows window{0, 180, 0, 320};
    Platform::PixelBuffer after = Platform::PixelBuffer::allocate(before.width, before.height);
    std::memcpy(after.bytes.get(), before.bytes.get(), std::size_t(before.bytesPerRow) * before.height);
    const Platform::PixelBuffer paint = TestSupport::noiseFrame(before.width, before.height, seed);
    for (int y = window.first; y < window.end; ++y)
        std::memcpy(after.row(y), paint.row(y), std::size_t(window.right) * 4);
    after.changes =
        std::make_shared<Platform::PixelChanges>(Platform::PixelChanges{before.changes->run, frame, {window}});
    return after;
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// A source whose first buffers are shorter than the encoder's priming (1024 frames): the part before the track's
// start is cut exactly, so nothing after it moves later.
TEST(MediaWriter, ShortFirstBuffersKeepTheSoundAtItsTime) {
    TestSupport::TempDir dir;
    auto path = dir / "audio.m4a";
    MediaWriter writer(path, {MediaMuxer::Container::m4a, MediaTime::invalid()}, "test.short");
    auto track = writer.addAudioTrack({48000, 1, 96000});
    writer.startWriting();
    writer.startSession(MediaTime::zero());
    const int frames = 480;
    for (int start = 0; start < 48000 / 2; start += frames) {
        waitUntilReady(writer, track);
        MediaTime time(start, 48000);
        writer.appendAudio(track, start < 48000 * 3 / 10
                                      ? Platform::AudioBuffer::ofFloat(std::vector<float>(frames, 0.0f), 1, 48000, time)
                                      : TestSupport::toneFloat(frames, 1, 48000, time));
    }
    finish(writer);
    EXPECT_NEAR(TestSupport::firstSoundSeconds(TestSupport::decodedAudio(path)), 0.3, 0.005);
}

// The voiceover take's file: audio only, 1 s fragments, AAC mono at 96 kbit/s, times counted in frames from zero.
TEST(MediaWriter, WritesAnAudioOnlyM4AInOneSecondFragments) {
    TestSupport::TempDir dir;
    auto path = dir / "take.m4a";
    MediaWriter writer(path, {MediaMuxer::Container::m4a, MediaTime(600, 600)}, "test.voiceover");
    auto track = writer.addAudioTrack({48000, 1, 96000});
    writer.startWriting();
    writer.startSession(MediaTime::zero());
    appendNoise(writer, track, 0.0, 3.5, 4096);
    finish(writer);
    ASSERT_EQ(writer.status(), MediaWriter::Status::completed);

    auto result = probe(path);
    ASSERT_TRUE(result.opened) << result.errors;
    EXPECT_EQ(result.format["tags"].value("major_brand", ""), "M4A ");
    ASSERT_EQ(result.streams.size(), 1u);
    EXPECT_EQ(result.streams[0]["codec_name"], "aac");
    EXPECT_EQ(result.streams[0]["sample_rate"], "48000");
    EXPECT_EQ(result.streams[0]["channels"], 1);
    EXPECT_NEAR(number(result.streams[0], "bit_rate"), 96000, 96000 * 0.25);
    EXPECT_EQ(number(result.packets[0], "pts_time"), 0.0);
    EXPECT_NEAR(result.packetSpanSeconds(0), 3.5, 0.05);
    EXPECT_EQ(TestSupport::boxesOfType(path, "moof").size(), 4u);
}

TEST(MediaWriter, TagsOnlyTheColourItWasAskedForAndConvertsWithTheMatchingMatrix) {
    struct Case {
        VideoEncoder::ColorTags tags;
        const char* primaries; // ffprobe leaves the field out when untagged
    };
    const Case cases[] = {{VideoEncoder::ColorTags::bt709, "bt709"}, {VideoEncoder::ColorTags::untagged, nullptr}};
    for (const auto& c : cases) {
        TestSupport::TempDir dir;
        auto path = dir / "colour.mp4";
        MediaWriter writer(path, {MediaMuxer::Container::mpeg4, MediaTime(3, 2)}, "test.colour");
        auto track = writer.addVideoTrack({64, 48, 30, c.tags});
        writer.startWriting();
        writer.startSession(MediaTime::zero());
        // A saturated colour: a matrix that differs from the tag shifts it well beyond rounding.
        for (int i = 0; i < 3; ++i) {
            waitUntilReady(writer, track);
            writer.appendVideo(track, TestSupport::solidFrame(64, 48, 200, 40, 90), MediaTime(i, 30));
        }
        finish(writer);

        auto result = probe(path);
        ASSERT_TRUE(result.opened) << result.errors;
        const auto& stream = result.streams.at(0);
        EXPECT_EQ(stream["codec_name"], "h264");
        EXPECT_EQ(stream["has_b_frames"], 0);
        if (c.primaries) {
            EXPECT_EQ(stream.value("color_primaries", ""), c.primaries);
            EXPECT_EQ(stream.value("color_transfer", ""), "bt709");
            EXPECT_EQ(stream.value("color_space", ""), "bt709");
        } else {
            EXPECT_FALSE(stream.contains("color_primaries")) << stream.dump();
            EXPECT_FALSE(stream.contains("color_space")) << stream.dump();
        }
        auto rgb = TestSupport::firstFrameRGB(path);
        ASSERT_EQ(rgb.size(), 64u * 48u * 3u);
        size_t centre = (24 * 64 + 32) * 3;
        EXPECT_NEAR(rgb[centre], 200, 5);
        EXPECT_NEAR(rgb[centre + 1], 40, 5);
        EXPECT_NEAR(rgb[centre + 2], 90, 5);
    }
}

TEST(MediaWriter, WritesEachContainerWithItsBrandAndLayout) {
    struct Case {
        MediaMuxer::Container container;
        MediaTime fragmentInterval;
        const char* file;
        const char* brand;
        bool fragments;
    };
    const Case cases[] = {
        {MediaMuxer::Container::mpeg4, MediaTime(3, 2), "a.mp4", "iso5", true},
        {MediaMuxer::Container::quickTimeMovie, MediaTime(3, 2), "a.mov", "qt  ", true},
        {MediaMuxer::Container::m4a, MediaTime(1, 1), "a.m4a", "M4A ", true},
        {MediaMuxer::Container::mpeg4, MediaTime::invalid(), "b.mp4", "isom", false},
    };
    for (const auto& c : cases) {
        TestSupport::TempDir dir;
        auto path = dir / c.file;
        MediaWriter writer(path, {c.container, c.fragmentInterval}, "test.container");
        auto track = writer.addAudioTrack({48000, 2, 160000});
        writer.startWriting();
        writer.startSession(MediaTime::zero());
        appendNoise(writer, track, 0.0, 2.0, 1000, 2);
        finish(writer);

        auto result = probe(path);
        ASSERT_TRUE(result.opened) << c.file << ": " << result.errors;
        EXPECT_EQ(result.format["tags"].value("major_brand", ""), c.brand) << c.file;
        EXPECT_EQ(result.streams.at(0)["channels"], 2) << c.file;
        EXPECT_EQ(TestSupport::boxesOfType(path, "moof").empty(), !c.fragments) << c.file;
        EXPECT_NEAR(result.packetSpanSeconds(0), 2.0, 0.05) << c.file;
    }
}

TEST(MediaWriter, RefusesAnythingAlreadyAtItsPathAndLeavesItUntouched) {
    TestSupport::TempDir dir;
    auto existing = dir / "existing.mp4";
    std::ofstream(existing) << "keep me";
    auto link = dir / "link.mp4";
    std::filesystem::create_symlink(existing, link);
    auto dangling = dir / "dangling.mp4";
    std::filesystem::create_symlink(dir / "nowhere.mp4", dangling);

    for (const auto& path : {existing, link, dangling}) {
        EXPECT_THROW(MediaWriter(path, {MediaMuxer::Container::mpeg4, MediaTime(3, 2)}, "test.exists"),
                     Platform::FileError)
            << path;
    }
    EXPECT_EQ(Platform::readFile(existing), "keep me");
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere.mp4"));
}

// A live source's buffers come with gaps (a dropped buffer), overlaps (the cut of a pause) and jitter; the track
// must stay one continuous run of samples from zero whose sound lies where the sources' times say.
TEST(MediaWriter, AudioFollowsItsTimeLineAcrossGapsOverlapsAndTheSessionStart) {
    struct Buffer {
        double start;
        double duration;
    };
    struct Case {
        const char* name;
        MediaTime sessionStart;
        std::vector<Buffer> buffers;
        double firstSound; // seconds on the track
        double end;
    };
    const double priming = 1024.0 / 48000;
    const Case cases[] = {
        {"a buffer straddling the session start is trimmed", soundTime(1.0), {{0.5, 1.0}, {1.5, 0.5}}, priming, 1.0},
        {"a buffer wholly before the session start is dropped", soundTime(1.0), {{0.2, 0.3}, {1.3, 0.5}}, 0.3, 0.8},
        {"a gap is filled", MediaTime::zero(), {{0.1, 0.5}, {1.2, 0.3}}, 0.1, 1.5},
        {"an overlap is cut", MediaTime::zero(), {{0.1, 1.0}, {0.6, 1.0}}, 0.1, 1.6},
        {"jitter is absorbed", MediaTime::zero(), {{0.1, 0.5}, {0.605, 0.5}}, 0.1, 1.1},
    };
    for (const auto& c : cases) {
        TestSupport::TempDir dir;
        auto path = dir / "audio.m4a";
        MediaWriter writer(path, {MediaMuxer::Container::m4a, MediaTime(1, 1)}, "test.resync");
        auto track = writer.addAudioTrack({48000, 1, 96000});
        writer.startWriting();
        writer.startSession(c.sessionStart);
        for (const auto& buffer : c.buffers) {
            waitUntilReady(writer, track);
            writer.appendAudio(track, TestSupport::toneFloat(std::int64_t(buffer.duration * 48000), 1, 48000,
                                                             soundTime(buffer.start)));
        }
        finish(writer);

        auto result = probe(path);
        ASSERT_TRUE(result.opened) << c.name << ": " << result.errors;
        auto packets = result.packetsOf(0);
        ASSERT_FALSE(packets.empty()) << c.name;
        EXPECT_EQ(number(packets.front(), "pts_time"), 0.0) << c.name;
        double last = number(packets.back(), "pts_time") + number(packets.back(), "duration_time");
        EXPECT_NEAR(last, c.end, 0.025) << c.name;
        for (size_t i = 1; i < packets.size(); ++i) {
            EXPECT_NEAR(number(packets[i], "pts_time") - number(packets[i - 1], "pts_time"), 1024.0 / 48000, 1e-6)
                << c.name << ": packet " << i;
        }
        EXPECT_NEAR(TestSupport::firstSoundSeconds(TestSupport::decodedAudio(path)), c.firstSound, 0.01) << c.name;
    }
}

TEST(MediaWriter, ConvertsAnyInputFormatToTheTrackFormat) {
    struct Case {
        const char* name;
        AudioBuffer buffer;
        int trackChannels;
    };
    const Case cases[] = {
        {"int16 stereo into mono", TestSupport::toneInt16(48000, 2, 48000, MediaTime(1, 10)), 1},
        {"float mono into stereo", TestSupport::toneFloat(48000, 1, 48000, MediaTime(1, 10)), 2},
        {"44.1 kHz into 48 kHz", TestSupport::toneFloat(44100, 2, 44100, MediaTime(1, 10)), 2},
    };
    for (const auto& c : cases) {
        TestSupport::TempDir dir;
        auto path = dir / "audio.m4a";
        MediaWriter writer(path, {MediaMuxer::Container::m4a, MediaTime(1, 1)}, "test.convert");
        auto track = writer.addAudioTrack({48000, c.trackChannels, 96000});
        writer.startWriting();
        writer.startSession(MediaTime::zero());
        writer.appendAudio(track, c.buffer);
        finish(writer);

        auto result = probe(path);
        ASSERT_TRUE(result.opened) << c.name << ": " << result.errors;
        EXPECT_EQ(result.streams.at(0)["channels"], c.trackChannels) << c.name;
        EXPECT_EQ(result.streams.at(0)["sample_rate"], "48000") << c.name;
        EXPECT_NEAR(result.packetSpanSeconds(0), 1.1, 0.03) << c.name; // silence from zero to 0.1 s
    }
}

TEST(MediaWriter, ScalesFramesOfAnotherSizeAndSkipsFramesBeforeTheSessionOrWithoutPixels) {
    TestSupport::TempDir dir;
    auto path = dir / "scaled.mov";
    MediaWriter writer(path, {MediaMuxer::Container::quickTimeMovie, MediaTime(3, 2)}, "test.scale");
    auto track = writer.addVideoTrack({64, 48, 30, VideoEncoder::ColorTags::untagged});
    writer.startWriting();
    writer.startSession(MediaTime(1, 1));
    writer.appendVideo(track, TestSupport::solidFrame(64, 48, 0, 0, 0), MediaTime(1, 2)); // before the session
    writer.appendVideo(track, Platform::PixelBuffer{}, MediaTime(3, 2));                  // no pixels
    waitUntilReady(writer, track);
    writer.appendVideo(track, TestSupport::solidFrame(128, 96, 255, 255, 255), MediaTime(1, 1));
    waitUntilReady(writer, track);
    writer.appendVideo(track, TestSupport::solidFrame(32, 24, 255, 255, 255), MediaTime(2, 1));
    finish(writer);

    auto result = probe(path);
    ASSERT_TRUE(result.opened) << result.errors;
    EXPECT_EQ(result.streams.at(0)["width"], 64);
    EXPECT_EQ(result.streams.at(0)["height"], 48);
    auto packets = result.packetsOf(0);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(number(packets[0], "pts_time"), 0.0);
    auto rgb = TestSupport::firstFrameRGB(path);
    ASSERT_FALSE(rgb.empty());
    EXPECT_GT(rgb[0], 240); // the dropped black frame is not the first
}

// A frame at 0 s and one at 0.5 s, a second of sound: the movie ends where its session was ended, the last frame
// lasting until then however long ago it came, and the sound cut short there but never drawn out. Without an end
// the last frame lasts a nominal frame.
TEST(MediaWriter, AnEndedSessionEndsTheMovieThere) {
    const struct {
        const char* name;
        double end; // seconds; 0 for none
        double videoSeconds;
        double soundSeconds;
    } cases[] = {
        {"no end", 0, 0.5 + 1.0 / 30, 1.0},
        {"long after the last frame", 1.4, 1.4, 1.0},
        {"within a frame of the last frame", 0.51, 0.51, 1.0},
        {"inside the last packet of sound", 0.99, 0.99, 0.99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        auto path = dir / "ended.mp4";
        MediaWriter writer(path, {MediaMuxer::Container::mpeg4, MediaTime(3, 2)}, "test.end");
        auto video = writer.addVideoTrack({64, 48, 30, VideoEncoder::ColorTags::untagged});
        auto sound = writer.addAudioTrack({48000, 1, 96000});
        writer.startWriting();
        writer.startSession(MediaTime(10, 1));
        writer.appendVideo(video, TestSupport::solidFrame(64, 48, 0, 0, 0), MediaTime(10, 1));
        waitUntilReady(writer, video);
        writer.appendVideo(video, TestSupport::solidFrame(64, 48, 255, 255, 255), MediaTime(21, 2));
        appendNoise(writer, sound, 10.0, 1.0, 4800);
        if (c.end > 0) writer.endSession(soundTime(10.0 + c.end));
        finish(writer);

        auto result = probe(path);
        ASSERT_TRUE(result.opened) << result.errors;
        EXPECT_NEAR(result.streamSeconds(0), c.videoSeconds, 1e-4);
        EXPECT_NEAR(result.streamSeconds(1), c.soundSeconds, 1e-4);
    }
}

TEST(MediaWriter, ReportsAFailedWriteWithItsStepAndTheSystemsMessage) {
    TestSupport::TempDir dir;
    auto path = dir / "full.mp4";
    // The file size limit stands in for a full disk: writes past it fail with EFBIG instead of a signal.
    struct rlimit original;
    getrlimit(RLIMIT_FSIZE, &original);
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1024 * 1024, original.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    {
        MediaWriter writer(path, {MediaMuxer::Container::mpeg4, MediaTime(1, 2)}, "test.full");
        auto track = writer.addVideoTrack({256, 192, 30, VideoEncoder::ColorTags::bt709});
        writer.startWriting();
        writer.startSession(MediaTime::zero());
        for (int i = 0; i < 300 && writer.status() == MediaWriter::Status::writing; ++i) {
            waitUntilReady(writer, track);
            writer.appendVideo(track, TestSupport::noiseFrame(256, 192, unsigned(i)), MediaTime(i, 30));
        }
        finish(writer);
        setrlimit(RLIMIT_FSIZE, &original);
        signal(SIGXFSZ, previousHandler);

        EXPECT_EQ(writer.status(), MediaWriter::Status::failed);
        auto error = writer.error();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->step(), "write a movie fragment");
        EXPECT_NE(error->detail().find("File too large"), std::string::npos) << error->what();
    }
    // The fragments completed before the failure stay readable.
    auto result = probe(path);
    EXPECT_TRUE(result.opened) << result.errors;
    EXPECT_GE(result.packetSpanSeconds(0), 1.0);
}

// Frames that wait behind a busy encoder (a noisy first frame) in a live writer: each that follows the frame queued
// before it waits as a copy of what changed, its whole picture let go at once, and the movie is byte for byte the
// one a writer for a file makes of the same frames, each queued whole: a frame after a gap and a frame again
// included.
TEST(MediaWriter, ALiveWriterQueuesWhatChangedBehindABusyEncoderAndWritesTheSameMovie) {
    constexpr int width = 1920, height = 1080;
    std::vector<Platform::PixelBuffer> frames{TestSupport::noiseFrame(width, height, 1)};
    frames[0].changes = std::make_shared<Platform::PixelChanges>(Platform::PixelChanges{0x7e57, 1, {{0, height}}});
    for (std::uint64_t number = 2; number <= 6; ++number)
        frames.push_back(repainted(frames.back(), number, unsigned(number)));
    frames.push_back(repainted(frames.back(), 9, 9)); // after a gap: converted whole
    frames.push_back(repainted(frames.back(), 10, 10));
    frames.push_back(frames.back()); // the same frame again, as a still screen's heartbeat repeats it

    TestSupport::TempDir dir;
    const auto write = [&](const std::filesystem::path& path, bool live) {
        MediaWriter writer(path, {MediaMuxer::Container::mpeg4, MediaTime::invalid()}, "test.backlog");
        auto track = writer.addVideoTrack({width, height, 30, VideoEncoder::ColorTags::bt709, MediaTime(2, 1), 2});
        if (live) writer.keepRealTime();
        writer.startWriting();
        writer.startSession(MediaTime::zero());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            ASSERT_TRUE(writer.isReadyForMoreMediaData(track));
            writer.appendVideo(track, frames[i], MediaTime(int64_t(i), 30));
        }
        if (live) {
            // Still behind the first frame (or done): the repainted frames that followed their frame before are
            // held by the test alone.
            for (std::size_t i : {1, 2, 3, 4, 5}) EXPECT_EQ(frames[i].bytes.use_count(), 1) << "frame " << i;
        }
        finish(writer);
        ASSERT_EQ(writer.status(), MediaWriter::Status::completed);
    };
    write(dir / "whole.mp4", false);
    write(dir / "live.mp4", true);
    const std::string whole = fileBytes(dir / "whole.mp4");
    EXPECT_GT(whole.size(), 10000u);
    EXPECT_TRUE(whole == fileBytes(dir / "live.mp4"));
    auto result = probe(dir / "live.mp4");
    ASSERT_TRUE(result.opened) << result.errors;
    EXPECT_EQ(result.packetsOf(0).size(), frames.size());
}
