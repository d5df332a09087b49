#include "Platform/media/decoding/AudioTrackDecoder.h"
#include "Platform/media/libav/MediaError.h"

#include "tests/support/DamagedSound.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>

using Platform::AudioTrackDecoder;
using TestSupport::arg;
namespace fs = std::filesystem;

namespace {

std::vector<float> readAll(AudioTrackDecoder& decoder, int chunk = 1000) {
    std::vector<float> all;
    for (;;) {
        auto part = decoder.read(chunk);
        if (part.empty()) return all;
        all.insert(all.end(), part.begin(), part.end());
    }
}

// Root mean square of the first channel over [from, to) seconds.
double level(const std::vector<float>& samples, int channels, int rate, double from, double to) {
    auto first = std::size_t(from * rate), last = std::min(std::size_t(to * rate), samples.size() / channels);
    double sum = 0;
    for (auto i = first; i < last; ++i) sum += double(samples[i * channels]) * samples[i * channels];
    return last > first ? std::sqrt(sum / double(last - first)) : 0;
}

// The first frame whose first-channel sample exceeds a quarter of full scale.
std::size_t onset(const std::vector<float>& samples, int channels) {
    for (std::size_t i = 0; i < samples.size() / channels; ++i)
        if (std::abs(samples[i * channels]) > 0.25f) return i;
    return samples.size();
}

// Upward zero crossings per second of the first channel over [from, to).
double frequency(const std::vector<float>& samples, int channels, int rate, double from, double to) {
    int crossings = 0;
    for (auto i = std::size_t(from * rate) + 1; i < std::size_t(to * rate); ++i)
        if (samples[(i - 1) * channels] < 0 && samples[i * channels] >= 0) ++crossings;
    return crossings / (to - from);
}

// Silence until 1 s, then a 1 kHz tone at half scale until 2 s; written as `name` with the given encoding.
fs::path silenceThenTone(const TestSupport::TempDir& dir, const char* name, const QStringList& encoding) {
    fs::path file = dir / name;
    QStringList arguments{"-f",  "lavfi",
                          "-i",  "sine=frequency=1000:sample_rate=44100:duration=1",
                          "-af", "volume=4,adelay=1000|1000,apad=whole_dur=2",
                          "-ac", "2"};
    EXPECT_EQ(TestSupport::runFfmpeg(arguments + encoding + QStringList{arg(file)}), "");
    return file;
}

} // namespace

TEST(AudioTrackDecoder, ConvertsRateAndChannelsAndKeepsTheToneAndLength) {
    TestSupport::TempDir dir;
    fs::path file = dir / "tone.m4a";
    ASSERT_EQ(TestSupport::runFfmpeg(
                  {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-c:a", "aac", arg(file)}),
              "");
    EXPECT_EQ(AudioTrackDecoder::audioTrackCount(file), 1);
    AudioTrackDecoder decoder(file, 0, {.sampleRate = 48000, .channels = 2});
    EXPECT_EQ(decoder.sourceSampleRate(), 44100);
    EXPECT_EQ(decoder.sourceChannels(), 1);
    auto samples = readAll(decoder, 777);
    EXPECT_NEAR(double(samples.size()) / 2 / 48000, 3.0, 0.03); // AAC ends on a whole frame
    EXPECT_EQ(decoder.positionFrames() * 2, std::int64_t(samples.size()));
    EXPECT_NEAR(frequency(samples, 2, 48000, 0.5, 2.5), 440, 2);
    // The sine source's level (1/8) reaches both speakers whole.
    EXPECT_NEAR(level(samples, 2, 48000, 0.5, 2.5), 0.125 / std::sqrt(2.0), 0.005);
    std::vector<float> right(samples.begin() + 1, samples.end());
    EXPECT_NEAR(level(right, 2, 48000, 0.5, 2.5), 0.125 / std::sqrt(2.0), 0.005);
}

TEST(AudioTrackDecoder, SamplesKeepTheirTimesFromAnyStartAndAfterSeeks) {
    TestSupport::TempDir dir;
    // Uncompressed: the onset is exact. AAC: its encoder delay must not shift the sound.
    fs::path wav = silenceThenTone(dir, "onset.wav", {"-c:a", "pcm_s16le"});
    fs::path aac = silenceThenTone(dir, "onset.m4a", {"-c:a", "aac"});
    for (const fs::path& file : {wav, aac}) {
        double slack = file == wav ? 0.0005 : 0.003;
        for (double start : {0.0, 0.25, 0.8}) {
            AudioTrackDecoder decoder(file, 0, {.sampleRate = 48000, .channels = 2}, start);
            EXPECT_DOUBLE_EQ(decoder.position(), start);
            auto samples = readAll(decoder);
            EXPECT_NEAR(double(onset(samples, 2)) / 48000, 1.0 - start, slack) << file << " from " << start;
            EXPECT_NEAR(double(samples.size()) / 2 / 48000, 2.0 - start, 0.03) << file << " from " << start;
        }
        AudioTrackDecoder decoder(file, 0, {.sampleRate = 16000, .channels = 1});
        readAll(decoder);
        decoder.seek(0.5); // backwards, a seek of the file
        EXPECT_NEAR(double(onset(readAll(decoder), 1)) / 16000, 0.5, slack) << file;
        decoder.seek(0.1);
        decoder.read(800);
        decoder.seek(0.6); // forwards by a little, read through
        EXPECT_NEAR(double(onset(readAll(decoder), 1)) / 16000, 0.4, slack) << file;
    }
}

TEST(AudioTrackDecoder, GapsInTheTrackBecomeSilenceOfTheSameLength) {
    TestSupport::TempDir dir;
    // Everything after 1 s of sound is moved 0.5 s later; the fragments of a fragmented movie keep the gap (each
    // says when its first sample plays).
    fs::path file = dir / "gaps.mov";
    ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=2", "-af",
                                      "volume=4,asetnsamples=n=480,asetpts=PTS+gte(T\\,1)*0.5/TB", "-c:a", "pcm_s16le",
                                      "-movflags", "frag_keyframe+empty_moov+default_base_moof", arg(file)}),
              "");
    AudioTrackDecoder decoder(file, 0, {.sampleRate = 48000, .channels = 1});
    auto samples = readAll(decoder, 4096);
    EXPECT_NEAR(double(samples.size()) / 48000, 2.5, 0.005);
    EXPECT_GT(level(samples, 1, 48000, 0.01, 0.99), 0.3);
    EXPECT_LT(level(samples, 1, 48000, 1.005, 1.495), 1e-4);
    EXPECT_GT(level(samples, 1, 48000, 1.51, 2.49), 0.3);
}

TEST(AudioTrackDecoder, PicksTheTrackByItsPlaceAmongAudioTracks) {
    TestSupport::TempDir dir;
    fs::path file = dir / "two.mov";
    ASSERT_EQ(TestSupport::runFfmpeg({"-f",   "lavfi", "-i",     "testsrc=size=64x48:rate=10:duration=1",
                                      "-f",   "lavfi", "-i",     "sine=frequency=300:duration=1",
                                      "-f",   "lavfi", "-i",     "sine=frequency=1200:duration=1",
                                      "-map", "0",     "-map",   "1",
                                      "-map", "2",     "-c:v",   "libx264",
                                      "-c:a", "aac",   arg(file)}),
              "");
    EXPECT_EQ(AudioTrackDecoder::audioTrackCount(file), 2);
    for (auto [index, hertz] : {std::pair{0, 300.0}, std::pair{1, 1200.0}}) {
        AudioTrackDecoder decoder(file, index, {.sampleRate = 48000, .channels = 2});
        EXPECT_NEAR(frequency(readAll(decoder), 2, 48000, 0.2, 0.8), hertz, 5) << index;
    }
    EXPECT_THROW(AudioTrackDecoder(file, 2, {}), Platform::MediaError);
    EXPECT_THROW(AudioTrackDecoder(dir / "missing.m4a", 0, {}), Platform::MediaError);
    EXPECT_THROW(AudioTrackDecoder(file, 0, {.sampleRate = 0, .channels = 2}), std::invalid_argument);
    EXPECT_THROW(AudioTrackDecoder(file, 0, {}, std::nan("")), std::invalid_argument);
}

// Folding to mono keeps a voice's level whatever the layout it was stored in: a pair folds to the mean of its
// sides, a mono track passes whole, and a surround track keeps its centre (where a voice sits) at full level.
TEST(AudioTrackDecoder, FoldsEveryLayoutToMonoAtTheVoicesLevel) {
    struct Layout {
        const char* name;
        const char* pan;  // the tone (1/8 of full scale) into the layout's channels
        const char* file; // WAV stores no channel layout for one or two channels
        double level;     // of the mono fold, against the tone's own
    };
    const Layout layouts[] = {
        {"mono", "mono|c0=c0", "mono.wav", 1.0},
        {"stereo, both sides", "stereo|c0=c0|c1=c0", "stereo.m4a", 1.0},
        {"stereo, left only", "stereo|c0=c0", "left.m4a", 0.5},
        {"two channels without a layout", "2c|c0=c0|c1=c0", "unlaid.wav", 1.0},
        {"5.1, centre only", "5.1|c2=c0", "surround.m4a", 1.0},
    };
    TestSupport::TempDir dir;
    const double tone = 0.125 / std::sqrt(2.0);
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        fs::path file = dir / layout.file;
        QString codec = file.extension() == ".wav" ? "pcm_s16le" : "aac";
        ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-af",
                                          QString("pan=") + layout.pan, "-c:a", codec, "-b:a", "256k", arg(file)}),
                  "");
        // At the cleaner's rate and at the transcriber's.
        for (int sampleRate : {48000, 16000}) {
            AudioTrackDecoder decoder(file, 0, {.sampleRate = sampleRate, .channels = 1});
            EXPECT_NEAR(level(readAll(decoder), 1, sampleRate, 0.2, 0.8) / tone, layout.level, 0.02) << sampleRate;
        }
    }
}

// A fault of the file is told from its end. A packet that does not decode leaves silence and the track goes on; a
// broken fragment header ends it early; a movie cut off by a crash, even inside a packet or a header, ends whole
// where it ends.
TEST(AudioTrackDecoder, TellsAFaultOfTheFileFromItsEnd) {
    using TestSupport::SoundDamage;
    struct Case {
        const char* name;
        std::optional<SoundDamage> damage;
        double seconds;
        std::optional<bool> endedEarly; // none: no fault
    };
    const Case cases[] = {
        {"whole", std::nullopt, 3, std::nullopt},
        {"cut off inside a packet", SoundDamage::cutInsidePacket, 1.5, std::nullopt},
        {"cut off inside a fragment header", SoundDamage::cutInsideHeader, 2, std::nullopt},
        {"packets overwritten", SoundDamage::packetsOverwritten, 3, false},
        {"a fragment header broken", SoundDamage::fragmentHeaderBroken, 2, true},
    };
    TestSupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "tone.m4a";
        TestSupport::writeFragmentedTone(file, c.damage);
        AudioTrackDecoder decoder(file, 0, {.sampleRate = 48000, .channels = 1});
        const auto samples = readAll(decoder);
        EXPECT_NEAR(double(samples.size()) / 48000, c.seconds, 0.1);
        EXPECT_GT(level(samples, 1, 48000, 0.1, 0.9), 0.3);
        ASSERT_EQ(decoder.fault().has_value(), c.endedEarly.has_value())
            << (decoder.fault() ? decoder.fault()->message : "");
        if (!c.endedEarly) continue;
        EXPECT_EQ(decoder.fault()->endedEarly, *c.endedEarly);
        EXPECT_FALSE(decoder.fault()->message.empty());
        // What follows a packet that did not decode is read again.
        if (!*c.endedEarly) {
            EXPECT_GT(level(samples, 1, 48000, 2.2, 2.8), 0.3);
        }
    }
}
