// Opening the editor on a take as the library opens a project, at 1, 10 and 60 minutes: a 1080p screen movie at 30
// frames a second, written in one-second fragments, with its microphone (one channel) and its system sound (two), both
// AAC as a take has them, beside its pointer track (sampled at 60 Hz, with a click every second) in a project of the
// store, the drawn cursor on.
//
// Each run opens the take three times in one process, each window closed before the next, with a cache folder of its
// own that starts empty. For each opening it times `EditorViewModel::make` from its call until the window's model is
// ready (the coordinator loaded with its automatic zooms, the preview's item built, the first thumbnails made), and
// until its waveforms are read, while a 10 ms timer on the main thread records the longest gap between its ticks:
// every window of the application waits that long. After each opening it reads the process's high-water mark of
// resident memory. A second step (ReopenTake) opens the take ten times over in one process (alone, from a fresh one:
// --benchmark_filter=ReopenTake/60/) and prints the high-water mark and what stays resident after each: a growth there
// is what a user who opens the same project again and again pays. The heap is set up as the application's `main` sets
// it up.
// Goals: each window within 2 s of the parse's floor, no gap over 50 ms, the reopenings' waveforms in milliseconds,
// and the high-water mark where the first opening left it. The floor is nlohmann's own parse of the track's text,
// read after the openings (so that its own peak does not hide theirs).
//
// The movies are made once, into a private folder under the temporary folder that later runs reuse: an hour's
// movie is a minute's, repeated without encoding again.
//
//   scripts/test-env build/bench/EditorOpenBench

#include "app/Editor/Model/EditorViewModel.h"

#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Project/ProjectStore.h"
#include "Platform/foundation/HeapPolicy.h"
#include "bench/GapMeter.h"
#include "bench/WidgetBenchMain.h"
#include "tests/support/BlockOn.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/OwnCacheFolder.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QElapsedTimer>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr char projectId[] = "6B1D6F0E-3C4A-4E59-9F5B-2A7C1D9E8F10";

// The pointer wanders in slow curves at 60 Hz, as the recorder writes it; a click every second, beside the pointer.
void writePointerTrack(const fs::path& path, int64_t seconds) {
    std::string text = R"({"width":1920,"height":1080,"samples":[)";
    for (int64_t i = 0; i < seconds * 60; ++i) {
        double t = double(i) / 60;
        if (i) text += ',';
        text += R"({"x":)" + std::to_string(int64_t(960 + 800 * std::sin(t * 0.7))) + R"(,"y":)" +
                std::to_string(int64_t(540 + 400 * std::cos(t * 1.3))) + R"(,"timestamp":)" +
                std::to_string(std::llround(t * 1000)) + R"(,"cursorType":"arrow"})";
    }
    text += R"(],"clicks":[)";
    for (int64_t second = 0; second < seconds; ++second) {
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

// The folder the movies are kept in between runs, private to the user.
fs::path movieFolder() {
    fs::path folder = fs::temp_directory_path() / "pallimor-bench-editor-open";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    return folder;
}

// A minute of a still screen with a tone on each sound track, encoded once; longer takes repeat it, copying its
// packets. Made under a temporary name, so that a run cut short leaves no half movie to be taken for a whole one.
std::string makeTake(const fs::path& movie, int minutes) {
    if (fs::exists(movie)) return "";
    const fs::path minute = movieFolder() / "take-1min.mp4";
    const fs::path partial = fs::path(movie).concat(".partial.mp4");
    std::string error;
    if (minutes == 1) {
        error = TestSupport::runFfmpeg(
            QStringList{
                "-f",       "lavfi",   "-i",      "color=c=0x2a2f3a:size=1920x1080:rate=30",
                "-f",       "lavfi",   "-i",      "sine=frequency=220:sample_rate=48000,aformat=channel_layouts=mono",
                "-f",       "lavfi",   "-i",      "sine=frequency=440:sample_rate=48000,aformat=channel_layouts=stereo",
                "-t",       "60",      "-map",    "0:v",
                "-map",     "1:a",     "-map",    "2:a",
                "-c:v",     "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p", "-g",      "30",
                "-c:a",     "aac"} +
            TestSupport::fragmentedMp4Flags() + QStringList{TestSupport::arg(partial)});
    } else {
        error = makeTake(minute, 1);
        if (error.empty())
            error = TestSupport::runFfmpeg(QStringList{"-stream_loop", QString::number(minutes - 1), "-i",
                                                       TestSupport::arg(minute), "-map", "0", "-c", "copy"} +
                                           TestSupport::fragmentedMp4Flags() + QStringList{TestSupport::arg(partial)});
    }
    if (error.empty()) fs::rename(partial, movie);
    return error;
}

// A line of /proc/self/status, in megabytes: VmHWM the high-water mark of resident memory, VmRSS what is resident now.
double statusMb(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024;
    return 0;
}

struct Opened {
    double windowMs = 0;
    double soundMs = 0;
    double longestGapMs = 0;
    double peakMb = 0;
    double residentMb = 0;
};

std::optional<Opened> openOnce(const App::EditorViewModel::Opening& opening, const Editor::ProjectStore& store) {
    Opened opened;
    QElapsedTimer clock;
    Bench::GapMeter meter;
    clock.start();
    auto making = App::EditorViewModel::make(opening, App::EditorViewModel::LoadPhase::ready, std::nullopt, 0, false,
                                             store, false);
    auto model = TestSupport::blockOn(std::move(making));
    opened.windowMs = double(clock.nsecsElapsed()) / 1e6;
    if (model->phase() != App::EditorViewModel::LoadPhase::ready) return std::nullopt;
    TestSupport::blockOn(model->sound().untilWaveformsRead());
    opened.soundMs = double(clock.nsecsElapsed()) / 1e6;
    opened.longestGapMs = meter.longestMs();
    auto levels = model->sound().levels().find("primary");
    if (levels == model->sound().levels().end() || levels->second.voice.empty() || levels->second.other.empty())
        return std::nullopt;
    model.reset();
    TestSupport::pumpFor(200); // what the closed editor left on the loop
    opened.peakMb = statusMb("VmHWM");
    opened.residentMb = statusMb("VmRSS");
    return opened;
}

// A take of `minutes` in a project of a store of its own, with a cache folder of its own that starts empty.
class BenchTake {
public:
    explicit BenchTake(int minutes) {
        const fs::path movie = movieFolder() / ("take-" + std::to_string(minutes) + "min.mp4");
        error_ = makeTake(movie, minutes);
        if (!error_.empty()) return;
        const fs::path screen = folder_ / "Take.mp4";
        std::error_code linked;
        fs::create_hard_link(movie, screen, linked);
        if (linked) fs::copy_file(movie, screen);
        writePointerTrack(track(), int64_t(minutes) * 60);
        Editor::RecordingHandoffFields fields;
        fields.screenVideoPath = screen.string();
        fields.cursorTelemetryPath = track().string();
        fields.sourceName = "Take";
        store_.create(fields, projectId, "Take", "2026-05-01T10:00:00Z", "2026-05-01T10:00:00Z", std::nullopt);
        opening_.screenVideo = screen;
        opening_.sourceName = "Take";
        opening_.projectId = projectId;
        opening_.initialCursorVisible = true;
    }

    const std::string& error() const { return error_; }
    fs::path track() const { return folder_ / "Take.cursor.json"; }
    std::optional<Opened> open() const { return openOnce(opening_, store_); }

private:
    TestSupport::TempDir folder_;
    TestSupport::OwnCacheFolder cache_;
    Editor::ProjectStore store_{folder_ / "projects"};
    App::EditorViewModel::Opening opening_;
    std::string error_;
};

void OpenTake(benchmark::State& state) {
    const int minutes = int(state.range(0));
    BenchTake take(minutes);
    if (!take.error().empty()) {
        state.SkipWithError(take.error().c_str());
        return;
    }
    Opened openings[3];
    for (auto _ : state) {
        for (Opened& each : openings) {
            std::optional<Opened> opened = take.open();
            if (!opened) {
                state.SkipWithError("the take did not open with its sound");
                return;
            }
            each = *opened;
        }
        state.SetIterationTime(openings[0].windowMs / 1000);
    }

    QElapsedTimer floorClock;
    floorClock.start();
    auto parsed = nlohmann::json::parse(readText(take.track()));
    const double floorMs = double(floorClock.nsecsElapsed()) / 1e6;
    for (int i = 0; i < 3; ++i)
        std::printf("%d min, opening %d: window in %.0f ms (the parse's floor %.0f ms, %+.0f ms over it), waveforms "
                    "in %.0f ms, longest gap on the main thread %.0f ms, high-water mark %.0f MB\n",
                    minutes, i + 1, openings[i].windowMs, floorMs, openings[i].windowMs - floorMs, openings[i].soundMs,
                    openings[i].longestGapMs, openings[i].peakMb);
    state.counters["parseFloorMs"] = floorMs;
    state.counters["windowOverFloorMs"] = openings[0].windowMs - floorMs;
    state.counters["reopenWindowOverFloorMs"] = openings[1].windowMs - floorMs;
    state.counters["soundMs"] = openings[0].soundMs;
    state.counters["reopenSoundMs"] = openings[1].soundMs;
    state.counters["longestGapMs"] =
        std::max({openings[0].longestGapMs, openings[1].longestGapMs, openings[2].longestGapMs});
    state.counters["reopenPeakGrowthMb"] = openings[2].peakMb - openings[0].peakMb;
    state.counters["samples"] = double(parsed["samples"].size());
}
BENCHMARK(OpenTake)->Arg(1)->Arg(10)->Arg(60)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same take opened, closed and opened again ten times in one process: after the first, whose reading fills the
// cache, the high-water mark stays where it stood, and what stays resident does not climb with each opening.
void ReopenTake(benchmark::State& state) {
    constexpr int openings = 10;
    const int minutes = int(state.range(0));
    BenchTake take(minutes);
    if (!take.error().empty()) {
        state.SkipWithError(take.error().c_str());
        return;
    }
    Opened first;
    Opened last;
    for (auto _ : state) {
        for (int i = 0; i < openings; ++i) {
            std::optional<Opened> opened = take.open();
            if (!opened) {
                state.SkipWithError("the take did not open with its sound");
                return;
            }
            std::printf("%d min, opening %d: high-water mark %.0f MB, resident after closing %.0f MB\n", minutes, i + 1,
                        opened->peakMb, opened->residentMb);
            (i == 0 ? first : last) = *opened;
        }
        state.SetIterationTime(last.windowMs / 1000);
    }
    state.counters["firstPeakMb"] = first.peakMb;
    state.counters["reopenPeakGrowthMb"] = last.peakMb - first.peakMb;
    state.counters["reopenResidentGrowthMb"] = last.residentMb - first.residentMb;
}
BENCHMARK(ReopenTake)->Arg(1)->Arg(10)->Arg(60)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The heap as the application sets it up: what the reopenings leave in it is what this measures.
    Platform::HeapPolicy::apply();
    return Bench::runWidgetBenchmarks(argc, argv);
}
