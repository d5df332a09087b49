// What the voice cleaner does to a voice, and how fast, against ffmpeg's FFT noise reducer tuned for the same job
// (`afftdn=nr=97:nf=-20:tn=1`) on the same input:
//  - a table over noise kinds (white, pink, babble, mains hum, fan) at 0, 5 and 10 dB SNR (speech power against
//    noise power over the speech stretches): how far the pauses dropped, how the speech stretches kept their level
//    against the clean voice, and the SNR and SI-SDR of the whole track against the clean voice, in → out;
//  - a clean voice through the cleaner: SI-SDR against the clean voice;
//  - alignment of the cleaned copy with its source at 48, 44.1 and 22.05 kHz;
//  - speed on 10 minutes of speech in white noise, as a real-time factor, against ffmpeg doing a like job (decode,
//    its noise reducer, AAC at 128 kb/s, one thread) in the same shell.
// Our figures are taken against the clean voice sent through the cleaner's high-pass filter, which removes what
// lies below the voice and shifts the phase of what lies near it; ffmpeg's against the clean voice itself, after
// its output is moved back by the lag it shows. Sources are written losslessly, so only the cleaner's own AAC
// stands between what it made and what is measured. The voices are espeak-ng's. Run it on one core:
//   taskset -c 0 build/bench/VoiceCleanupBench

#include "Editor/Media/VoiceCleaner.h"
#include "Platform/audio/HighPassFilter.h"
#include "Platform/audio/VoiceIsolator.h"
#include "Platform/media/decoding/AudioTrackDecoder.h"
#include "tests/Editor/VoiceTestMedia.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <sys/resource.h>

using namespace VoiceTestMedia;
namespace fs = std::filesystem;

namespace {

const char* const sentences[] = {
    "The quick brown fox jumps over the lazy dog while the children play in the garden.",
    "Please open the file and save your work before you close the window tonight.",
    "We recorded the meeting and shared the video with the whole team on Friday.",
    "Turn left at the next street and walk two blocks to the station near the river.",
};
const char* const voices[] = {"en-us", "en-us+f3", "en+m3", "en-us+f2"};

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

// Processor seconds used so far by this process, or by its finished children: on a busy machine they count the
// work alone, where the wall clock also counts waiting for the core.
double processorSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    auto toSeconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

std::vector<float> readRaw(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// Four sentences in four voices, a second of silence around each.
Layout speech(const TestSupport::TempDir& folder) {
    Layout layout;
    const auto gap = std::size_t(rate);
    for (std::size_t i = 0; i < std::size(sentences); ++i) {
        auto spoken = spokenVoice(folder, sentences[i], voices[i]);
        layout.noiseOnly.push_back({layout.voice.size(), layout.voice.size() + gap});
        layout.voice.resize(layout.voice.size() + gap, 0.0f);
        layout.speech.push_back({layout.voice.size(), layout.voice.size() + spoken.size()});
        layout.voice.insert(layout.voice.end(), spoken.begin(), spoken.end());
    }
    layout.noiseOnly.push_back({layout.voice.size(), layout.voice.size() + gap});
    layout.voice.resize(layout.voice.size() + gap, 0.0f);
    return layout;
}

// `count` samples of an ffmpeg source graph at 48 kHz mono.
std::vector<float> lavfiNoise(const TestSupport::TempDir& folder, const QString& graph, std::size_t count) {
    auto raw = folder / "noise.raw";
    auto error =
        TestSupport::runFfmpeg({"-f", "lavfi", "-i", graph, "-t", QString::number(double(count) / rate + 1), "-ac", "1",
                                "-ar", QString::number(rate), "-f", "f32le", TestSupport::arg(raw)});
    if (!error.empty()) throw std::runtime_error(error);
    auto samples = readRaw(raw);
    samples.resize(count, 0.0f);
    return samples;
}

// Six voices talking at once, each starting somewhere else in its sentence.
std::vector<float> babble(const TestSupport::TempDir& folder, std::size_t count) {
    const char* talkers[] = {"en+m3", "en+f2", "en-us+m5", "en+f4", "en-gb+m2", "en+f1"};
    std::vector<float> mixed(count, 0.0f);
    for (std::size_t t = 0; t < std::size(talkers); ++t) {
        auto spoken =
            spokenVoice(folder,
                        "She sells sea shells by the sea shore, and the budget for the rest of the year looks "
                        "fine to everyone in the room today.",
                        talkers[t]);
        for (std::size_t i = 0; i < count; ++i) mixed[i] += spoken[(i + t * 7919 * 7) % spoken.size()];
    }
    return mixed;
}

struct Noise {
    const char* name;
    std::vector<float> samples;
};

std::vector<Noise> makeNoises(const TestSupport::TempDir& folder, std::size_t count) {
    std::vector<Noise> all;
    all.push_back({"white", lavfiNoise(folder, "anoisesrc=color=white:sample_rate=48000:seed=1", count)});
    all.push_back({"pink", lavfiNoise(folder, "anoisesrc=color=pink:sample_rate=48000:seed=2", count)});
    all.push_back({"babble", babble(folder, count)});
    // Mains hum: 50 Hz and its harmonics over a faint hiss.
    all.push_back({"hum", lavfiNoise(folder,
                                     "aevalsrc=0.5*sin(2*PI*50*t)+0.3*sin(2*PI*100*t)+0.25*sin(2*PI*150*t)+0.12*sin(2*"
                                     "PI*250*t)+0.06*sin(2*PI*350*t)+0.02*sin(2*PI*450*t)+0.01*(random(0)-0.5):s=48000",
                                     count)});
    // A fan: rumbling broadband noise rolled off above 3 kHz, with its blades' tone.
    all.push_back({"fan", lavfiNoise(folder,
                                     "anoisesrc=color=brown:sample_rate=48000:seed=4,lowpass=f=3000,highpass=f=40,"
                                     "volume=2[a];aevalsrc=0.05*sin(2*PI*120*t)+0.03*sin(2*PI*240*t):s=48000[b];[a][b]"
                                     "amix=inputs=2:normalize=0",
                                     count)});
    return all;
}

std::vector<float> mixed(const Layout& layout, const std::vector<float>& noise, double snr) {
    double speechPower = 0, noisePower = 0;
    for (auto [from, until] : layout.speech) {
        for (std::size_t i = from; i < until; ++i) {
            speechPower += double(layout.voice[i]) * layout.voice[i];
            noisePower += double(noise[i]) * noise[i];
        }
    }
    double gain = std::sqrt(speechPower / noisePower / std::pow(10, snr / 10));
    std::vector<float> result(layout.voice);
    for (std::size_t i = 0; i < result.size(); ++i) result[i] += float(gain * noise[i]);
    return result;
}

std::vector<float> shifted(const std::vector<float>& samples, int lag) { // moved `lag` samples earlier
    std::vector<float> result(samples.size(), 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        auto from = std::int64_t(i) + lag;
        if (from >= 0 && from < std::int64_t(samples.size())) result[i] = samples[std::size_t(from)];
    }
    return result;
}

std::vector<float> highPassed(std::vector<float> samples, int sampleRate = rate) {
    Platform::HighPassFilter filter(Platform::VoiceIsolator::highPassCornerHz, sampleRate);
    filter.process(samples.data(), samples.size());
    return samples;
}

struct Distance {
    double snr = 0;   // dB: the reference against everything that differs from it
    double siSdr = 0; // dB: the same, after the best scaling of the reference
};

Distance distance(const std::vector<float>& reference, const std::vector<float>& signal) {
    double rr = 0, ee = 0, rs = 0;
    std::size_t n = std::min(reference.size(), signal.size());
    for (std::size_t i = 0; i < n; ++i) {
        double e = double(signal[i]) - reference[i];
        rr += double(reference[i]) * reference[i];
        ee += e * e;
        rs += double(reference[i]) * signal[i];
    }
    double alpha = rs / rr, residue = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double e = double(signal[i]) - alpha * reference[i];
        residue += e * e;
    }
    return {10 * std::log10(rr / ee), 10 * std::log10(alpha * alpha * rr / residue)};
}

struct Row {
    CleaningFigures figures;
    Distance out;
};

Row ours(const TestSupport::TempDir& folder, const Layout& layout, const std::vector<float>& input) {
    auto source = folder / "source.wav";
    writeMono(folder, input, source, {"-c:a", "pcm_f32le"});
    auto destination = folder / "source.voice-clean.m4a";
    Editor::VoiceCleaner::clean(source, 0, destination, "bench", {});
    auto cleaned = decodeAll(destination);
    cleaned.resize(input.size(), 0.0f);
    return {cleaningFigures(layout, input, cleaned), distance(highPassed(layout.voice), cleaned)};
}

Row afftdn(const TestSupport::TempDir& folder, const Layout& layout, const std::vector<float>& input) {
    auto source = folder / "source.wav";
    writeMono(folder, input, source, {"-c:a", "pcm_f32le"});
    auto raw = folder / "afftdn.raw";
    auto error = TestSupport::runFfmpeg(
        {"-i", TestSupport::arg(source), "-af", "afftdn=nr=97:nf=-20:tn=1", "-f", "f32le", TestSupport::arg(raw)});
    if (!error.empty()) throw std::runtime_error(error);
    auto cleaned = readRaw(raw);
    cleaned.resize(input.size(), 0.0f);
    std::vector<float> voiceStart(layout.voice.begin(), layout.voice.begin() + 5 * rate);
    std::vector<float> cleanedStart(cleaned.begin(), cleaned.begin() + 5 * rate);
    cleaned = shifted(cleaned, bestLag(voiceStart, cleanedStart, rate / 20));
    return {cleaningFigures(layout, input, cleaned), distance(layout.voice, cleaned)};
}

void printTable(const TestSupport::TempDir& folder, const Layout& layout, const std::vector<Noise>& noises) {
    std::printf("\n%-7s %4s | %-37s | %-37s\n", "noise", "SNR", "ours: pauses  speech   SNR in>out    SI-SDR",
                "afftdn: pauses  speech   SNR out  SI-SDR");
    for (const auto& noise : noises) {
        for (double snr : {0.0, 5.0, 10.0}) {
            auto input = mixed(layout, noise.samples, snr);
            auto in = distance(layout.voice, input);
            auto a = ours(folder, layout, input);
            auto b = afftdn(folder, layout, input);
            std::printf("%-7s %4.0f | %5.1f dB %+5.2f dB %5.1f>%5.1f %5.1f>%5.1f | %5.1f dB %+5.2f dB %5.1f   %5.1f\n",
                        noise.name, snr, a.figures.noiseDrop, a.figures.speechChange, in.snr, a.out.snr, in.siSdr,
                        a.out.siSdr, b.figures.noiseDrop, b.figures.speechChange, b.out.snr, b.out.siSdr);
        }
    }
    auto clean = ours(folder, layout, layout.voice);
    std::printf("clean voice: SI-SDR %.1f dB, speech %+.2f dB (target: SI-SDR at least 20 dB)\n", clean.out.siSdr,
                clean.figures.speechChange);
}

// The copy of a source at `sourceRate` against the source, both decoded at the source's rate and the source sent
// through the same high-pass filter, in samples of that rate.
int alignment(const TestSupport::TempDir& folder, const std::vector<float>& input, int sourceRate) {
    auto source = folder / "aligned.wav";
    writeMono(folder, input, source, {"-ar", QString::number(sourceRate), "-c:a", "pcm_f32le"});
    auto destination = folder / "aligned.voice-clean.m4a";
    Editor::VoiceCleaner::clean(source, 0, destination, "bench", {});
    auto read = [&](const fs::path& file) {
        Platform::AudioTrackDecoder decoder(file, 0, {sourceRate, 1});
        std::vector<float> all;
        for (auto chunk = decoder.read(sourceRate); !chunk.empty(); chunk = decoder.read(sourceRate))
            all.insert(all.end(), chunk.begin(), chunk.end());
        all.resize(std::size_t(10 * sourceRate), 0.0f);
        return all;
    };
    return bestLag(highPassed(read(source), sourceRate), read(destination), sourceRate / 100);
}

void printSpeed(const TestSupport::TempDir& folder) {
    auto spoken = spokenVoice(folder, "This is a recording of a voice in a noisy room, made to measure how fast and "
                                      "how well the voice cleaner takes the noise away.");
    auto layout = layOut(spoken, int(600 / (double(spoken.size()) / rate + 1.0)), 1.0);
    auto source = folder / "speech.m4a";
    writeMono(folder, withNoise(layout), source);
    double length = double(layout.voice.size()) / rate;

    QElapsedTimer timer;
    timer.start();
    double processorBefore = processorSeconds(RUSAGE_SELF);
    Editor::VoiceCleaner::clean(source, 0, folder / "speech.voice-clean.m4a", "speech", {});
    double cleanSeconds = seconds(timer);
    double cleanProcessor = processorSeconds(RUSAGE_SELF) - processorBefore;
    timer.restart();
    processorBefore = processorSeconds(RUSAGE_CHILDREN);
    auto error =
        TestSupport::runFfmpeg({"-threads", "1", "-i", TestSupport::arg(source), "-af", "afftdn=nr=97:nf=-20:tn=1",
                                "-c:a", "aac", "-b:a", "128k", TestSupport::arg(folder / "ffmpeg.m4a")});
    double ffmpegSeconds = seconds(timer);
    double ffmpegProcessor = processorSeconds(RUSAGE_CHILDREN) - processorBefore;
    if (!error.empty()) std::fprintf(stderr, "ffmpeg failed: %s\n", error.c_str());
    std::printf("\nspeed on %.0f s of speech, real-time factor by wall clock (by processor time):\n", length);
    std::printf("  voice cleaner                    %6.2f s  %5.1fx  (%5.1fx)  target: 30x\n", cleanSeconds,
                length / cleanSeconds, length / cleanProcessor);
    std::printf("  ffmpeg afftdn + aac, one thread  %6.2f s  %5.1fx  (%5.1fx)\n", ffmpegSeconds, length / ffmpegSeconds,
                length / ffmpegProcessor);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_ALL, "C");
    TestSupport::TempDir folder;
    auto layout = speech(folder);
    std::printf("speech: %.1f s, %zu sentences in four voices\n", double(layout.voice.size()) / rate,
                layout.speech.size());
    auto noises = makeNoises(folder, layout.voice.size());
    printTable(folder, layout, noises);
    // Pink noise at 10 dB SNR: the suppressor's share of the output, as well as the voice's, must line up.
    auto aligned = mixed(layout, noises[1].samples, 10);
    std::printf("\nalignment of the copy with its source, pink noise at 10 dB SNR (target: within 2 samples):");
    for (int sourceRate : {48000, 44100, 22050})
        std::printf("  %.2f kHz: %d", sourceRate / 1000.0, alignment(folder, aligned, sourceRate));
    std::printf("\n");
    printSpeed(folder);
    return 0;
}
