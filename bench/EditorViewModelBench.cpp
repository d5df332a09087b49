// What the editor's view model costs where a person would notice it.
//
// Playback: the shared editor fixture with the styled look (a gradient background, so every frame is composed:
// padding, corners, shadow) played through the view model into the editor's player view for 60 s (ten plays of
// its 6 s), with the process held to two cores. Every picture the view is handed is counted; a dropped picture is
// a frame time of the 30 fps grid that was never shown. Each play reports where its drops fall (per second of the
// item), how long the first picture took after play was pressed, the process's CPU time per picture and how long
// its threads waited for a core: on a shared machine the wait says how much of a drop was the machine's.
//
// The after-edit fan-out: a one-hour recording cut into 1,000 clips; each iteration makes one edit (a speed change
// of one clip, then back) and times `afterEdit` alone, until it returns to the event loop. Everything it starts
// (the preview rebuild, the loaders) finishes on the pool and later turns of the loop; the iteration waits for that
// before the next edit.
//
// The first play starts as soon as the styled preview is installed, well before a person would press play. To
// measure a first play after a person's look at the editor instead, give the pause in milliseconds:
//   PALLIMOR_BENCH_FIRST_PLAY_AFTER_MS=3000
//
// Needs a sound server (the player's clock is the sound); the two cores are the first two it is given:
//   scripts/test-env taskset -c 2,3 build/bench/EditorViewModelBench

#include "app/Editor/Canvas/EditorPlayerView.h"
#include "app/Editor/Model/EditorViewModel.h"

#include "bench/CpuTime.h"
#include "tests/Editor/TimelineTestSupport.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <set>

namespace {

using App::EditorViewModel;
using TestSupport::pumpUntil;

std::unique_ptr<EditorViewModel> open(const std::filesystem::path& screenVideo) {
    EditorViewModel::Opening opening;
    opening.screenVideo = screenVideo;
    opening.sourceName = screenVideo.stem().string();
    return TestSupport::blockOn(
        EditorViewModel::make(opening, EditorViewModel::LoadPhase::ready, std::nullopt, 0, false, std::nullopt, false));
}

// A thread's times from the kernel's scheduler statistics: running, and waiting on a run queue for a core (what a
// wall time above the CPU time spent was lost to). Zero where the kernel keeps no such statistics.
struct ThreadTimes {
    double runningMilliseconds = 0;
    double waitingMilliseconds = 0;
};

ThreadTimes threadTimes(const std::filesystem::path& schedstat) {
    std::ifstream stats(schedstat);
    double running = 0;
    double waiting = 0;
    if (!(stats >> running >> waiting)) return {};
    return {running / 1e6, waiting / 1e6};
}

// The main thread's own.
ThreadTimes currentThreadTimes() { return threadTimes("/proc/thread-self/schedstat"); }

// Summed over every thread of the process: the player's workers and the pool as well as the main thread.
ThreadTimes processThreadTimes() {
    ThreadTimes times;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        ThreadTimes thread = threadTimes(task.path() / "schedstat");
        times.runningMilliseconds += thread.runningMilliseconds;
        times.waitingMilliseconds += thread.waitingMilliseconds;
    }
    return times;
}

std::string loadAverage() {
    std::ifstream load("/proc/loadavg");
    std::string oneMinute;
    load >> oneMinute;
    return oneMinute;
}

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The first two of the cores the process was given (`taskset -c 2,3 ...` keeps the run off cores others measure on).
void holdToTwoCores() {
    cpu_set_t given;
    CPU_ZERO(&given);
    if (sched_getaffinity(0, sizeof(given), &given) != 0) return;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    int held = 0;
    for (int core = 0; core < CPU_SETSIZE && held < 2; ++core) {
        if (!CPU_ISSET(core, &given)) continue;
        CPU_SET(core, &cores);
        ++held;
    }
    sched_setaffinity(0, sizeof(cores), &cores);
}

void StyledFixturePlayback(benchmark::State& state) {
    holdToTwoCores();
    TestSupport::TempDir folder;
    auto files = TestSupport::copyEditorFixture(folder.path());
    auto model = open(files.screenVideo);
    model->coordinatorOutsideWindow()->look().applyBackground(Editor::EditorLook::backgroundNames().front());
    model->afterEdit();
    pumpUntil([&] { return model->playback().installedGeneration() == model->playback().latestGeneration(); }, 20000);
    App::EditorPlayerView view(model->playback().player());
    view.resize(960, 540);
    view.show();
    if (const char* pause = std::getenv("PALLIMOR_BENCH_FIRST_PLAY_AFTER_MS"))
        pumpUntil([] { return false; }, std::atoi(pause));

    constexpr int plays = 10;
    double played = 0;
    long shown = 0;
    long dropped = 0;
    long droppedInFirstSecond = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        for (int play = 0; play < plays; ++play) {
            std::set<long> frames;
            QElapsedTimer sincePlay;
            double firstPictureMilliseconds = -1;
            auto connection =
                QObject::connect(&view, &App::EditorPlayerView::pictureShown, &view, [&](Platform::MediaTime t) {
                    if (firstPictureMilliseconds < 0) firstPictureMilliseconds = double(sincePlay.nsecsElapsed()) / 1e6;
                    frames.insert(std::lround(t.seconds() * 30));
                });
            model->playback().seek(0);
            double cpuBefore = Bench::ownCpuSeconds();
            double waitBefore = processThreadTimes().waitingMilliseconds;
            sincePlay.start();
            model->playback().togglePlay();
            pumpUntil([&] { return !model->playback().isPlaying(); }, 30000);
            double wall = double(sincePlay.nsecsElapsed()) / 1e9;
            double cpu = Bench::ownCpuSeconds() - cpuBefore;
            double wait = (processThreadTimes().waitingMilliseconds - waitBefore) / 1e3;
            QObject::disconnect(connection);
            long expected = std::lround(model->timelineLength() * 30);
            played += model->timelineLength();
            shown += static_cast<long>(frames.size());
            cpuSeconds += cpu;
            // The frame at the very end is the item's end, not a picture of its own.
            std::string missing;
            std::vector<int> perSecond(static_cast<std::size_t>((expected + 29) / 30), 0);
            for (long frame = 0; frame < expected; ++frame) {
                if (frames.count(frame)) continue;
                ++dropped;
                ++perSecond[static_cast<std::size_t>(frame / 30)];
                missing += " " + std::to_string(frame);
            }
            if (!perSecond.empty()) droppedInFirstSecond += perSecond.front();
            std::string bySecond;
            for (int count : perSecond) bySecond += " " + std::to_string(count);
            std::printf("play %d: %zu pictures, first after %.0f ms, dropped per second:%s; %.1f s wall, CPU %.2f ms "
                        "per picture, threads waited %.2f s for a core (load %s); missing frames:%s\n",
                        play + 1, frames.size(), firstPictureMilliseconds, bySecond.c_str(), wall,
                        frames.empty() ? 0.0 : cpu * 1e3 / double(frames.size()), wait, loadAverage().c_str(),
                        missing.c_str());
        }
    }
    state.counters["played_s"] = played;
    state.counters["shown"] = static_cast<double>(shown);
    state.counters["dropped"] = static_cast<double>(dropped);
    state.counters["dropped_first_s"] = static_cast<double>(droppedInFirstSecond);
    state.counters["cpu_ms_per_picture"] = shown ? cpuSeconds * 1e3 / double(shown) : 0.0;
    std::printf("styled playback on 2 cores: %.1f s played, %ld pictures shown, %ld dropped (%ld in the first second "
                "of a play), CPU %.2f ms per picture (load %s)\n",
                played, shown, dropped, droppedInFirstSecond, shown ? cpuSeconds * 1e3 / double(shown) : 0.0,
                loadAverage().c_str());
}
BENCHMARK(StyledFixturePlayback)->Iterations(1)->Unit(benchmark::kSecond);

void AfterEditOnAnHourOfAThousandClips(benchmark::State& state) {
    TestSupport::TempDir folder;
    auto movie = folder / "hour.mp4";
    auto error = TestSupport::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x180:rate=10", "-f", "lavfi", "-i",
                                         "sine=frequency=440:sample_rate=48000", "-t", "3600", "-c:v", "libx264",
                                         "-preset", "ultrafast", "-g", "100", "-c:a", "aac", TestSupport::arg(movie)});
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto model = open(movie);
    auto* coordinator = model->coordinatorOutsideWindow();
    std::vector<Editor::TimelineClip> clips;
    for (int i = 0; i < 1000; ++i) clips.push_back(TimelineTest::clip(i * 3.6, (i + 1) * 3.6, 1, i + 1));
    auto snapshot = coordinator->timeline().driver().state().snapshot;
    snapshot.clipList = Editor::SharedList<Editor::TimelineClip>(clips);
    coordinator->timeline().driver().applySnapshot(snapshot);
    model->afterEdit();
    pumpUntil([&] { return !model->playback().isRebuilding(); }, 120000);

    std::vector<double> milliseconds;
    std::vector<double> cpuMilliseconds;  // of the main thread alone: what is left when nothing else competes
    std::vector<double> waitMilliseconds; // the main thread's wait for a core during the call
    // What the process's other threads (the pool, the player's workers) ran meanwhile: on two cores, what the main
    // thread may have waited behind.
    std::vector<double> othersMilliseconds;
    std::string loadBefore = loadAverage();
    int edit = 0;
    for (auto _ : state) {
        double at = 1800 + (edit % 7);
        coordinator->clips().setClipSpeed(edit % 2 ? 1 : 2, at);
        ++edit;
        QElapsedTimer timer;
        // Reading every thread's statistics costs the main thread time of its own: done outside the main thread's
        // own readings.
        double othersBefore = processThreadTimes().runningMilliseconds - currentThreadTimes().runningMilliseconds;
        double cpuBefore = threadCpuMilliseconds();
        double waitBefore = currentThreadTimes().waitingMilliseconds;
        timer.start();
        model->afterEdit();
        double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        cpuMilliseconds.push_back(threadCpuMilliseconds() - cpuBefore);
        waitMilliseconds.push_back(currentThreadTimes().waitingMilliseconds - waitBefore);
        othersMilliseconds.push_back(processThreadTimes().runningMilliseconds -
                                     currentThreadTimes().runningMilliseconds - othersBefore);
        milliseconds.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000);
        state.PauseTiming();
        pumpUntil([&] { return !model->playback().isRebuilding(); }, 120000);
        state.ResumeTiming();
    }
    std::string each;
    for (std::size_t i = 0; i < milliseconds.size(); ++i)
        each += " " + std::to_string(milliseconds[i]).substr(0, 5) + "/" +
                std::to_string(cpuMilliseconds[i]).substr(0, 5) + "/" +
                std::to_string(waitMilliseconds[i]).substr(0, 5) + "/" +
                std::to_string(othersMilliseconds[i]).substr(0, 5);
    std::printf("after-edit fan-out per edit (wall/CPU/run-queue wait/other threads' running ms, in order; load %s "
                "then %s):%s\n",
                loadBefore.c_str(), loadAverage().c_str(), each.c_str());
    auto slowest = std::max_element(milliseconds.begin(), milliseconds.end()) - milliseconds.begin();
    state.counters["slowest_wait_ms"] = waitMilliseconds[slowest];
    std::sort(milliseconds.begin(), milliseconds.end());
    std::sort(cpuMilliseconds.begin(), cpuMilliseconds.end());
    state.counters["cpu_median_ms"] = cpuMilliseconds[cpuMilliseconds.size() / 2];
    state.counters["cpu_max_ms"] = cpuMilliseconds.back();
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["max_ms"] = milliseconds.back();
    state.counters["clips"] = static_cast<double>(coordinator->clips().clips().size());
    std::printf("after-edit fan-out, 1 h and %zu clips: median %.2f ms, max %.2f ms over %zu edits; main-thread CPU "
                "median %.2f ms, max %.2f ms\n",
                coordinator->clips().clips().size(), milliseconds[milliseconds.size() / 2], milliseconds.back(),
                milliseconds.size(), cpuMilliseconds[cpuMilliseconds.size() / 2], cpuMilliseconds.back());
}
BENCHMARK(AfterEditOnAnHourOfAThousandClips)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
