// The edited timeline's two per-consumer costs on a busy one-hour recording (1,000 clips, 500 zooms, half of them
// following a 60 Hz pointer track): building the export plan, which every composition and every edit asks for,
// and evaluating the zoom transform at 10,000 output times, as the export samples it and as the compositor asks
// once per frame.

#include "Editor/CursorTelemetry/CursorTelemetryTrack.h"
#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"
#include "Editor/TimelinePlan/TimelineZoomCanvasTransform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

using namespace Editor;

constexpr double recordingSeconds = 3600;
constexpr int clipCount = 1000;
constexpr int zoomCount = 500;
constexpr int sampledTimes = 10000;

// Clips of 3.3 s every 3.6 s (so 0.3 s is cut between neighbours), at every speed step in turn, the odd tenth from
// an added source; zooms of 1–4 s scattered over the recording, so many cross a cut or a clip edge.
TimelineEditSnapshot busyTimeline() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<TimelineClip> clips;
    for (int i = 0; i < clipCount; ++i) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.start = i * 3.6;
        clip.end = clip.start + 3.3;
        clip.speed = TimelineClipSpeed::values[std::size_t(i) % TimelineClipSpeed::values.size()];
        if (i % 10 == 9) clip.source = "added";
        clips.push_back(clip);
    }
    std::vector<TimelineZoomRegion> zooms;
    for (int i = 0; i < zoomCount; ++i) {
        TimelineZoomRegion zoom;
        zoom.id = QUuid::createUuid();
        double start = unit(random) * (recordingSeconds - 5);
        zoom.span = {start, start + 1 + 3 * unit(random)};
        zoom.depth = 1.5 + unit(random);
        zoom.animationPreset = i % 2 ? TimelineZoomAnimationPreset::guided : TimelineZoomAnimationPreset::balanced;
        zooms.push_back(zoom);
    }
    TimelineEditSnapshot edits;
    edits.clipList = SharedList<TimelineClip>(std::move(clips));
    edits.zoomRegions = std::move(zooms);
    return edits;
}

CursorTelemetryTrack pointerAt60Hz() {
    Platform::CursorTelemetryPayload payload;
    payload.width = 1920;
    payload.height = 1080;
    for (int64_t i = 0; i < int64_t(recordingSeconds) * 60; ++i) {
        double t = double(i) / 60;
        payload.samples.push_back({int64_t(960 + 900 * std::sin(t * 0.7)), int64_t(540 + 500 * std::cos(t * 1.3)),
                                   int64_t(std::llround(t * 1000)), "arrow"});
    }
    return CursorTelemetryTrack(payload);
}

void BM_BuildPlan(benchmark::State& state) {
    const TimelineEditSnapshot edits = busyTimeline();
    std::size_t segments = 0;
    for (auto _ : state) {
        auto plan = TimelineExportEditPlan::build(recordingSeconds, edits);
        segments = plan.segments.size();
        benchmark::DoNotOptimize(plan);
    }
    state.counters["segments"] = double(segments);
}
BENCHMARK(BM_BuildPlan)->Unit(benchmark::kMillisecond);

void BM_TransformAtSampledTimes(benchmark::State& state) {
    const TimelineEditSnapshot edits = busyTimeline();
    const auto plan = TimelineExportEditPlan::build(recordingSeconds, edits);
    const CursorTelemetryTrack pointer = pointerAt60Hz();
    std::size_t zoomed = 0;
    for (auto _ : state) {
        zoomed = 0;
        for (int i = 0; i < sampledTimes; ++i) {
            double t = plan.outputDuration * i / sampledTimes;
            auto effect = TimelineZoomCanvasTransform::activeEffect(edits, plan, t, &pointer);
            zoomed += effect.has_value();
            benchmark::DoNotOptimize(effect);
        }
    }
    state.counters["zoomedTimes"] = double(zoomed);
    state.SetItemsProcessed(int64_t(state.iterations()) * sampledTimes);
}
BENCHMARK(BM_TransformAtSampledTimes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
