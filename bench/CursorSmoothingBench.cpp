// Building the smoothed cursor path of a one-hour take sampled at 60 Hz: the time of one build (the first frame
// drawn after the user picks a strength waits for it) and the memory it takes at its peak.

#include "Editor/CursorTelemetry/CursorTelemetryTrack.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

Platform::CursorTelemetryPayload oneHourAt60Hz() {
    Platform::CursorTelemetryPayload payload;
    payload.width = 1920;
    payload.height = 1080;
    const int64_t samples = 60 * 60 * 60;
    payload.samples.reserve(samples);
    for (int64_t i = 0; i < samples; ++i) {
        double t = double(i) / 60;
        payload.samples.push_back({int64_t(960 + 800 * std::sin(t * 0.7)), int64_t(540 + 400 * std::cos(t * 1.3)),
                                   int64_t(std::llround(t * 1000)), "arrow"});
    }
    for (int64_t ms = 1500; ms < 3'600'000; ms += 4000) payload.clicks.push_back({900, 500, ms, "left", 1});
    return payload;
}

// The resident-set high-water mark in kB; writing "5" to clear_refs resets it to the current size.
long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_SmoothOneHourTrack(benchmark::State& state) {
    const auto payload = oneHourAt60Hz();
    long peakDeltaKb = 0;
    size_t resampled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Editor::CursorTelemetryTrack track(payload); // a fresh cache each round
        resetPeak();
        long before = residentKb();
        state.ResumeTiming();
        auto path = track.smoothedPath(0.4);
        benchmark::DoNotOptimize(path);
        state.PauseTiming();
        peakDeltaKb = std::max(peakDeltaKb, peakResidentKb() - before);
        resampled = path ? path->xs().size() : 0;
        state.ResumeTiming();
    }
    state.counters["resampledPoints"] = double(resampled);
    state.counters["pathMB"] = double(resampled) * 2 * sizeof(double) / 1e6;
    state.counters["peakRssDeltaMB"] = double(peakDeltaKb) / 1e3;
}
BENCHMARK(BM_SmoothOneHourTrack)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SmoothedPointPerFrame(benchmark::State& state) {
    Editor::CursorTelemetryTrack track(oneHourAt60Hz());
    track.smoothedPath(0.4);
    double seconds = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(track.point(seconds, false, 0.4));
        seconds = std::fmod(seconds + 1.0 / 60, 3600);
    }
}
BENCHMARK(BM_SmoothedPointPerFrame);

} // namespace

BENCHMARK_MAIN();
