// Refreshing the project library over 200 projects whose editor states hold 1,000 clips each (a long take cut into
// many pieces): the time from `ProjectLibraryModel::refresh` until the model has its rows, the store read on the
// pool as the window reads it. The library refreshes on every activation of its window and after every take, so
// until the rows land it shows "No projects yet". The reference is the index alone: the same store read with no
// editor state in its documents.
//
//   build/bench/LibraryRefreshBench

#include "app/Library/ProjectLibraryModel.h"

#include "Editor/Project/ProjectEditorState.h"
#include "Editor/Project/ProjectStore.h"
#include "bench/WidgetBenchMain.h"
#include "tests/Editor/TimelineTestSupport.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int projectCount = 200;
constexpr int clipCount = 1000;

Editor::ProjectEditorState cutIntoClips() {
    std::vector<Editor::TimelineClip> clips;
    for (int i = 0; i < clipCount; ++i) clips.push_back(TimelineTest::clip(i * 3.6, (i + 1) * 3.6, 1, i + 1));
    Editor::ProjectEditorState state;
    state.timelineEdits.clipList = Editor::SharedList<Editor::TimelineClip>(std::move(clips));
    return state;
}

void fillStore(const Editor::ProjectStore& store, const fs::path& media, bool withEdits) {
    const auto edits = cutIntoClips();
    for (int i = 0; i < projectCount; ++i) {
        auto id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
        Editor::RecordingHandoffFields fields;
        fields.screenVideoPath = (media / ("Take " + std::to_string(i) + ".mp4")).string();
        store.create(fields, id, "Project " + std::to_string(i), "2026-05-01T10:00:00Z", "2026-05-01T10:00:00Z",
                     std::nullopt);
        if (withEdits) store.writeEditorState(edits, id);
    }
}

// From the refresh until the rows land; -1 when they do not within a minute.
double refreshMs(const Editor::ProjectStore& store) {
    App::ProjectLibraryModel model(store, [] { return std::vector<fs::path>{}; });
    bool landed = false;
    QObject::connect(&model, &App::ProjectLibraryModel::refreshed, &model, [&] { landed = true; });
    QElapsedTimer clock;
    clock.start();
    model.refresh();
    if (!TestSupport::pumpUntil([&] { return landed; }, 60'000)) return -1;
    double ms = double(clock.nsecsElapsed()) / 1e6;
    return model.state().rows.size() == projectCount ? ms : -1;
}

void refreshLibrary(benchmark::State& state, bool withEdits) {
    TestSupport::TempDir folder;
    Editor::ProjectStore store(folder / "projects");
    fillStore(store, folder / "media", withEdits);
    for (auto _ : state) {
        double ms = refreshMs(store);
        if (ms < 0) {
            state.SkipWithError("the library's rows did not land");
            return;
        }
        state.SetIterationTime(ms / 1000);
    }
    state.counters["projects"] = projectCount;
}

void LibraryOfLongEdits(benchmark::State& state) { refreshLibrary(state, true); }
BENCHMARK(LibraryOfLongEdits)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void ReferenceLibraryWithoutEdits(benchmark::State& state) { refreshLibrary(state, false); }
BENCHMARK(ReferenceLibraryWithoutEdits)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return Bench::runWidgetBenchmarks(argc, argv); }
