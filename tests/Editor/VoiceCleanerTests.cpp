#include "Editor/Media/MultiSourceComposition.h"
#include "Editor/Media/VoiceCleaner.h"
#include "Editor/Media/VoiceCleanupError.h"
#include "Editor/Media/VoiceCleanupPass.h"
#include "Platform/audio/AudioError.h"
#include "Platform/audio/HighPassFilter.h"
#include "Platform/audio/VoiceIsolator.h"
#include "Platform/files/FileWriting.h"
#include "Platform/media/decoding/AudioTrackDecoder.h"
#include "tests/Editor/VoiceTestMedia.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <new>
#include <stdexcept>

using namespace Editor;
using namespace VoiceTestMedia;
namespace fs = std::filesystem;

namespace {

double trackEnd(const fs::path& file) {
    return Platform::Asset::open(file)->firstTrack(Platform::AssetTrack::Kind::audio)->timeRange.end().seconds();
}

template <typename Error, typename Call>
Error caught(Call call) {
    try {
        call();
    } catch (const Error& error) {
        return error;
    }
    throw std::runtime_error("nothing was thrown");
}

std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<float> isolated(std::vector<float> input, int sampleRate) {
    Platform::VoiceIsolator isolator(sampleRate);
    for (std::size_t at = 0; at < input.size(); at += 4096) {
        auto n = std::min<std::size_t>(4096, input.size() - at);
        isolator.process(input.data() + at, input.data() + at, n);
    }
    return input;
}

std::vector<float> highPassed(std::vector<float> samples, int sampleRate) {
    Platform::HighPassFilter filter(Platform::VoiceIsolator::highPassCornerHz, sampleRate);
    filter.process(samples.data(), samples.size());
    return samples;
}

} // namespace

// The isolation's output lags its input by exactly the delay it declares, which the first pass cancels, also at
// rates the library resamples. The same samples serve every rate: the lag does not depend on what they sound like.
TEST(VoiceIsolation, OutputLagsByTheDeclaredDelay) {
    TestSupport::TempDir folder;
    auto layout = layOut(spokenVoice(folder, "The quick brown fox jumps over the lazy dog."), 2, 0.5);
    auto noisy = withNoise(layout);
    for (int sampleRate : {48000, 44100, 32000, 24000, 16000, 8000}) {
        SCOPED_TRACE(sampleRate);
        Platform::VoiceIsolator isolator(sampleRate);
        int lag = bestLag(highPassed(noisy, sampleRate), isolated(noisy, sampleRate), sampleRate / 10);
        std::printf("isolation lag at %d Hz: %d frames (declared %d)\n", sampleRate, lag, isolator.delayFrames());
        EXPECT_NEAR(lag, isolator.delayFrames(), 2);
        EXPECT_DOUBLE_EQ(Platform::VoiceIsolator::delaySeconds(sampleRate),
                         double(isolator.delayFrames()) / sampleRate);
    }
}

// A voice without noise comes out as it went in, but for the rumble filter: nothing of it is taken for noise.
TEST(VoiceIsolation, ACleanVoiceComesOutWhole) {
    TestSupport::TempDir folder;
    auto voice = layOut(spokenVoice(folder, "Nothing here needs cleaning at all."), 2, 0.5).voice;
    auto reference = highPassed(voice, rate);
    auto output = isolated(voice, rate);
    const auto delay = std::size_t(Platform::VoiceIsolator(rate).delayFrames());
    double signal = 0, error = 0;
    for (std::size_t i = 0; i + delay < output.size(); ++i) {
        signal += double(reference[i]) * reference[i];
        error += std::pow(double(output[i + delay]) - reference[i], 2);
    }
    EXPECT_GE(decibels(std::sqrt(signal / error)), 25.0);
}

// Rates whose 10 ms is whole are processed (the library converts what it does not work at natively); others are
// refused, and the cleaner decodes those tracks at 48 kHz instead.
TEST(VoiceIsolation, RatesItTakes) {
    for (int sampleRate : {8000, 11000, 22000, 32000, 44100, 48000, 96000, 192000}) {
        SCOPED_TRACE(sampleRate);
        ASSERT_TRUE(Platform::VoiceIsolator::supportsRate(sampleRate));
        Platform::VoiceIsolator isolator(sampleRate);
        std::vector<float> chunk(std::size_t(sampleRate), 0.1f);
        EXPECT_NO_THROW(isolator.process(chunk.data(), chunk.data(), chunk.size()));
    }
    for (int sampleRate : {0, 7999, 22050, 11025, 384000})
        EXPECT_FALSE(Platform::VoiceIsolator::supportsRate(sampleRate));
}

TEST(VoiceCleaner, MeasureDelayFindsTheLagOfAnEnvelope) {
    std::vector<float> input(3000);
    std::mt19937 generator(3);
    std::uniform_real_distribution<float> level(0, 1);
    for (auto& value : input) value = level(generator);
    for (int lag : {0, 7, 56, 300}) {
        std::vector<float> output(input.size(), 0.0f);
        for (std::size_t i = 0; i + std::size_t(lag) < output.size(); ++i)
            output[i + std::size_t(lag)] = input[i] * 0.5f;
        EXPECT_EQ(VoiceCleanupPass::measureDelay(input, output, 300), lag);
    }
    // Too short (4 × maxLag or fewer blocks), silent, or unrelated: no measurement.
    std::vector<float> shortInput(input.begin(), input.begin() + 1200);
    EXPECT_EQ(VoiceCleanupPass::measureDelay(shortInput, shortInput, 300), std::nullopt);
    std::vector<float> silent(3000, 0.0f);
    EXPECT_EQ(VoiceCleanupPass::measureDelay(silent, silent, 300), std::nullopt);
    EXPECT_EQ(VoiceCleanupPass::measureDelay(input, input, 0), std::nullopt);
    std::vector<float> unrelated(3000);
    for (auto& value : unrelated) value = level(generator);
    EXPECT_EQ(VoiceCleanupPass::measureDelay(input, unrelated, 300), std::nullopt);
}

TEST(VoiceCleaner, SpaceTestKeepsTheDiskFloor) {
    // A 10 s track is estimated at 1,160,000 bytes.
    EXPECT_TRUE(VoiceCleaner::leavesDiskFloor(2'001'160'000, 10));
    EXPECT_FALSE(VoiceCleaner::leavesDiskFloor(2'001'159'999, 10));
    EXPECT_TRUE(VoiceCleaner::leavesDiskFloor(2'001'000'000, -5)); // a negative end counts as 0
    EXPECT_FALSE(VoiceCleaner::leavesDiskFloor(INT64_MAX, 1e300));
    EXPECT_FALSE(VoiceCleaner::leavesDiskFloor(INT64_MAX, NAN));
}

TEST(VoiceCleaner, ErrorTexts) {
    EXPECT_STREQ(VoiceCleanupError::unreadable("take").what(),
                 "The sound of \u201Ctake\u201D can't be read, so it can't be cleaned.");
    EXPECT_STREQ(VoiceCleanupError::notEnoughSpace("take", "1.5 GB").what(),
                 "Not enough disk space to clean \u201Ctake\u201D (1.5 GB free).");
    EXPECT_STREQ(VoiceCleanupError::failed("take", "the cleaned copy came out the wrong length.").what(),
                 "Cleaning \u201Ctake\u201D failed: the cleaned copy came out the wrong length.");
    EXPECT_STREQ(VoiceCleanupError::unavailable().what(),
                 "This computer's voice isolation isn't available, so voices can't be cleaned.");
    EXPECT_EQ(VoiceCleanupError::failed("a", "b."), VoiceCleanupError::failed("a", "b."));
    EXPECT_FALSE(VoiceCleanupError::failed("a", "b.") == VoiceCleanupError::unreadable("a"));
}

// What goes wrong inside a pass reaches the user as the cleaner's own reasons, naming the file being written, not as
// the library's or the allocator's words.
TEST(VoiceCleaner, PassFailuresHaveTheirOwnReasons) {
    auto translated = [](auto error) {
        try {
            try {
                throw error;
            } catch (...) {
                VoiceCleanupPass::rethrowAsCleanupError("take.voice-clean.incomplete.m4a");
            }
        } catch (const VoiceCleanupError& cleanupError) {
            return std::string(cleanupError.what());
        } catch (const std::exception& other) {
            return std::string("passed on: ") + other.what();
        }
        return std::string();
    };
    using Platform::AudioError;
    EXPECT_EQ(translated(AudioError(AudioError::Kind::processingStopped, "could not process a chunk (error -11)", -11)),
              "Cleaning \u201Ctake.voice-clean.incomplete.m4a\u201D failed: the voice isolation stopped (-11)");
    EXPECT_EQ(translated(std::bad_alloc()),
              "Cleaning \u201Ctake.voice-clean.incomplete.m4a\u201D failed: out of memory");
    EXPECT_EQ(translated(std::runtime_error("disk on fire")), "passed on: disk on fire");

    // A rate the isolation cannot work at, handed to a pass directly (the cleaner itself decodes such tracks at
    // 48 kHz).
    TestSupport::TempDir folder;
    auto source = folder / "tone.m4a";
    writeMono(folder, std::vector<float>(rate, 0.1f), source);
    VoiceCleanupPass::Input input{source, 0, 0, 1.0, 22050};
    auto error = caught<VoiceCleanupError>(
        [&] { VoiceCleanupPass::render(input, 0.01, folder / "tone.voice-clean.incomplete.m4a", {}, {}); });
    EXPECT_EQ(error, VoiceCleanupError::failed("tone.voice-clean.incomplete.m4a", "unsupported sample rate"));
}

// Noise at 0 dB SNR: the cleaned copy keeps the speech, loses the noise, and lines up with the source.
TEST(VoiceCleaner, CleansNoisySpeechInPlaceAndInLength) {
    TestSupport::TempDir folder;
    auto layout = layOut(spokenVoice(folder, "Pallimor makes a voice clear of the room's noise."), 3, 1.0);
    auto source = folder / "take.m4a";
    writeMono(folder, withNoise(layout), source);
    auto destination = folder / "take.source-primary.voice-clean.m4a";

    std::vector<double> reports;
    VoiceCleaner::clean(source, 0, destination, "the recording", [&](double p) { reports.push_back(p); });

    auto noisy = decodeAll(source);
    auto cleaned = decodeAll(destination);
    auto [noiseDrop, speechChange] = cleaningFigures(layout, noisy, cleaned);
    int lag = bestLag(layout.voice, cleaned, rate / 20);
    std::printf("noise-only stretches drop %.1f dB; speech stretches change %.2f dB; lag %d samples (%.2f ms)\n",
                noiseDrop, speechChange, lag, lag * 1000.0 / rate);
    EXPECT_GE(noiseDrop, 10.0);
    EXPECT_LE(std::fabs(speechChange), 3.0);
    EXPECT_LE(std::abs(lag), rate * 5 / 1000);
    EXPECT_NEAR(trackEnd(destination), trackEnd(source), 0.1);
    EXPECT_EQ(listing(folder.path()), (std::vector<std::string>{"espeak.raw", "espeak.wav", "mono.raw", "take.m4a",
                                                                "take.source-primary.voice-clean.m4a"}));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 1.0);
    // The measured delay agreed with the assumed one: one pass, so the progress never fell back.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_TRUE(VoiceCleaner::isUsable(destination, trackEnd(source)));
}

// A pass run with the wrong delay measures the real one, which a second pass then cancels. With 80 ms to cancel,
// the pass's first write is only 256 frames long, and the rest must still keep its place behind it.
TEST(VoiceCleaner, PassMeasuresTheIsolationDelay) {
    TestSupport::TempDir folder;
    auto layout = layOut(spokenVoice(folder, "Measure the delay of this voice."), 2, 0.5);
    auto source = folder / "voice.m4a";
    writeMono(folder, withNoise(layout), source);
    VoiceCleaner::clean(source, 0, folder / "good.m4a", "voice", {});

    VoiceCleanupPass::Input input{source, 0, 0, double(layout.voice.size()) / rate, rate};
    auto result = VoiceCleanupPass::render(input, 0.080, folder / "early.m4a", {}, {});
    ASSERT_TRUE(result.measuredDelay);
    EXPECT_NEAR(*result.measuredDelay, VoiceCleaner::assumedDelay(rate), 0.002);
    int shift = bestLag(decodeAll(folder / "good.m4a"), decodeAll(folder / "early.m4a"), rate / 10);
    EXPECT_NEAR(shift, -std::lround((0.080 - VoiceCleaner::assumedDelay(rate)) * rate), 2);
}

// A track that starts late gets leading silence, so the copy still starts at the source's zero.
TEST(VoiceCleaner, TrackStartingLateKeepsItsPlace) {
    TestSupport::TempDir folder;
    auto layout = layOut(spokenVoice(folder, "Late start."), 1, 0.5);
    auto source = folder / "late.m4a";
    writeMono(folder, layout.voice, source, {"-c:a", "aac", "-output_ts_offset", "0.5", "-f", "mp4"});
    ASSERT_NEAR(Platform::Asset::open(source)->firstTrack(Platform::AssetTrack::Kind::audio)->timeRange.start.seconds(),
                0.5, 0.03);
    auto destination = folder / "late.voice-clean.m4a";
    VoiceCleaner::clean(source, std::nullopt, destination, "late", {});
    EXPECT_NEAR(trackEnd(destination), trackEnd(source), 0.1);
    auto cleaned = decodeAll(destination);
    auto original = decodeAll(source);
    EXPECT_LE(std::abs(bestLag(original, cleaned, rate / 20)), rate * 5 / 1000);
}

// The copy keeps the source's rate when the isolation works at it, and is made at 48 kHz otherwise.
TEST(VoiceCleaner, CopyRate) {
    TestSupport::TempDir folder;
    for (auto [sourceRate, copyRate] : std::vector<std::pair<int, int>>{{44100, 44100}, {22050, 48000}}) {
        SCOPED_TRACE(sourceRate);
        auto source = folder / ("rate" + std::to_string(sourceRate) + ".m4a");
        writeMono(folder, std::vector<float>(rate, 0.1f), source, {"-ar", QString::number(sourceRate), "-c:a", "aac"});
        auto destination = folder / ("rate" + std::to_string(sourceRate) + ".voice-clean.m4a");
        VoiceCleaner::clean(source, 0, destination, "rate", {});
        auto asset = Platform::Asset::open(destination);
        auto copy = asset->firstTrack(Platform::AssetTrack::Kind::audio);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->sampleRate, copyRate);
        EXPECT_EQ(copy->channelCount, 1);
        EXPECT_NEAR(copy->timeRange.end().seconds(), trackEnd(source), 0.1);
    }
}

TEST(VoiceCleaner, RefusesWhatItCannotRead) {
    TestSupport::TempDir folder;
    auto tiny = folder / "tiny.m4a";
    writeMono(folder, std::vector<float>(rate * 4 / 100, 0.1f), tiny); // 0.04 s
    auto one = folder / "one.m4a";
    writeMono(folder, std::vector<float>(rate / 2, 0.0f), one);
    auto destination = folder / "x.voice-clean.m4a";
    struct Case {
        fs::path source;
        std::optional<int> index;
    };
    for (const auto& [source, index] : std::vector<Case>{
             {folder / "missing.m4a", 0}, {tiny, 0}, {one, 1}, {one, -1}, {folder / "mono.raw", std::nullopt}}) {
        SCOPED_TRACE(source.filename().string() + " " + std::to_string(index.value_or(99)));
        auto error = caught<VoiceCleanupError>([&] { VoiceCleaner::clean(source, index, destination, "it", {}); });
        EXPECT_EQ(error, VoiceCleanupError::unreadable("it"));
    }
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_FALSE(fs::exists(folder / "x.voice-clean.incomplete.m4a"));
}

// Stopping leaves the previous copy in place and no temporary file; a finished clean replaces it in one rename.
TEST(VoiceCleaner, StopKeepsThePreviousCopyAndLeavesNoTemporaryFile) {
    TestSupport::TempDir folder;
    auto source = folder / "long.m4a";
    writeMono(folder, withNoise(layOut(std::vector<float>(rate, 0.2f), 2, 2.0)), source);
    auto destination = folder / "long.voice-clean.m4a";
    std::ofstream(destination) << "previous";
    std::ofstream(folder / "long.voice-clean.incomplete.m4a") << "left by a crash";

    std::stop_source stop;
    auto progress = [&](double p) {
        EXPECT_TRUE(fs::exists(folder / "long.voice-clean.incomplete.m4a")) << "the temporary file is being written";
        if (p > 0.3) stop.request_stop();
    };
    EXPECT_THROW(VoiceCleaner::clean(source, 0, destination, "long", progress, stop.get_token()),
                 VoiceCleaner::Cancelled);
    EXPECT_FALSE(fs::exists(folder / "long.voice-clean.incomplete.m4a"));
    EXPECT_EQ(Platform::readFile(destination), "previous");

    VoiceCleaner::clean(source, 0, destination, "long", {});
    EXPECT_TRUE(VoiceCleaner::isUsable(destination, trackEnd(source)));
}

TEST(VoiceCleaner, UsabilityIsTheEndWithinATenthOfASecond) {
    TestSupport::TempDir folder;
    auto copy = folder / "copy.m4a";
    writeMono(folder, std::vector<float>(rate, 0.0f), copy);
    double end = trackEnd(copy);
    for (auto [expected, usable] : std::vector<std::pair<double, bool>>{{end, true},
                                                                        {end + 0.05, true},
                                                                        {end - 0.05, true},
                                                                        {end + 0.1, true},
                                                                        {end - 0.1001, false},
                                                                        {end + 0.2, false},
                                                                        {NAN, false}}) {
        EXPECT_EQ(VoiceCleaner::isUsable(copy, expected), usable) << expected - end;
    }
    EXPECT_FALSE(VoiceCleaner::isUsable(folder / "missing.m4a", 0));
    auto video = folder / "video.mp4";
    ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "1", "-c:v", "libx264",
                                      TestSupport::arg(video)}),
              "");
    EXPECT_FALSE(VoiceCleaner::isUsable(video, 1)); // no audio track
}

TEST(VoiceCleaner, CleanedTrackFollowsTheMode) {
    TestSupport::TempDir folder;
    auto copy = folder / "take.source-primary.voice-clean.m4a";
    writeMono(folder, std::vector<float>(rate, 0.0f), copy);
    Platform::AssetTrack source;
    source.timeRange = {Platform::MediaTime::zero(), Platform::MediaTime::makeWithSeconds(trackEnd(copy), 48000)};

    EXPECT_FALSE(VoiceCleaner::cleanedTrack(source, copy, "the recording", VoiceCleanupMode::off));
    auto found = VoiceCleaner::cleanedTrack(source, copy, "the recording", VoiceCleanupMode::ifReady);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->asset->path(), copy);
    EXPECT_EQ(found->track.kind, Platform::AssetTrack::Kind::audio);

    auto missing = folder / "take.source-x.voice-clean.m4a";
    EXPECT_FALSE(VoiceCleaner::cleanedTrack(source, missing, "x", VoiceCleanupMode::ifReady));
    auto failure = caught<MultiSourceComposition::Failure>(
        [&] { VoiceCleaner::cleanedTrack(source, missing, "the recording", VoiceCleanupMode::required); });
    EXPECT_STREQ(failure.what(), "Voice cleanup hasn't finished for \u201Cthe recording\u201D. Wait for it in the "
                                 "Sound tab, or turn Voice cleanup off.");
    // A source whose range cannot be read expects an end of 0: a one-second copy does not pass.
    Platform::AssetTrack unreadable;
    unreadable.timeRange = {Platform::MediaTime::zero(), Platform::MediaTime::invalid()};
    EXPECT_FALSE(VoiceCleaner::cleanedTrack(unreadable, copy, "x", VoiceCleanupMode::ifReady));
}
