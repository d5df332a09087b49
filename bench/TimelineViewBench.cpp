// What the editor's timeline costs on the main thread as the number of its items grows: the widget with its named
// stand-ins (one per clip and zoom) for 5,000 and 100,000 clips, and the zoom pills the timeline's state is built from
// for a long edit of many clips and zooms.
//
// The widget, shown on the offscreen platform, is handed states as the window hands them: the first one (the project
// opening), a playhead's step (as a whole state, and as the playhead alone), one clip selected, and one clip more (a
// split). Each is timed until its paint is done. The same items at both sizes: a cost that grows with the square of
// the items shows as a ratio far above twenty between the two.
//
//   QT_QPA_PLATFORM=offscreen build/bench/TimelineViewBench

#include "Editor/Media/EditorTimelineData.h"
#include "Editor/Timeline/TimelineClip.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"
#include "app/Common/PMPalette.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Timeline/EditorTimelineView.h"
#include "bench/WidgetBenchMain.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace {

// Clips of 0.9 s every second, every tenth at twice the speed; a zoom over every tenth clip.
App::EditorTimelineState timelineOf(int clips) {
    App::EditorTimelineState state;
    state.ready = true;
    state.length = clips;
    state.baseLength = clips;
    state.span = clips;
    for (int i = 0; i < clips; ++i) {
        App::EditorTimelineState::Clip clip;
        clip.clip.index = i;
        clip.clip.clipID = QUuid::createUuid();
        clip.clip.start = i;
        clip.clip.end = i + 0.9;
        clip.clip.speed = i % 10 == 0 ? 2 : 1;
        state.clips.push_back(clip);
        if (i % 10 == 0) state.zooms.push_back({Editor::EditorZoomPill{QUuid::createUuid(), i + 0.2, i + 0.7, false}});
    }
    return state;
}

// Milliseconds of `step` and of the events it leaves (the paint among them); the step's own share is printed.
template <typename Step>
double timed(const char* name, Step step) {
    QElapsedTimer timer;
    timer.start();
    step();
    const double own = double(timer.nsecsElapsed()) / 1e6;
    QApplication::processEvents();
    const double all = double(timer.nsecsElapsed()) / 1e6;
    std::printf("  %s: %.1f ms, %.1f of them before its events\n", name, all, own);
    return all;
}

void TimelineWidget(benchmark::State& bench) {
    const int clips = int(bench.range(0));
    for (auto _ : bench) {
        auto state = timelineOf(clips);
        App::EditorTimelineView view(App::EditorTimelineState{}, {}, App::PMPalette::light(),
                                     App::EditorPalette::light());
        view.resize(1512, 220);
        view.show();
        QApplication::processEvents();
        const double opening = timed("opening", [&] { view.setState(state); });
        state.currentTime += 0.5;
        const double playheadState = timed("playhead as a state", [&] { view.setState(state); });
        state.currentTime += 0.5;
        const double playheadAlone = timed("playhead alone", [&] { view.setCurrentTime(state.currentTime); });
        state.clips[std::size_t(clips / 2)].selected = true;
        const double selection = timed("one clip selected", [&] { view.setState(state); });
        auto split = state.clips.back();
        split.clip.index += 1;
        split.clip.start += 1;
        split.clip.end += 1;
        state.clips.push_back(split);
        const double oneMore = timed("one clip more", [&] { view.setState(state); });
        bench.counters["opening_ms"] = opening;
        bench.counters["playhead_state_ms"] = playheadState;
        bench.counters["playhead_alone_ms"] = playheadAlone;
        bench.counters["selection_ms"] = selection;
        bench.counters["split_ms"] = oneMore;
        std::printf("%d clips, %zu zooms: opening %.1f ms, playhead as a state %.1f ms, playhead alone %.1f ms, one "
                    "clip selected %.1f ms, one clip more %.1f ms\n",
                    clips, state.zooms.size(), opening, playheadState, playheadAlone, selection, oneMore);
    }
}
BENCHMARK(TimelineWidget)->Arg(5'000)->Arg(20'000)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A long edit: clips of 0.9 s every second of the recording, a zoom inside every clip, the odd one crossing a cut.
void ZoomPills(benchmark::State& bench) {
    const int count = int(bench.range(0));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Editor::TimelineClip> clips;
    std::vector<Editor::TimelineZoomRegion> zooms;
    for (int i = 0; i < count; ++i) {
        Editor::TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.start = i;
        clip.end = i + 0.9;
        clip.speed = 1;
        clips.push_back(clip);
        Editor::TimelineZoomRegion zoom;
        zoom.id = QUuid::createUuid();
        const double start = i + 0.8 * unit(random);
        zoom.span = {start, start + (i % 50 == 0 ? 1.5 : 0.1)};
        zooms.push_back(zoom);
    }
    Editor::TimelineEditSnapshot edits;
    edits.clipList = Editor::SharedList<Editor::TimelineClip>(std::move(clips));
    edits.zoomRegions = std::move(zooms);
    std::size_t pills = 0;
    for (auto _ : bench) {
        const auto plan = Editor::TimelineExportEditPlan::build(count, edits);
        pills = Editor::EditorTimelineData::zoomPills(edits, plan).size();
    }
    bench.counters["pills"] = double(pills);
}
BENCHMARK(ZoomPills)->Arg(2'000)->Arg(20'000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return Bench::runWidgetBenchmarks(argc, argv); }
