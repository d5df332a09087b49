// Opening the editor on a take of one hour, as the library opens a project: a screen movie of an hour beside its
// pointer track (sampled at 60 Hz, 216,000 samples, with a click every second) in a project of the store, the
// drawn cursor on. Each run times `EditorViewModel::make` from its call until the window's model is ready (the
// coordinator loaded with its automatic zooms, the preview's item built, the loaders run), while a 10 ms timer on
// the main thread records the longest gap between its ticks: every window of the application waits that long.
// Goals: ready within 2 s of the parse's floor, no gap over 50 ms. The floor is nlohmann's own parse of the
// track's text, read once before the runs.
//
//   scripts/test-env build/bench/EditorOpenBench

#include "app/Editor/Model/EditorViewModel.h"

#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Project/ProjectStore.h"
#include "Platform/foundation/Async.h"
#include "bench/GapMeter.h"
#include "bench/WidgetBenchMain.h"
#include "tests/support/BlockOn.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QElapsedTimer>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int64_t takeSeconds = 3600;
constexpr char projectId[] = "6B1D6F0E-3C4A-4E59-9F5B-2A7C1D9E8F10";

// The pointer wanders in slow curves at 60 Hz, as the recorder writes it; a click every second, beside the pointer.
void writePointerTrack(const fs::path& path) {
    std::string text = R"({"width":1920,"height":1080,"samples":[)";
    for (int64_t i = 0; i < takeSeconds * 60; ++i) {
        double t = double(i) / 60;
        if (i) text += ',';
        text += R"({"x":)" + std::to_string(int64_t(960 + 800 * std::sin(t * 0.7))) + R"(,"y":)" +
                std::to_string(int64_t(540 + 400 * std::cos(t * 1.3))) + R"(,"timestamp":)" +
                std::to_string(std::llround(t * 1000)) + R"(,"cursorType":"arrow"})";
    }
    text += R"(],"clicks":[)";
    for (int64_t second = 0; second < takeSeconds; ++second) {
        if (second) text += ',';
        double t = double(second) + 0.5;
        text += R"({"x":)" + std::to_string(int64_t(960 + 800 * std::sin(t * 0.7))) + R"(,"y":)" +
                std::to_string(int64_t(540 + 400 * std::cos(t * 1.3))) + R"(,"timestamp":)" +
                std::to_string(std::llround(t * 1000)) + R"(,"button":"left","clickCount":1})";
    }
    std::ofstream(path, std::ios::binary) << text << "]}";
}

std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void OpenOneHourTake(benchmark::State& state) {
    TestSupport::TempDir folder;
    const fs::path movie = folder / "Take.mp4";
    const fs::path track = folder / "Take.cursor.json";
    auto error =
        TestSupport::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x180:rate=5", "-t", QString::number(takeSeconds),
                                "-c:v", "libx264", "-preset", "ultrafast", "-g", "50", TestSupport::arg(movie)});
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    writePointerTrack(track);
    Editor::ProjectStore store(folder / "projects");
    Editor::RecordingHandoffFields fields;
    fields.screenVideoPath = movie.string();
    fields.cursorTelemetryPath = track.string();
    fields.sourceName = "Take";
    store.create(fields, projectId, "Take", "2026-05-01T10:00:00Z", "2026-05-01T10:00:00Z", std::nullopt);

    QElapsedTimer floorClock;
    floorClock.start();
    auto parsed = nlohmann::json::parse(readText(track));
    const double floorMs = double(floorClock.nsecsElapsed()) / 1e6;

    App::EditorViewModel::Opening opening;
    opening.screenVideo = movie;
    opening.sourceName = "Take";
    opening.projectId = projectId;
    opening.initialCursorVisible = true;
    double longestGapMs = 0;
    double slowestMs = 0;
    int zooms = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        Bench::GapMeter meter;
        clock.start();
        auto making = App::EditorViewModel::make(opening, App::EditorViewModel::LoadPhase::ready, std::nullopt, 0,
                                                 false, store, false);
        auto model = TestSupport::blockOn(std::move(making));
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const double gapMs = meter.longestMs();
        state.SetIterationTime(ms / 1000);
        if (model->phase() != App::EditorViewModel::LoadPhase::ready) {
            state.SkipWithError("the take did not open");
            return;
        }
        zooms = model->coordinator()->zooms().autoZoomCount();
        longestGapMs = std::max(longestGapMs, gapMs);
        slowestMs = std::max(slowestMs, ms);
        std::printf("opened in %.0f ms (the parse's floor %.0f ms), longest gap on the main thread %.0f ms\n", ms,
                    floorMs, gapMs);
        state.PauseTiming();
        model.reset();
        TestSupport::pumpFor(200); // what the closed editor left on the loop
        state.ResumeTiming();
    }
    state.counters["parseFloorMs"] = floorMs;
    state.counters["slowestOverFloorMs"] = slowestMs - floorMs;
    state.counters["longestGapMs"] = longestGapMs;
    state.counters["samples"] = double(parsed["samples"].size());
    state.counters["autoZooms"] = zooms;
}
BENCHMARK(OpenOneHourTake)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return Bench::runWidgetBenchmarks(argc, argv); }
