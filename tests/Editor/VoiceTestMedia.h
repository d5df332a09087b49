#pragma once

// Sound fixtures for the voice clean-up tests, made on the spot: a spoken voice (espeak-ng) laid into stretches
// of noise, written as mono AAC or into a recording with a system-audio track, and the measures the tests read
// back (levels of stretches, the lag between two signals).

#include "Platform/media/decoding/AudioTrackDecoder.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <QStringList>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace VoiceTestMedia {

constexpr int rate = 48000;

// How long a test waits for a clean: generous, since cleans run at low priority on a busy machine.
constexpr int cleanDeadlineMs = 120'000;

// A sentence spoken by espeak-ng (in its default voice, or `voice`), at 48 kHz mono.
inline std::vector<float> spokenVoice(const TestSupport::TempDir& folder, const std::string& words,
                                      const std::string& voice = {}) {
    auto wav = folder / "espeak.wav";
    auto raw = folder / "espeak.raw";
    QStringList arguments{"-w", TestSupport::arg(wav)};
    if (!voice.empty()) arguments << "-v" << QString::fromStdString(voice);
    arguments << QString::fromStdString(words);
    if (auto error = TestSupport::runTool("espeak-ng", arguments); !error.empty()) throw std::runtime_error(error);
    if (auto error = TestSupport::runFfmpeg({"-i", TestSupport::arg(wav), "-f", "f32le", "-ac", "1", "-ar",
                                             QString::number(rate), TestSupport::arg(raw)});
        !error.empty())
        throw std::runtime_error(error);
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// One audio track of a file decoded by the product's own decoder, on the file's time line, at 48 kHz mono.
inline std::vector<float> decodeAll(const std::filesystem::path& file, int track = 0) {
    Platform::AudioTrackDecoder decoder(file, track, {rate, 1});
    std::vector<float> all;
    for (auto chunk = decoder.read(rate); !chunk.empty(); chunk = decoder.read(rate))
        all.insert(all.end(), chunk.begin(), chunk.end());
    return all;
}

inline double rms(const std::vector<float>& samples, std::size_t from, std::size_t until) {
    until = std::min(until, samples.size());
    if (until <= from) return 0;
    double sum = 0;
    for (std::size_t i = from; i < until; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(until - from));
}

inline double decibels(double ratio) { return 20 * std::log10(ratio); }

// Speech laid between stretches of silence: `gap` seconds, the voice, `gap` seconds, … `repeats` times.
struct Layout {
    std::vector<float> voice;                                   // the clean signal
    std::vector<std::pair<std::size_t, std::size_t>> speech;    // sample ranges with speech
    std::vector<std::pair<std::size_t, std::size_t>> noiseOnly; // sample ranges without
};

inline Layout layOut(const std::vector<float>& spoken, int repeats, double gapSeconds) {
    Layout layout;
    auto gap = std::size_t(gapSeconds * rate);
    for (int i = 0; i < repeats; ++i) {
        layout.noiseOnly.push_back({layout.voice.size(), layout.voice.size() + gap});
        layout.voice.resize(layout.voice.size() + gap, 0.0f);
        layout.speech.push_back({layout.voice.size(), layout.voice.size() + spoken.size()});
        layout.voice.insert(layout.voice.end(), spoken.begin(), spoken.end());
    }
    layout.noiseOnly.push_back({layout.voice.size(), layout.voice.size() + gap});
    layout.voice.resize(layout.voice.size() + gap, 0.0f);
    return layout;
}

// The voice with white noise as loud as the speech over its speech stretches (0 dB SNR).
inline std::vector<float> withNoise(const Layout& layout, unsigned seed = 7) {
    double speechPower = 0;
    std::size_t speechSamples = 0;
    for (auto [from, until] : layout.speech) {
        for (std::size_t i = from; i < until; ++i) speechPower += double(layout.voice[i]) * layout.voice[i];
        speechSamples += until - from;
    }
    double sigma = std::sqrt(speechPower / double(speechSamples));
    std::mt19937 generator(seed);
    std::normal_distribution<double> noise(0, sigma);
    std::vector<float> mixed(layout.voice);
    for (auto& sample : mixed) sample = float(std::clamp(sample + noise(generator), -1.0, 1.0));
    return mixed;
}

// What a clean did to the sound, in dB: how far the stretches without speech dropped from the noisy source (their
// first and last 0.1 s left out, where speech may reach), and how the speech stretches compare with the clean voice.
struct CleaningFigures {
    double noiseDrop = 0;
    double speechChange = 0;
};

inline CleaningFigures cleaningFigures(const Layout& layout, const std::vector<float>& noisy,
                                       const std::vector<float>& cleaned) {
    const std::size_t margin = rate / 10;
    double noiseBefore = 0, noiseAfter = 0, speechClean = 0, speechAfter = 0;
    for (auto [from, until] : layout.noiseOnly) {
        noiseBefore += rms(noisy, from + margin, until - margin);
        noiseAfter += rms(cleaned, from + margin, until - margin);
    }
    for (auto [from, until] : layout.speech) {
        speechClean += rms(layout.voice, from, until);
        speechAfter += rms(cleaned, from, until);
    }
    return {decibels(noiseBefore / noiseAfter), decibels(speechAfter / speechClean)};
}

// Writes 48 kHz mono float samples as a file ffmpeg encodes by `codecArguments` (AAC in M4A by default).
inline void writeMono(const TestSupport::TempDir& folder, const std::vector<float>& samples,
                      const std::filesystem::path& to, QStringList codecArguments = {"-c:a", "aac", "-b:a", "192k"}) {
    auto raw = folder / "mono.raw";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
    QStringList arguments{"-f", "f32le", "-ar", QString::number(rate), "-ac", "1", "-i", TestSupport::arg(raw)};
    if (auto error = TestSupport::runFfmpeg(arguments + codecArguments + QStringList{TestSupport::arg(to)});
        !error.empty())
        throw std::runtime_error(error);
}

// A small recording: a video track, then audio tracks with the given channel counts in order (each a tone), for
// `seconds`.
inline void writeRecording(const std::filesystem::path& to, std::vector<int> channelCounts, double seconds = 1) {
    QStringList arguments{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10"};
    for (std::size_t i = 0; i < channelCounts.size(); ++i) {
        QString layout = channelCounts[i] == 1 ? "mono" : "stereo";
        arguments << "-f"
                  << "lavfi"
                  << "-i"
                  << QString("sine=frequency=%1:sample_rate=48000,aformat=channel_layouts=%2")
                         .arg(300 + 100 * int(i))
                         .arg(layout);
    }
    arguments << "-map"
              << "0:v";
    for (std::size_t i = 0; i < channelCounts.size(); ++i) arguments << "-map" << QString("%1:a").arg(i + 1);
    arguments << "-t" << QString::number(seconds) << "-c:v"
              << "libx264"
              << "-preset"
              << "ultrafast"
              << "-c:a"
              << "aac" << TestSupport::arg(to);
    if (auto error = TestSupport::runFfmpeg(arguments); !error.empty()) throw std::runtime_error(error);
}

// The lag, in samples, at which `later` best matches `earlier` (positive when `later` comes later), searched over
// ±maxLag by normalised cross-correlation.
inline int bestLag(const std::vector<float>& earlier, const std::vector<float>& later, int maxLag) {
    double best = -1e300;
    int bestAt = 0;
    auto n = std::min(earlier.size(), later.size());
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double sum = 0;
        for (std::size_t i = std::size_t(std::max(0, -lag)); i + std::size_t(std::max(0, lag)) < n; ++i)
            sum += double(earlier[i]) * later[i + std::size_t(lag)];
        if (sum > best) {
            best = sum;
            bestAt = lag;
        }
    }
    return bestAt;
}

} // namespace VoiceTestMedia
