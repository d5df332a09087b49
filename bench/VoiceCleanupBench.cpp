// How fast the voice cleaner cleans 10 minutes of speech on one core (decode, voice isolation, delay measurement,
// AAC encode), as a real-time factor, against the ffmpeg tool doing a like job in the same shell (decode, its FFT
// noise reducer, AAC at 128 kb/s, one thread); and what the cleaning did to the sound: how far the stretches
// without speech dropped, how the speech stretches kept their level, and how the copy lines up with the source.
// The speech is espeak-ng's, mixed with white noise as loud as the speech (0 dB SNR). Run it on one core:
//   taskset -c 0 build/bench/VoiceCleanupBench

#include "Editor/VoiceCleanup/VoiceCleaner.h"
#include "Platform/media/AudioTrackDecoder.h"
#include "tests/Editor/VoiceTestMedia.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <clocale>
#include <cstdio>

using namespace VoiceTestMedia;

namespace {

constexpr double targetSeconds = 600;

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_ALL, "C");
    TestSupport::TempDir folder;
    auto spoken = spokenVoice(folder, "This is a recording of a voice in a noisy room, made to measure how fast and "
                                      "how well the voice cleaner takes the noise away.");
    double perRepeat = double(spoken.size()) / rate + 1.0;
    auto layout = layOut(spoken, int(targetSeconds / perRepeat), 1.0);
    auto source = folder / "speech.m4a";
    writeMono(folder, withNoise(layout), source);
    double length = double(layout.voice.size()) / rate;

    auto destination = folder / "speech.source-primary.voice-clean.m4a";
    QElapsedTimer timer;
    timer.start();
    Editor::VoiceCleaner::clean(source, 0, destination, "speech", {});
    double cleanSeconds = seconds(timer);

    timer.restart();
    auto error = TestSupport::runFfmpeg({"-threads", "1", "-i", TestSupport::arg(source), "-af", "afftdn=nr=40", "-c:a",
                                         "aac", "-b:a", "128k", TestSupport::arg(folder / "ffmpeg.m4a")});
    double ffmpegSeconds = seconds(timer);
    if (!error.empty()) std::fprintf(stderr, "ffmpeg failed: %s\n", error.c_str());

    auto noisy = decodeAll(source);
    auto cleaned = decodeAll(destination);
    auto figures = cleaningFigures(layout, noisy, cleaned);
    auto firstMinute = std::size_t(60 * rate);
    std::vector<float> voiceStart(layout.voice.begin(), layout.voice.begin() + std::ptrdiff_t(firstMinute));
    std::vector<float> cleanedStart(cleaned.begin(),
                                    cleaned.begin() + std::ptrdiff_t(std::min(firstMinute, cleaned.size())));
    int lag = bestLag(voiceStart, cleanedStart, rate / 50);

    std::printf("speech: %.1f s (%zu stretches), 0 dB SNR white noise\n", length, layout.speech.size());
    std::printf("voice cleaner: %.2f s, %.1fx real time (target: 30x)\n", cleanSeconds, length / cleanSeconds);
    std::printf("ffmpeg afftdn + aac, one thread: %.2f s, %.1fx real time; cleaner / ffmpeg time: %.2f\n",
                ffmpegSeconds, length / ffmpegSeconds, cleanSeconds / ffmpegSeconds);
    std::printf("noise-only stretches: %.1f dB lower (target: at least 10)\n", figures.noiseDrop);
    std::printf("speech stretches: %+.2f dB against the clean voice (target: within 3)\n", figures.speechChange);
    std::printf("alignment: %d samples (%.2f ms; target: within 5)\n", lag, lag * 1000.0 / rate);
    return 0;
}
