// What a crafted bundle costs the application's main thread: a bundle of the shared editor fixture whose editor state
// holds a hundred thousand clips, or a hundred thousand zoom regions, or lists each within its bound whose products
// are vast (twenty thousand clips over the whole recording with 2,700 zooms of 1.1 ms, or with a transcript of half a
// million words; a voice source named by 2 MB over twenty thousand voice clips), or whose pointer track is 500 MB, is
// imported into a store, opened in an editor window (the view model and the whole editor view, shown on the offscreen
// platform) and edited.
//
// For each bundle it prints whether the import took it (and what a refusal said), the clips and zooms the editor
// opened with, and for the import (on the pool, as the application runs it), the opening, the window's first paint, an
// edit (a split at the playhead), a playhead's step, the transcript panel's opening until its words show and a
// playhead's step with them shown (which should hold the window no longer than the step before): its time until the
// events it leaves are done, and the main thread's longest stretch without answering its event loop, which is the
// longest a bus call waits; and the most the process has held in memory (run one bundle a process,
// --benchmark_filter=/track, to read its own).
//
//   scripts/test-env build/bench/CraftedProjectBench

#include "app/Editor/Captions/TranscriptPanel.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Window/EditorView.h"
#include "app/Library/PallimorDocument.h"

#include "Editor/Project/ProjectStore.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/TextFormat.h"
#include "bench/MainThreadHold.h"
#include "bench/WidgetBenchMain.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QElapsedTimer>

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
nlohmann::json craftedList(const std::string& list) {
    nlohmann::json entries = nlohmann::json::array();
    for (std::size_t i = 0; i < 100'000; ++i) {
        const double start = double(i % 59) / 10;
        if (list == "clips")
            entries.push_back({{"id", uuid(i)}, {"start", start}, {"end", start + 0.1}, {"speed", 1}});
        else
            entries.push_back({{"id", uuid(i)}, {"span", {{"start", start}, {"end", start + 0.05}}}});
    }
    return {{list, entries}};
}

// Twenty thousand clips, each playing the whole of the fixture's recording.
nlohmann::json wholeClips() {
    nlohmann::json clips = nlohmann::json::array();
    for (std::size_t i = 0; i < 20'000; ++i)
        clips.push_back({{"id", uuid(i)}, {"start", 0}, {"end", 5.9}, {"speed", 1}});
    return clips;
}

// Lists each within its bound whose products are vast: clips times zooms' cut points ("plan"), clips times words
// ("words"), a name of megabytes times the voice clips that show it ("names").
nlohmann::json craftedProduct(const std::string& bundle) {
    nlohmann::json edits;
    if (bundle == "plan") {
        edits["clips"] = wholeClips();
        nlohmann::json zooms = nlohmann::json::array();
        for (std::size_t i = 0; i < 2'700; ++i) {
            const double start = 5.9 * double(i) / 2'700;
            zooms.push_back({{"id", uuid(i)}, {"span", {{"start", start}, {"end", start + 0.0011}}}});
        }
        edits["zoomRegions"] = zooms;
    } else if (bundle == "words") {
        edits["clips"] = wholeClips();
        nlohmann::json words = nlohmann::json::array();
        for (std::size_t i = 0; i < 500'000; ++i) {
            const double start = 5.9 * double(i) / 500'000;
            words.push_back(nlohmann::json::array({start, start + 0.00001, "word"}));
        }
        edits["captions"] = {
            {"on", true},
            {"transcripts", {{{"source", "primary"}, {"track", "mic"}, {"language", "en-US"}, {"words", words}}}}};
    } else {
        edits["audioSources"] = {{{"id", "A"},
                                  {"kind", "voiceover"},
                                  {"fileExtension", "m4a"},
                                  {"displayName", std::string(std::size_t(2) << 20, 'n')}}};
        nlohmann::json clips = nlohmann::json::array();
        for (std::size_t i = 0; i < 20'000; ++i)
            clips.push_back({{"id", uuid(i)},
                             {"source", "A"},
                             {"start", double(i) * 0.001},
                             {"sourceStart", 0},
                             {"sourceEnd", 0.001}});
        edits["audioClips"] = clips;
    }
    return edits;
}

// A pointer track of about `bytes` bytes: a take's samples at 60 Hz and a click a second.
void writeCraftedTrack(const fs::path& path, std::size_t bytes) {
    std::ofstream file(path, std::ios::binary);
    file << R"({"width":1920,"height":1080,"samples":[)";
    std::size_t written = 0;
    char line[160];
    for (std::size_t i = 0; written < bytes; ++i) {
        const int n = std::snprintf(line, sizeof line, R"(%s{"x":%zu,"y":%zu,"timestamp":%zu,"cursorType":"arrow"})",
                                    i ? "," : "", i % 1920, i % 1080, i * 1000 / 60);
        file.write(line, n);
        written += std::size_t(n);
    }
    file << R"(],"clicks":[)";
    for (std::size_t i = 0; i < 100'000; ++i)
        file << (i ? "," : "") << R"({"x":5,"y":5,"timestamp":)" << i * 1000 << R"(,"button":"left","clickCount":1})";
    file << "]}";
}

// The most the process has held in memory, in megabytes.
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

using Bench::Cost;
using Bench::timed;

void CraftedBundle(benchmark::State& bench, const std::string& list) {
    // "track" crafts the pointer track, a name of the list kind one list of a hundred thousand entries, and anything
    // else a product of lists.
    const bool track = list == "track";
    const bool longList = list == "clips" || list == "zoomRegions";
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
        if (track)
            writeCraftedTrack(bundle / "screen.cursor.json", std::size_t(500) << 20);
        else
            std::ofstream(bundle / "editorState.json")
                << nlohmann::json{{"timelineEdits", longList ? craftedList(list) : craftedProduct(list)}}.dump();
        // The voice source's file: the fixture's own sound (its movie, which the editor reads as audio), so that the
        // editor opens the bundle with its timeline instead of refusing a voice clip whose file is missing.
        if (list == "names") fs::copy_file(bundle / "screen.mp4", bundle / "screen.source-A.m4a");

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
        if (!model->coordinator()) {
            // The editor refused the bundle (a voice clip's file missing, say): there is no timeline to edit.
            std::printf("%s: opened without a timeline in %.0f ms, the main thread held at most %.0f ms\n",
                        list.c_str(), opened.ms, opened.longestStallMs);
            continue;
        }
        App::EditorView view(*model, App::ColorScheme::light, {});
        view.resize(1512, 982);
        const Cost shown = timed([&] { view.show(); });
        const Cost edit = timed([&] {
            model->playback().seek(1.05);
            model->coordinatorOutsideWindow()->clips().splitAtOutputTime(1.05);
            model->afterEdit();
        });
        const Cost playhead = timed([&] { model->playback().seek(1.5); });
        // The transcript panel opened from the tool rail, as a person opens it: until it shows the transcript as the
        // timeline holds it then (words, or the placeholders of the transcripts it starts) with every widget it makes
        // for it, or a minute has passed.
        auto* panel = view.findChild<App::TranscriptPanel*>(QStringLiteral("TranscriptPanel"));
        const Cost transcript = timed([&] {
            QElapsedTimer waiting;
            waiting.start();
            const App::EditorTranscriptModel& shown = model->transcript();
            model->transcript().setShowsTranscript(true);
            while ((!panel->isVisible() || !shown.isCurrent() || panel->isBuilding() ||
                    panel->state() != App::TranscriptPanelState::make(shown)) &&
                   waiting.elapsed() < 60'000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        });
        const Cost transcriptPlayhead = timed([&] { model->playback().seek(2.0); });
        const auto clips = model->coordinator()->clips().clips().size();
        const auto zooms = model->coordinator()->timeline().snapshot().zoomRegions.size();
        std::printf("%s: imported; opened with %zu clips and %zu zooms\n", list.c_str(), clips, zooms);
        const std::pair<const char*, Cost> costs[] = {{"import", importing},
                                                      {"opening", opened},
                                                      {"first_paint", shown},
                                                      {"split", edit},
                                                      {"playhead", playhead},
                                                      {"transcript", transcript},
                                                      {"playhead_with_transcript", transcriptPlayhead}};
        for (const auto& [name, cost] : costs) {
            std::printf("  %s: %.0f ms, the main thread held at most %.0f ms\n", name, cost.ms, cost.longestStallMs);
            bench.counters[std::string(name) + "_ms"] = cost.ms;
            bench.counters[std::string(name) + "_stall_ms"] = cost.longestStallMs;
        }
        std::printf("  the process held at most %.0f MB\n", peakMegabytes());
        bench.counters["peak_mb"] = peakMegabytes();
    }
}
BENCHMARK_CAPTURE(CraftedBundle, clips, std::string("clips"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CraftedBundle, zoomRegions, std::string("zoomRegions"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CraftedBundle, plan, std::string("plan"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CraftedBundle, words, std::string("words"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CraftedBundle, names, std::string("names"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CraftedBundle, track, std::string("track"))->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return Bench::runWidgetBenchmarks(argc, argv); }
