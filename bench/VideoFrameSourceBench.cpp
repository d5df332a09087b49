// How fast a composition's source frames come out of VideoFrameSource when a 1920×1080 H.264 movie is walked frame
// by frame (decoded and converted to BGRA), against the ffmpeg tool decoding the same file to nothing
// (`ffmpeg -i X -f null -`) in the same shell; and whether memory stays flat while an hour-long composition (one
// short movie laid 360 times, so every piece starts with a seek) is walked to its end. Run it as
//   build/bench/VideoFrameSourceBench

#include "Platform/media/composition/Asset.h"
#include "Platform/media/composition/Composition.h"
#include "Platform/media/composition/VideoFrameSource.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path scratchFile(const char* name) {
    auto path = fs::temp_directory_path() / (std::string("pallimor-bench-") + std::to_string(getpid()) + "-" + name);
    fs::remove(path);
    return path;
}

bool makeMovie(const fs::path& path, const char* size, int seconds) {
    std::string command = std::string("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=") + size +
                          ":rate=30 -t " + std::to_string(seconds) +
                          " -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 " + path.string();
    return std::system(command.c_str()) == 0;
}

double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

Platform::Composition laidOut(const fs::path& movie, int times) {
    auto asset = Platform::Asset::open(movie);
    const Platform::AssetTrack& video = *asset->firstTrack(Platform::AssetTrack::Kind::video);
    Platform::Composition composition;
    Platform::CompositionTrack& track = composition.addMutableTrack(Platform::AssetTrack::Kind::video);
    for (int i = 0; i < times; ++i)
        track.insertTimeRange(video.timeRange, asset, video.trackID, track.timeRange().end());
    return composition;
}

// Frames a second of a walk over every output frame at 30 frames a second.
double walk(Platform::VideoFrameSource& source, std::int64_t frames, const std::function<void(std::int64_t)>& each) {
    auto start = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < frames; ++i) {
        auto shown = source.framesAt(Platform::MediaTime(i, 30));
        benchmark::DoNotOptimize(shown);
        if (each) each(i);
    }
    return double(frames) / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ffmpegFramesPerSecond(const fs::path& movie, int frames) {
    std::string command = "ffmpeg -nostdin -v error -i " + movie.string() + " -f null -";
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    return frames / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_WalkOf1080pH264(benchmark::State& state) {
    auto movie = scratchFile("1080p.mp4");
    constexpr int seconds = 20;
    if (!makeMovie(movie, "1920x1080", seconds)) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    double ours = 0, reference = 0;
    for (auto _ : state) {
        Platform::VideoFrameSource source(laidOut(movie, 1));
        ours = walk(source, seconds * 30, {});
        reference = ffmpegFramesPerSecond(movie, seconds * 30);
    }
    fs::remove(movie);
    state.counters["fps"] = ours;
    state.counters["ffmpeg_fps"] = reference;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}

void BM_HourLongWalkMemory(benchmark::State& state) {
    auto movie = scratchFile("ten-seconds.mp4");
    if (!makeMovie(movie, "640x360", 10)) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    constexpr std::int64_t frames = 3600 * 30;
    double atTenth = 0, atEnd = 0, fps = 0;
    for (auto _ : state) {
        Platform::VideoFrameSource source(laidOut(movie, 360));
        fps = walk(source, frames, [&](std::int64_t i) {
            if (i == frames / 10) atTenth = residentMB();
        });
        atEnd = residentMB();
    }
    fs::remove(movie);
    state.counters["fps"] = fps;
    state.counters["rss_MB_at_6min"] = atTenth;
    state.counters["rss_MB_at_60min"] = atEnd;
    state.counters["growth_MB"] = atEnd - atTenth;
}

} // namespace

BENCHMARK(BM_WalkOf1080pH264)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_HourLongWalkMemory)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
