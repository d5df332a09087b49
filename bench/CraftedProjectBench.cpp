// What a crafted bundle costs the application's main thread: a bundle of the shared editor fixture whose editor state
// holds a hundred thousand clips, or a hundred thousand zoom regions, is imported into a store, opened in an editor
// window (the view model and the whole editor view, shown on the offscreen platform) and edited.
//
// For each bundle it prints whether the import took it (and what a refusal said), the clips and zooms the editor
// opened with, and for the import (on the pool, as the application runs it), the opening, the window's first paint, an
// edit (a split at the playhead) and a playhead's step: its time until the events it leaves are done, and the main
// thread's longest stretch without answering its event loop, which is the longest a bus call waits.
//
//   scripts/test-env build/bench/CraftedProjectBench

#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Window/EditorView.h"
#include "app/Library/PallimorDocument.h"

#include "Editor/Project/ProjectStore.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/TextFormat.h"
#include "bench/WidgetBenchMain.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

std::string uuid(std::size_t number) {
    std::string digits = std::to_string(number);
    return "00000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
}

// A hundred thousand entries of one list of the editor state, each a tenth of a second within the fixture's six.
nlohmann::json craftedState(const std::string& list) {
    nlohmann::json entries = nlohmann::json::array();
    for (std::size_t i = 0; i < 100'000; ++i) {
        const double start = double(i % 59) / 10;
        if (list == "clips")
            entries.push_back({{"id", uuid(i)}, {"start", start}, {"end", start + 0.1}, {"speed", 1}});
        else
            entries.push_back({{"id", uuid(i)}, {"span", {{"start", start}, {"end", start + 0.05}}}});
    }
    return {{"timelineEdits", {{list, entries}}}};
}

// What a step costs: its milliseconds with the events it leaves, and the main thread's longest stretch without
// turning its event loop (what a bus call would have waited at most), found by a timer that asks to run every
// millisecond.
struct Cost {
    double ms = 0;
    double longestStallMs = 0;
};

Cost timed(const std::function<void()>& step) {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    ticks.start();
    step();
    QApplication::processEvents();
    const qint64 end = clock.nsecsElapsed();
    longest = std::max(longest, end - last);
    return {double(end) / 1e6, double(longest) / 1e6};
}

void CraftedBundle(benchmark::State& bench, const std::string& list) {
    for (auto _ : bench) {
        TestSupport::TempDir temp;
        auto files = TestSupport::copyEditorFixture(temp.path());
        Editor::ProjectStore store(temp / "projects");
        const std::string id = Platform::newUuidString();
        Editor::RecordingHandoffFields take{files.screenVideo.string(), files.cursorTelemetry.string(),
                                            files.facecam.string(), 0, "screen"};
        store.create(take, id, "Crafted", "2026-01-01T09:00:00Z", "2026-01-01T09:00:00Z", std::nullopt);
        const fs::path bundle = temp / "Crafted.pallimor";
        App::PallimorDocument::exportProject(store, id, bundle);
        std::ofstream(bundle / "editorState.json") << craftedState(list).dump();

        std::string imported;
        // As the application imports: on the pool, the main thread waiting in its event loop.
        const Cost importing = timed([&] {
            try {
                imported = TestSupport::blockOn(Platform::runInPool(
                    [&] { return App::PallimorDocument::importBundle(bundle, store, temp / "media"); }));
            } catch (const std::exception& error) {
                std::printf("%s: refused: %s\n", list.c_str(),
                            App::PallimorDocument::importFailureReason(error).c_str());
            }
        });
        if (imported.empty()) continue;
        App::EditorViewModel::Opening opening;
        opening.screenVideo = store.recording(imported)->screenVideoPath;
        opening.sourceName = "Crafted";
        opening.projectId = imported;
        std::unique_ptr<App::EditorViewModel> model;
        const Cost opened = timed([&] {
            model = TestSupport::blockOn(App::EditorViewModel::make(opening, App::EditorViewModel::LoadPhase::ready,
                                                                    std::nullopt, 0, false, store, false));
        });
        App::EditorView view(*model, App::ColorScheme::light, {});
        view.resize(1512, 982);
        const Cost shown = timed([&] { view.show(); });
        const Cost edit = timed([&] {
            model->playback().seek(1.05);
            model->coordinator()->clips().splitAtOutputTime(1.05);
            model->afterEdit();
        });
        const Cost playhead = timed([&] { model->playback().seek(1.5); });
        const auto clips = model->coordinator()->clips().clips().size();
        const auto zooms = model->coordinator()->timeline().snapshot().zoomRegions.size();
        std::printf("%s: imported; opened with %zu clips and %zu zooms\n", list.c_str(), clips, zooms);
        const std::pair<const char*, Cost> costs[] = {{"import", importing},
                                                      {"opening", opened},
                                                      {"first_paint", shown},
                                                      {"split", edit},
                                                      {"playhead", playhead}};
        for (const auto& [name, cost] : costs) {
            std::printf("  %s: %.0f ms, the main thread held at most %.0f ms\n", name, cost.ms, cost.longestStallMs);
            bench.counters[std::string(name) + "_ms"] = cost.ms;
            bench.counters[std::string(name) + "_stall_ms"] = cost.longestStallMs;
        }
    }
}
BENCHMARK_CAPTURE(CraftedBundle, clips, std::string("clips"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CraftedBundle, zoomRegions, std::string("zoomRegions"))->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return Bench::runWidgetBenchmarks(argc, argv); }
