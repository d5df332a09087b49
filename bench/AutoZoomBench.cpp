// Generating a take's automatic zooms from its pointer track (`AutoZoomGenerator::generate`, run on the pool when
// the editor opens a take): a one-hour track at 60 Hz with a click every second, as a recorder writes it, and a
// crafted one that packs 1.75 million samples and 20,000 clicks into two seconds, so that every click has every
// sample in the window its score looks at. The work per click is bounded: the crafted track should cost about what
// its clicks and length allow, not clicks × samples.
//
//   build/bench/AutoZoomBench

#include "Editor/TimelineEdits/AutoZoomGenerator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

Platform::CursorTelemetryPayload oneHourAt60Hz() {
    Platform::CursorTelemetryPayload payload;
    payload.width = 1920;
    payload.height = 1080;
    for (int64_t i = 0; i < 3600 * 60; ++i) {
        double t = double(i) / 60;
        payload.samples.push_back({int64_t(960 + 800 * std::sin(t * 0.7)), int64_t(540 + 400 * std::cos(t * 1.3)),
                                   std::llround(t * 1000), "arrow"});
    }
    for (int64_t ms = 500; ms < 3'600'000; ms += 1000) payload.clicks.push_back({900, 500, ms, "left", 1});
    return payload;
}

Platform::CursorTelemetryPayload packedIntoTwoSeconds() {
    Platform::CursorTelemetryPayload payload;
    payload.width = 1920;
    payload.height = 1080;
    for (int64_t i = 0; i < 1'750'000; ++i)
        payload.samples.push_back({int64_t(i % 1920), int64_t(i % 1080), 100 + i % 1900, "arrow"});
    for (int64_t i = 0; i < 20'000; ++i) payload.clicks.push_back({900, 500, i % 100, "left", 1});
    return payload;
}

void generate(benchmark::State& state, const Platform::CursorTelemetryPayload& track, double seconds) {
    std::size_t zooms = 0;
    for (auto _ : state)
        zooms =
            Editor::AutoZoomGenerator::generate(track, seconds, Editor::TimelineZoomAnimationPreset::balanced).size();
    state.counters["zooms"] = double(zooms);
    state.counters["samples"] = double(track.samples.size());
    state.counters["clicks"] = double(track.clicks.size());
}

void BM_OneHourAt60Hz(benchmark::State& state) { generate(state, oneHourAt60Hz(), 3600); }
BENCHMARK(BM_OneHourAt60Hz)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PackedIntoTwoSeconds(benchmark::State& state) { generate(state, packedIntoTwoSeconds(), 60); }
BENCHMARK(BM_PackedIntoTwoSeconds)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
