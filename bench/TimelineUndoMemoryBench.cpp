// Memory of the undo history: 10,000 recorded edits on a one-hour timeline of 1,000 clips, 500 zooms, 400 voice
// clips and 100 music clips. The history keeps a whole state per step; the states' lists share storage until an
// edit changes one, so a step should cost about the list the edit touched, not the whole timeline.
//
// Each benchmark reports the heap the history holds after the 10,000 steps (`historyMB`), per step
// (`bytesPerStep`), and, as the reference, what one state costs when none of its storage is shared
// (`fullStateKB`): without sharing, every step would cost at least that much.

#include "Editor/Ported/TimelineEditing/TimelineClipList.h"
#include "Editor/Ported/TimelineEditing/TimelineEditDriver.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <random>

namespace {

using namespace Editor;
using Event = TimelineEditEvent;

constexpr double recording = 3600;
constexpr int steps = 10'000;

// Bytes the program holds on the heap right now.
double heapBytes() {
    struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

TimelineEditSnapshot oneHourTimeline() {
    TimelineEditSnapshot snapshot;
    std::vector<TimelineClip> clips;
    for (int i = 0; i < 1000; ++i) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.start = i * 3.6;
        clip.end = i * 3.6 + 3.0; // a gap after each clip keeps the list from its legacy form
        clips.push_back(clip);
    }
    snapshot.setClips(clips, recording);
    std::vector<TimelineZoomRegion> zooms;
    for (int i = 0; i < 500; ++i) {
        TimelineZoomRegion zoom;
        zoom.id = QUuid::createUuid();
        zoom.span = {i * 7.0, i * 7.0 + 2};
        zooms.push_back(zoom);
    }
    snapshot.zoomRegions = zooms;
    auto row = [](int count, double every, const char* source) {
        std::vector<TimelineAudioClip> clips;
        for (int i = 0; i < count; ++i) {
            TimelineAudioClip clip;
            clip.id = QUuid::createUuid();
            clip.source = source;
            clip.start = i * every;
            clip.sourceEnd = every / 2;
            clips.push_back(clip);
        }
        return clips;
    };
    snapshot.audioClips = row(400, 8, "take");
    snapshot.musicClips = row(100, 30, "song");
    return snapshot;
}

// The heap one state holds when it shares nothing: measured by building a fresh timeline.
double fullStateBytes() {
    double before = heapBytes();
    auto snapshot = oneHourTimeline();
    double after = heapBytes();
    benchmark::DoNotOptimize(snapshot);
    return after - before;
}

enum class Mix { zoomParameters, voiceClips, clipSpeeds, editorLike };

Event edit(Mix mix, int step, const TimelineEditState& state, std::mt19937& random) {
    auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    const auto& s = state.snapshot;
    double alternate = step % 2 ? 1.5 : 2.0;
    switch (mix == Mix::editorLike ? Mix(pick(3)) : mix) {
    case Mix::zoomParameters:
        return Event::UpdateZoomDepth{s.zoomRegions[pick(s.zoomRegions.size())].id, alternate + 0.01 * (step % 7)};
    case Mix::voiceClips:
        return Event::SetAudioClipVolume{s.audioClips[pick(s.audioClips.size())].id, 0.3 + 0.01 * (step % 50)};
    case Mix::clipSpeeds:
    case Mix::editorLike:
        break;
    }
    const auto& clips = *s.clipList;
    return Event::SetClipSpeed{clips[pick(clips.size())].id, alternate, recording};
}

void BM_UndoHistoryMemory(benchmark::State& state) {
    const Mix mix = Mix(state.range(0));
    double historyBytes = 0;
    int recorded = 0;
    for (auto _ : state) {
        TimelineEditDriver driver;
        driver.applySnapshot(oneHourTimeline());
        std::mt19937 random(7);
        double before = heapBytes();
        for (int step = 0; step < steps; ++step) {
            bool couldUndo = driver.canUndo();
            auto revision = driver.historyRevision();
            driver.send(edit(mix, step, driver.state(), random));
            recorded += driver.historyRevision() > revision || (!couldUndo && driver.canUndo()) ? 1 : 0;
        }
        historyBytes = heapBytes() - before;
    }
    state.counters["recordedSteps"] = recorded;
    state.counters["historyMB"] = historyBytes / 1e6;
    state.counters["bytesPerStep"] = historyBytes / steps;
    state.counters["fullStateKB"] = fullStateBytes() / 1e3;
}

} // namespace

BENCHMARK(BM_UndoHistoryMemory)
    ->ArgName("mix")
    ->Arg(int(Mix::zoomParameters))
    ->Arg(int(Mix::voiceClips))
    ->Arg(int(Mix::clipSpeeds))
    ->Arg(int(Mix::editorLike))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
