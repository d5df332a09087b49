// How many 1920×1080 BGRA frames a second the take writer sustains (H.264 plus the microphone and system-audio
// tracks, fragmented every 1.5 s), against the ffmpeg tool encoding the same frames with the same settings in the
// same shell, and the writer's peak memory. Run it on the cores a recording gets, e.g.
//   taskset -c 0,1 build/bench/MovieWriterBench

#include "Platform/foundation/AudioBuffer.h"
#include "Platform/foundation/PixelBuffer.h"
#include "Platform/media/encoding/MediaWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int frameCount = 300;
constexpr int distinctFrames = 30;

// Screen-like frames: flat areas, a text-like block of fine detail, and a window that moves a little each frame.
std::vector<Platform::PixelBuffer> screenFrames() {
    std::vector<Platform::PixelBuffer> frames;
    for (int f = 0; f < distinctFrames; ++f) {
        auto frame = Platform::PixelBuffer::allocate(width, height);
        for (int y = 0; y < height; ++y) {
            uint8_t* pixel = frame.row(y);
            for (int x = 0; x < width; ++x, pixel += 4) {
                bool text = x > 200 && x < 1100 && y > 150 && y < 900 && ((x * 7 + y * 13) % 11 < 3) && (y % 24 < 14);
                bool window = x > 300 + f * 20 && x < 1000 + f * 20 && y > 300 && y < 700;
                uint8_t base = uint8_t(230 - y / 20);
                pixel[0] = text ? 30 : window ? 200 : base;
                pixel[1] = text ? 30 : window ? uint8_t(120 + f) : base;
                pixel[2] = text ? 30 : window ? 60 : uint8_t(base - 20);
                pixel[3] = 255;
            }
        }
        frames.push_back(frame);
    }
    return frames;
}

Platform::AudioBuffer tone(int channels, Platform::MediaTime time) {
    std::vector<float> samples(size_t(1600 * channels));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(float(i) * 0.05f);
    return Platform::AudioBuffer::ofFloat(std::move(samples), channels, 48000, time);
}

double peakMemoryMB() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

std::filesystem::path scratchFile(const char* name) {
    auto path = std::filesystem::temp_directory_path() /
                (std::string("pallimor-bench-") + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove(path);
    return path;
}

double writerFramesPerSecond(const std::vector<Platform::PixelBuffer>& frames) {
    using Platform::MediaWriter;
    auto path = scratchFile("writer.mp4");
    auto start = std::chrono::steady_clock::now();
    {
        MediaWriter writer(path, {Platform::MediaMuxer::Container::mpeg4, Platform::MediaTime(900, 600)}, "bench");
        auto video = writer.addVideoTrack({width, height, 30, Platform::VideoEncoder::ColorTags::bt709});
        auto mic = writer.addAudioTrack({48000, 1, 96000});
        auto system = writer.addAudioTrack({48000, 2, 160000});
        writer.startWriting();
        writer.startSession(Platform::MediaTime::zero());
        for (int i = 0; i < frameCount; ++i) {
            while (!writer.isReadyForMoreMediaData(video)) std::this_thread::sleep_for(std::chrono::microseconds(200));
            Platform::MediaTime time(i, 30);
            writer.appendVideo(video, frames[size_t(i % distinctFrames)], time);
            writer.appendAudio(mic, tone(1, time));
            writer.appendAudio(system, tone(2, time));
        }
        std::promise<void> done;
        writer.finishWriting([&] { done.set_value(); });
        done.get_future().wait();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove(path);
    return frameCount / seconds;
}

double ffmpegFramesPerSecond(const std::vector<Platform::PixelBuffer>& frames) {
    auto path = scratchFile("ffmpeg.mp4");
    std::string command = "ffmpeg -v error -f rawvideo -pix_fmt bgra -s 1920x1080 -r 30 -i - -c:v libx264 "
                          "-preset veryfast -tune zerolatency -bf 0 -pix_fmt yuv420p -colorspace bt709 "
                          "-movflags empty_moov+default_base_moof -frag_duration 1500000 -y " +
                          path.string();
    auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe) return 0;
    for (int i = 0; i < frameCount; ++i) {
        const auto& frame = frames[size_t(i % distinctFrames)];
        fwrite(frame.bytes.get(), 1, size_t(frame.bytesPerRow) * height, pipe);
    }
    pclose(pipe);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove(path);
    return frameCount / seconds;
}

void BM_TakeWriter1080p(benchmark::State& state) {
    static const auto frames = screenFrames();
    double framesMB = peakMemoryMB(); // the test frames themselves, held before any writer runs
    double ours = 0;
    double reference = 0;
    for (auto _ : state) {
        ours = writerFramesPerSecond(frames);
        reference = ffmpegFramesPerSecond(frames);
    }
    state.counters["fps"] = ours;
    state.counters["ffmpeg_fps"] = reference;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
    // Peak resident memory above the test frames: the writer's and the ffmpeg child's share of this process.
    state.counters["writer_peak_MB"] = peakMemoryMB() - framesMB;
}

} // namespace

BENCHMARK(BM_TakeWriter1080p)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
