// Memory of the undo history: 10,000 recorded edits on a one-hour timeline of 1,000 clips, 500 zooms, 400 voice
// clips and 100 music clips, each edit changing one element (a zoom's depth, a voice clip's volume, a clip's
// speed, or a random one of these).
//
// Reported: the heap the history holds after the 10,000 steps (`historyMB`) and per step (`bytesPerStep`), for
// the driver's history, which keeps long lists in shared chunks, and for the reference, a history of plain
// states whose lists share storage only while a whole list is unchanged; `fullStateKB` is what one state costs
// when it shares nothing.

#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"
#include "Editor/TimelineEdits/TimelineEditEvent.h"
#include "Editor/TimelineEdits/TimelineEditReducer.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <random>

namespace {

using namespace Editor;
using Editor::TimelineEditReducer::applying;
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

// An edit of one random element that always changes it.
Event edit(Mix mix, const TimelineEditState& state, std::mt19937& random) {
    auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    const auto& s = state.snapshot;
    switch (mix == Mix::editorLike ? Mix(pick(3)) : mix) {
    case Mix::zoomParameters: {
        const auto& zoom = s.zoomRegions[pick(s.zoomRegions.size())];
        return Event::UpdateZoomDepth{zoom.id, zoom.depth == 2 ? 1.5 : 2};
    }
    case Mix::voiceClips: {
        const auto& clip = s.audioClips[pick(s.audioClips.size())];
        return Event::SetAudioClipVolume{clip.id, clip.volume == 0.5 ? 0.75 : 0.5};
    }
    case Mix::clipSpeeds:
    case Mix::editorLike:
        break;
    }
    const auto& clip = (*s.clipList)[pick(s.clipList->size())];
    return Event::SetClipSpeed{clip.id, clip.speed == 2 ? 1.5 : 2, recording};
}

void report(benchmark::State& state, double historyBytes) {
    state.counters["historyMB"] = historyBytes / 1e6;
    state.counters["bytesPerStep"] = historyBytes / steps;
    state.counters["fullStateKB"] = fullStateBytes() / 1e3;
}

// Through the editor's driver.
void BM_UndoHistoryMemory(benchmark::State& state) {
    const Mix mix = Mix(state.range(0));
    double historyBytes = 0;
    for (auto _ : state) {
        TimelineEditDriver driver;
        driver.applySnapshot(oneHourTimeline());
        std::mt19937 random(7);
        double before = heapBytes();
        for (int step = 0; step < steps; ++step) driver.send(edit(mix, driver.state(), random));
        historyBytes = heapBytes() - before;
        if (driver.historyRevision() != steps + 1) state.SkipWithError("an edit changed nothing");
    }
    report(state, historyBytes);
}

// The reference: the same edits recorded as plain states.
void BM_UndoHistoryMemoryPlainStates(benchmark::State& state) {
    const Mix mix = Mix(state.range(0));
    double historyBytes = 0;
    for (auto _ : state) {
        EditorHistory<TimelineEditState> history;
        TimelineEditState current = TimelineEditState::empty();
        current.snapshot = oneHourTimeline();
        std::mt19937 random(7);
        double before = heapBytes();
        for (int step = 0; step < steps; ++step) {
            TimelineEditState previous = current;
            applying(current, edit(mix, current, random));
            history.recordChange(previous, current, [](const auto& a, const auto& b) { return !(a == b); });
        }
        historyBytes = heapBytes() - before;
    }
    report(state, historyBytes);
}

} // namespace

// mix: 0 zoom depths, 1 voice volumes, 2 clip speeds, 3 a random one of these each step.
BENCHMARK(BM_UndoHistoryMemory)->ArgName("mix")->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoHistoryMemoryPlainStates)
    ->ArgName("mix")
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
