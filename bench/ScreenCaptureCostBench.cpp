// What a 1920×1080 display take at 30 fps costs: CPU seconds per recorded second and frames lost, against
// `ffmpeg -f x11grab` with libx264 (preset veryfast, tune zerolatency, CRF 23, like the take's encoder) recording
// the same screen for as long in the same run. Two screens: one redrawn whole every frame (ffplay showing a test
// pattern over the full display) and a mostly still one (the same pattern in a 320 × 180 window, the rest
// unchanged); each on every core and pinned to two (both recorders pinned alike; the painter and the X server stay
// on every core), a minute-long take of the changing screen, and a 20 s take of the still one pinned to two cores
// (longer takes measure the steady cost with less noise from the start). It needs an X display and a sound server:
//   scripts/test-env build/bench/ScreenCaptureCostBench
// "Dropped" frames are the 30 fps ticks missing from the movie. The painter redraws faster than that, so every tick
// should have something new; but on a busy machine the painter itself falls behind, and a tick that finds the
// screen unchanged rightly adds no frame, so compare with ffmpeg's count of the same run (it grabs every tick,
// changed or not) and read the load average printed beside them. "Lost" frames are the take's own count of ticks
// it missed (merged into a later one because the capture thread ran late) or dropped (the encoder's queue full).
// Our CPU is also shown split: the take's set-up (up to its first tick), its first second (the encoder's first
// frames, the buffers it fills) and the rest per second.
// With PALLIMOR_BENCH_FRAME_GAPS=1 it also tells where the dropped frames went: "gapTicks" are frame intervals with
// no frame inside our movie, "edgeTicks" the rest of the shortfall (the take's start and end; "movieSpanSeconds" is
// the time from its first frame to its last), "unchangedTicks" the ticks at which our stream found the screen
// unchanged, and "ffmpeg_repeatedFrames" the frames of ffmpeg's movie that show the same picture as the one before,
// that is the ticks at which the painter had drawn nothing new.
//
// BM_TakeMemory1080p30 records a 10-minute take of the mostly still screen as a user makes one (microphone, system
// audio and the cursor telemetry on) and prints this process's resident memory at 1, 5 and 10 minutes of it
// ("rss1MinMB", …; every minute's on standard error), the growth per minute between the first minute and the last
// ("growthMBPerMinute"), and the resident high-water mark of the whole run, finishing included ("peakMB"); of the
// resident memory, "filesMB" is mapped files (the program and the libraries it links, which differ from build to
// build), the rest the take's own. What a take collects should go to its files as it goes, so the growth should be
// near zero. "lostFrames" (and its parts "writerDrops", "mergedTicks") are the take's own count of frames it lost,
// which no saving of memory may raise. PALLIMOR_BENCH_TAKE_SECONDS shortens or lengthens the take (marks past its
// end are left out); PALLIMOR_BENCH_MEMORY_TRACE=1 also samples the resident memory every few milliseconds through
// the take's first 5 s, where the high-water mark is made, prints each step of it and the highest sample
// ("startPeakMB"). Run it alone, since the other takes raise the high-water mark:
//   scripts/test-env build/bench/ScreenCaptureCostBench --benchmark_filter=TakeMemory

#include "CaptureEngine/Coordinator/ScreenCapturer.h"
#include "bench/CpuTime.h"
#include "tests/support/BlockOn.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sched.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int frameRate = 30;

using Bench::cpuSeconds;
using Bench::ownCpuSeconds;

pid_t spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Like spawn, but free to run on every core of the machine even when this process is pinned to a few, so that
// what draws the screen never competes with the recorders being measured.
pid_t spawnOnEveryCore(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    cpu_set_t everyCore;
    CPU_ZERO(&everyCore);
    for (int cpu = 0; cpu < get_nprocs_conf() && cpu < CPU_SETSIZE; ++cpu) CPU_SET(cpu, &everyCore);
    pid_t pid = fork();
    if (pid == 0) {
        sched_setaffinity(0, sizeof everyCore, &everyCore); // best effort: a cpuset may forbid some cores
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// A program that keeps part of the screen changing for as long as it lives, at twice the capture rate so that
// every capture tick finds something new (at the same rate, ticks and redraws beat and some ticks see nothing new).
class ScreenPainter {
public:
    ScreenPainter(int width, int height) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        pid_ = spawnOnEveryCore({"ffplay", "-v", "error", "-an", "-noborder", "-left", "0", "-top", "0", "-x",
                                 std::to_string(width), "-y", std::to_string(height), "-f", "lavfi", "-i",
                                 "testsrc2=s=" + size + ":r=" + std::to_string(2 * frameRate)});
        std::this_thread::sleep_for(std::chrono::seconds(2)); // mapped and drawing before anything records
    }
    ~ScreenPainter() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        // A player that hangs on its way out (seen on a loaded machine) must not hold up the rest of the run.
        for (int waited = 0; waited < 40; ++waited) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

int framesIn(const std::filesystem::path& movie) {
    const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=nb_read_frames -of csv=p=0 '" +
                                movie.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    int frames = 0;
    if (fscanf(pipe, "%d", &frames) != 1) frames = 0;
    pclose(pipe);
    return frames;
}

struct TakeCost {
    double cpuPerRecordedSecond = 0;
    int frames = 0;
    CaptureEngine::FrameCounts counts; // ours only: what the take itself says it lost
    // Ours only: CPU seconds to set the take up and in its first second, CPU per second after that.
    double setupCpuSeconds = 0;
    double firstSecondCpuSeconds = 0;
    double laterCpuPerSecond = 0;
    std::string error;
};

// The painted part of the movie's frames as small grey pictures, in order: enough to tell a new picture of the
// painter from a repeat.
std::vector<std::string> thumbnails(const std::filesystem::path& movie, int paintedWidth, int paintedHeight) {
    constexpr int width = 64, height = 36;
    const std::string command = "ffmpeg -v error -nostdin -i '" + movie.string() +
                                "' -fps_mode passthrough -vf crop=" + std::to_string(paintedWidth) + ":" +
                                std::to_string(paintedHeight) + ":0:0,scale=" + std::to_string(width) + ":" +
                                std::to_string(height) + ",format=gray -f rawvideo -";
    std::vector<std::string> pictures;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return pictures;
    std::string picture(std::size_t(width) * height, '\0');
    while (fread(picture.data(), 1, picture.size(), pipe) == picture.size()) pictures.push_back(picture);
    pclose(pipe);
    return pictures;
}

// Frames whose painted part shows what the frame before showed (within the noise of encoding).
int repeatedFrames(const std::filesystem::path& movie, int paintedWidth, int paintedHeight) {
    const std::vector<std::string> pictures = thumbnails(movie, paintedWidth, paintedHeight);
    int repeated = 0;
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        double difference = 0;
        for (std::size_t at = 0; at < pictures[i].size(); ++at)
            difference += std::abs(int(uint8_t(pictures[i][at])) - int(uint8_t(pictures[i - 1][at])));
        if (difference / double(pictures[i].size()) < 0.5) ++repeated;
    }
    return repeated;
}

struct FrameGaps {
    int ticks = 0;          // frame intervals with no frame between the movie's first and last frames
    double spanSeconds = 0; // from the first frame to the last
};

FrameGaps frameGaps(const std::filesystem::path& movie) {
    const std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 '" + movie.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::vector<double> times;
    double time = 0;
    while (fscanf(pipe, "%lf", &time) == 1) times.push_back(time);
    pclose(pipe);
    std::sort(times.begin(), times.end());
    FrameGaps gaps;
    if (times.empty()) return gaps;
    // Each frame on the tick it belongs to, so that a tick run a little late is not taken for a missing one.
    std::set<long> ticks;
    for (double at : times) ticks.insert(std::lround((at - times.front()) * frameRate));
    gaps.ticks = int(*ticks.rbegin() + 1 - long(ticks.size()));
    gaps.spanSeconds = times.back() - times.front();
    return gaps;
}

// A precise timer: Qt's default (coarse) one may fire 5 % early, which made a 20 s take 19.7 s long and counted the
// difference as dropped frames.
QCoro::Task<void> sleepFor(std::chrono::milliseconds length) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(length);
    co_await qCoro(timer).waitForTimeout();
}

// Ours: the whole take, set-up to finalized movie, video only, as the take's capturer runs it.
TakeCost recordWithCapturer(const std::filesystem::path& movie, int recordedSeconds) {
    CaptureEngine::CaptureOptions options;
    options.outputURL = movie;
    options.telemetry = false;
    options.frameRate = frameRate;
    TakeCost cost;
    const double before = ownCpuSeconds();
    try {
        auto capturer = TestSupport::blockOn(CaptureEngine::ScreenCapturer::make(options, {}));
        TestSupport::blockOn(capturer->start());
        const double started = ownCpuSeconds();
        TestSupport::blockOn(sleepFor(std::chrono::seconds(1)));
        const double firstSecond = ownCpuSeconds();
        TestSupport::blockOn(sleepFor(std::chrono::seconds(recordedSeconds - 1)));
        const double recorded = ownCpuSeconds();
        auto result = TestSupport::blockOn(capturer->stopAndFinalize());
        if (result.error) std::rethrow_exception(result.error);
        cost.counts = result.artifacts.frames;
        cost.setupCpuSeconds = started - before;
        cost.firstSecondCpuSeconds = firstSecond - started;
        cost.laterCpuPerSecond = (recorded - firstSecond) / (recordedSeconds - 1);
    } catch (const std::exception& error) {
        cost.error = error.what();
        return cost;
    }
    cost.cpuPerRecordedSecond = (ownCpuSeconds() - before) / recordedSeconds;
    cost.frames = framesIn(movie);
    return cost;
}

// The ffmpeg tool grabbing the same display for as long, with the take encoder's settings; its CPU is its own
// process's alone (wait4), not the painter's.
TakeCost recordWithFfmpeg(const std::filesystem::path& movie, int recordedSeconds) {
    const char* display = std::getenv("DISPLAY");
    pid_t pid = spawn({"ffmpeg",      "-v",
                       "error",       "-nostdin",
                       "-f",          "x11grab",
                       "-framerate",  std::to_string(frameRate),
                       "-video_size", "1920x1080",
                       "-draw_mouse", "0",
                       "-i",          display ? display : ":0",
                       "-c:v",        "libx264",
                       "-preset",     "veryfast",
                       "-tune",       "zerolatency",
                       "-crf",        "23",
                       "-bf",         "0",
                       "-g",          std::to_string(2 * frameRate),
                       "-pix_fmt",    "yuv420p",
                       "-fps_mode",   "passthrough",
                       "-t",          std::to_string(recordedSeconds),
                       "-y",          movie.string()});
    TakeCost cost;
    if (pid <= 0) {
        cost.error = "could not start ffmpeg";
        return cost;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        cost.error = "ffmpeg failed";
        return cost;
    }
    cost.cpuPerRecordedSecond = cpuSeconds(usage) / recordedSeconds;
    cost.frames = framesIn(movie);
    return cost;
}

std::filesystem::path scratchFile(const std::string& name) {
    auto path = std::filesystem::temp_directory_path() / ("pallimor-bench-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove(path);
    return path;
}

// Pins this process (and what it starts from now on) to its first `cores` allowed processors, or leaves it be for
// 0; puts the old set back when it dies.
class Pinning {
public:
    explicit Pinning(int cores) {
        sched_getaffinity(0, sizeof old_, &old_);
        if (cores <= 0) return;
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
            if (CPU_ISSET(cpu, &old_)) {
                CPU_SET(cpu, &pinned);
                ++taken;
            }
        pinned_ = sched_setaffinity(0, sizeof pinned, &pinned) == 0;
    }
    ~Pinning() {
        if (pinned_) sched_setaffinity(0, sizeof old_, &old_);
    }

private:
    cpu_set_t old_{};
    bool pinned_ = false;
};

double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// state.range(0): the painted region's width in pixels (1920 paints the whole display); range(1): the cores both
// recorders are pinned to (0: every core); range(2): the take's length in seconds.
void BM_DisplayTake1080p30(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: run it under scripts/test-env");
        return;
    }
    const int paintedWidth = int(state.range(0));
    const int recordedSeconds = int(state.range(2));
    const int expectedFrames = frameRate * recordedSeconds;
    const int paintedHeight = paintedWidth * 9 / 16;
    ScreenPainter painter(paintedWidth, paintedHeight);
    if (!painter.running()) {
        state.SkipWithError("ffplay could not paint the screen");
        return;
    }
    TakeCost ours;
    TakeCost reference;
    double load = 0;
    const bool findGaps = std::getenv("PALLIMOR_BENCH_FRAME_GAPS") != nullptr;
    FrameGaps ourGaps;
    int referenceRepeats = 0;
    for (auto _ : state) {
        const auto ourMovie = scratchFile("take.mp4");
        const auto referenceMovie = scratchFile("ffmpeg.mp4");
        Pinning pinning(int(state.range(1)));
        load = loadAverage();
        ours = recordWithCapturer(ourMovie, recordedSeconds);
        reference = recordWithFfmpeg(referenceMovie, recordedSeconds);
        load = (load + loadAverage()) / 2;
        if (findGaps) {
            ourGaps = frameGaps(ourMovie);
            referenceRepeats = repeatedFrames(referenceMovie, paintedWidth, paintedHeight);
        }
        std::filesystem::remove(ourMovie);
        std::filesystem::remove(referenceMovie);
    }
    if (!ours.error.empty() || !reference.error.empty()) {
        state.SkipWithError((ours.error.empty() ? reference.error : ours.error).c_str());
        return;
    }
    state.counters["cpuSecondsPerRecordedSecond"] = ours.cpuPerRecordedSecond;
    state.counters["setupCpuSeconds"] = ours.setupCpuSeconds;
    state.counters["firstSecondCpuSeconds"] = ours.firstSecondCpuSeconds;
    state.counters["laterCpuSecondsPerSecond"] = ours.laterCpuPerSecond;
    state.counters["droppedFrames"] = std::max(0, expectedFrames - ours.frames);
    if (findGaps) {
        state.counters["gapTicks"] = ourGaps.ticks;
        state.counters["edgeTicks"] = expectedFrames - ours.frames - ourGaps.ticks;
        state.counters["movieSpanSeconds"] = ourGaps.spanSeconds;
        state.counters["unchangedTicks"] = double(ours.counts.unchangedTicks);
        state.counters["ffmpeg_repeatedFrames"] = referenceRepeats;
    }
    state.counters["lostFrames"] = double(ours.counts.droppedByWriter + ours.counts.mergedTicks);
    state.counters["writerDrops"] = double(ours.counts.droppedByWriter);
    state.counters["mergedTicks"] = double(ours.counts.mergedTicks);
    state.counters["ffmpeg_cpuSecondsPerRecordedSecond"] = reference.cpuPerRecordedSecond;
    state.counters["ffmpeg_droppedFrames"] = std::max(0, expectedFrames - reference.frames);
    state.counters["cpuRatio"] =
        reference.cpuPerRecordedSecond > 0 ? ours.cpuPerRecordedSecond / reference.cpuPerRecordedSecond : 0;
    state.counters["loadAverage"] = load;
}

// A figure of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return double(std::stol(line.substr(key.size() + 1))) / 1024.0;
    return 0;
}

// The take's first seconds as resident memory sampled every few milliseconds, for PALLIMOR_BENCH_MEMORY_TRACE: the
// high-water mark is a burst at the start, too short for the minute marks to see. Each sample that moved by a
// megabyte or more goes to standard error, and the highest one is kept.
class StartTrace {
public:
    explicit StartTrace(std::chrono::seconds length) {
        if (!std::getenv("PALLIMOR_BENCH_MEMORY_TRACE")) return;
        sampler_ = std::jthread([this, length](std::stop_token stop) { sample(stop, length); });
    }
    // The highest resident memory sampled, in MB; 0 without the trace. Once the trace is over (or from its thread).
    double highest() const { return highest_; }
    void finish() {
        if (sampler_.joinable()) sampler_.join();
    }

private:
    static double pageMB(long pages) { return double(pages) * double(sysconf(_SC_PAGESIZE)) / double(1 << 20); }

    void sample(const std::stop_token& stop, std::chrono::seconds length) {
        const auto start = std::chrono::steady_clock::now();
        double printed = 0;
        while (!stop.stop_requested() && std::chrono::steady_clock::now() - start < length) {
            std::ifstream statm("/proc/self/statm");
            long size = 0, resident = 0, shared = 0;
            statm >> size >> resident >> shared;
            const double residentMB = pageMB(resident);
            highest_ = std::max(highest_, residentMB);
            if (std::abs(residentMB - printed) >= 1) {
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
                std::fprintf(stderr, "take memory: +%5lld ms: %.1f MB resident (%.1f not shared)\n",
                             static_cast<long long>(ms.count()), residentMB, pageMB(resident - shared));
                printed = residentMB;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    }

    std::jthread sampler_;
    double highest_ = 0;
};

int takeSeconds() {
    const char* seconds = std::getenv("PALLIMOR_BENCH_TAKE_SECONDS");
    const int asked = seconds ? std::atoi(seconds) : 0;
    return asked > 0 ? asked : 600;
}

void BM_TakeMemory1080p30(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: run it under scripts/test-env");
        return;
    }
    ScreenPainter painter(320, 180);
    if (!painter.running()) {
        state.SkipWithError("ffplay could not paint the screen");
        return;
    }
    const int length = takeSeconds();
    std::map<int, double> residentAt; // minute → MB
    double filesAt = 0;               // of it, mapped files (the program and its libraries) at the last minute
    std::string error;
    double load = 0;
    CaptureEngine::FrameCounts counts;
    double tracedPeak = 0;
    for (auto _ : state) {
        const auto movie = scratchFile("memory-take.mp4");
        CaptureEngine::CaptureOptions options;
        options.outputURL = movie;
        options.frameRate = frameRate;
        options.mic = true;
        options.systemAudio = true;
        options.telemetry = true;
        load = loadAverage();
        StartTrace trace(std::chrono::seconds(std::min(length, 5)));
        try {
            auto capturer = TestSupport::blockOn(CaptureEngine::ScreenCapturer::make(options, {}));
            TestSupport::blockOn(capturer->start());
            // Every minute to the log, so that a step (a pool filling once) tells itself from steady growth.
            int recorded = 0;
            for (int minute = 1; minute * 60 <= length; ++minute) {
                TestSupport::blockOn(sleepFor(std::chrono::seconds(60)));
                recorded = minute * 60;
                const double resident = statusMB("VmRSS");
                if (minute == 1 || minute == 5 || minute == 10) residentAt[minute] = resident;
                filesAt = statusMB("RssFile");
                std::fprintf(
                    stderr,
                    "take memory: %d min: %.1f MB resident (%.1f anonymous, %.1f shared, %.1f files) (load %.1f)\n",
                    minute, resident, statusMB("RssAnon"), statusMB("RssShmem"), filesAt, loadAverage());
            }
            if (length > recorded) TestSupport::blockOn(sleepFor(std::chrono::seconds(length - recorded)));
            auto result = TestSupport::blockOn(capturer->stopAndFinalize());
            if (result.error) std::rethrow_exception(result.error);
            counts = result.artifacts.frames;
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        trace.finish();
        tracedPeak = trace.highest();
        load = (load + loadAverage()) / 2;
        for (const char* companion : {"cursor.json", "recording"})
            std::filesystem::remove(std::filesystem::path(movie).replace_extension(companion));
        std::filesystem::remove(movie);
    }
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (const auto& [minute, megabytes] : residentAt)
        state.counters["rss" + std::to_string(minute) + "MinMB"] = megabytes;
    if (residentAt.size() >= 2) {
        const auto& [firstMinute, first] = *residentAt.begin();
        const auto& [lastMinute, last] = *residentAt.rbegin();
        state.counters["growthMBPerMinute"] = (last - first) / (lastMinute - firstMinute);
    }
    state.counters["peakMB"] = statusMB("VmHWM");
    if (tracedPeak > 0) state.counters["startPeakMB"] = tracedPeak;
    state.counters["filesMB"] = filesAt;
    state.counters["lostFrames"] = double(counts.droppedByWriter + counts.mergedTicks);
    state.counters["writerDrops"] = double(counts.droppedByWriter);
    state.counters["mergedTicks"] = double(counts.mergedTicks);
    state.counters["loadAverage"] = load;
}

} // namespace

// The whole display redrawn every frame, then a mostly still one (a 320×180 region changing), on every core and on
// two; then a minute of the changing screen.
BENCHMARK(BM_DisplayTake1080p30)
    ->ArgNames({"paintedWidth", "pinnedCores", "seconds"})
    ->Args({1920, 0, 5})
    ->Args({320, 0, 5})
    ->Args({1920, 2, 5})
    ->Args({320, 2, 5})
    ->Args({1920, 0, 60})
    ->Args({1920, 2, 60})
    ->Args({320, 2, 20})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// A user's take, 10 minutes long, for its memory.
BENCHMARK(BM_TakeMemory1080p30)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv); // the capturer's coroutines run on this thread's event loop
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
