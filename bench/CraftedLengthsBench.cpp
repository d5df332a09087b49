// Project bundles whose documents ask for more than their media holds, each taken as a user takes one: imported into
// a project store and opened in the editor's view model. Every step runs in a process of its own with its memory
// capped (RLIMIT_DATA), so a runaway fails there rather than taking the machine, and is stopped after a time limit.
// For each bundle:
//   open    whether the editor opens it, else the failed window's texts; the timeline's and the video's lengths; then
//           its preview played for two seconds (the peak memory is the opening's and the preview's)
//   song    a song (6 s) added as the music panel adds one: the time until it is in, and the longest the main thread
//           went without turning its event loop meanwhile (a timer every 5 ms watches)
//   export  an MP4 export at 720p: its time, its outcome and the peak resident memory the kernel reports
// The bundles, on the shared editor fixture (a 6 s recording at 960 × 540) with an added movie "S1" (a copy of it):
//   end1e9      the recording, then a clip of S1 from 0 to 1e9 s
//   end1e308    the recording, then a clip of S1 from 0 to 1e308 s
//   span1e308   the recording, then a clip of S1 from −1e308 to 1e308 s
//   zooms       100,000 zooms of 30 µs, one every 60 µs over the recording
//   music1e308  the recording, and a song on the music row starting at 1e308 s
//   crop40000   a crop of the recording with the custom size 40000 × 40000
//   plain       the recording alone, for comparison
//   scripts/test-env build/bench/CraftedLengthsBench [case…] [--cap-mb=N] [--seconds=N] [--ours=other/build's bench]

#include "Editor/Project/BundleManifest.h"
#include "Editor/Project/ProjectEditorState.h"
#include "Editor/Project/ProjectStore.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/Json.h"
#include "app/Editor/Media/EditorMediaActions.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Library/PallimorDocument.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <QCoroTimer>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace Editor;

namespace {

constexpr double largest = std::numeric_limits<double>::max();

TimelineClip clip(double start, double end, std::optional<std::string> source = std::nullopt) {
    TimelineClip made;
    made.id = QUuid::createUuid();
    made.start = start;
    made.end = end;
    made.source = std::move(source);
    return made;
}

// The whole recording, then `added`.
ProjectEditorState withAdded(TimelineClip added) {
    ProjectEditorState state;
    state.timelineEdits.clipList = SharedList<TimelineClip>({clip(0, 6), std::move(added)});
    state.timelineEdits.sources =
        std::vector<TimelineSource>{{"S1", TimelineSource::Kind::file, "mp4", std::nullopt, "Added"}};
    return state;
}

ProjectEditorState tinyZooms() {
    ProjectEditorState state;
    std::vector<TimelineZoomRegion> zooms;
    for (int i = 0; i < 100000; ++i) {
        TimelineZoomRegion zoom;
        zoom.id = QUuid::createUuid();
        zoom.span = {i * 0.00006, i * 0.00006 + 0.00003};
        zoom.depth = 2;
        zooms.push_back(zoom);
    }
    state.timelineEdits.zoomRegions = SharedList<TimelineZoomRegion>(std::move(zooms));
    return state;
}

ProjectEditorState farMusic() {
    ProjectEditorState state;
    state.timelineEdits.audioSources =
        std::vector<TimelineAudioSource>{{"M1", TimelineAudioSource::Kind::file, "m4a", "Far song"}};
    TimelineAudioClip song;
    song.id = QUuid::createUuid();
    song.source = "M1";
    song.start = 1e308;
    song.sourceEnd = 6;
    state.timelineEdits.musicClips = std::vector<TimelineAudioClip>{song};
    return state;
}

ProjectEditorState hugeCrop() {
    ProjectEditorState state;
    state.video = ProjectVideoEditorState{};
    state.video->cropSelection = {{0.1, 0.1, 0.8, 0.8}, VideoCropSizing::custom(40000, 40000)};
    return state;
}

const std::vector<std::pair<std::string, std::function<ProjectEditorState()>>>& cases() {
    static const std::vector<std::pair<std::string, std::function<ProjectEditorState()>>> all{
        {"end1e9", [] { return withAdded(clip(0, 1e9, "S1")); }},
        {"end1e308", [] { return withAdded(clip(0, 1e308, "S1")); }},
        {"span1e308", [] { return withAdded(clip(-largest, largest, "S1")); }},
        {"zooms", tinyZooms},
        {"music1e308", farMusic},
        {"crop40000", hugeCrop},
        {"plain", [] { return ProjectEditorState{}; }},
    };
    return all;
}

// A bundle as a bundle export lays it out, with the added movie and song beside the screen video.
void writeBundle(const fs::path& bundle, const ProjectEditorState& state) {
    const auto& fixture = TestSupport::editorFixture();
    fs::create_directories(bundle);
    BundleManifest manifest;
    manifest.title = bundle.stem().string();
    manifest.createdAt = manifest.updatedAt = "2025-01-31T09:05:00Z";
    std::ofstream(bundle / "project.json") << Platform::dumpDocument(manifest.toJson());
    std::ofstream(bundle / "editorState.json") << Platform::dumpDocument(state.toJson());
    fs::copy_file(fixture.screenVideo, bundle / "screen.mp4");
    fs::copy_file(fixture.cursorTelemetry, bundle / "screen.cursor.json");
    fs::copy_file(fixture.facecam, bundle / "screen.facecam.mov");
    fs::copy_file(fixture.screenVideo, bundle / "screen.source-S1.mp4");
    fs::copy_file(fixture.screenVideo, bundle / "screen.source-M1.m4a");
}

// ---- a child: one step on one bundle ----

struct Opened {
    std::unique_ptr<App::EditorViewModel> model;
    fs::path media;
};

Opened openBundle(const fs::path& bundle, const fs::path& work) {
    ProjectStore store(work / "projects");
    std::string id = App::PallimorDocument::importBundle(bundle, store, work / "media");
    auto recording = store.recording(id);
    if (!recording) throw std::runtime_error("the imported project has no recording");
    App::EditorViewModel::Opening opening;
    opening.screenVideo = recording->screenVideoPath;
    opening.sourceName = bundle.stem().string();
    opening.projectId = id;
    auto model = TestSupport::blockOn(App::EditorViewModel::make(opening, App::EditorViewModel::LoadPhase::ready,
                                                                 std::nullopt, 0, false, store, false));
    return {std::move(model), work / "media"};
}

QCoro::Task<void> pause(std::chrono::milliseconds length) {
    auto sleeping = QCoro::sleepFor(length);
    co_await std::move(sleeping);
}

double secondsSince(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int childStep(const std::string& step, const fs::path& bundle, const fs::path& work) {
    Opened opened = openBundle(bundle, work);
    App::EditorViewModel& model = *opened.model;
    if (!model.coordinator()) {
        const auto& failure = model.failure();
        std::printf("refused: \"%s\" / \"%s\"\n", failure ? failure->title.c_str() : "",
                    failure ? failure->detail.c_str() : "");
        return 0;
    }
    if (step == "open") {
        std::printf("opens: timeline %.3f s, video %.3f s", model.timelineLength(),
                    model.coordinator()->timeline().outputDuration());
        model.playback().togglePlay();
        TestSupport::blockOn(pause(std::chrono::seconds(2)));
        std::printf(", preview played to %.2f s\n", model.playback().currentTime());
        return 0;
    }
    if (step == "song") {
        fs::path song = work / "Song.m4a";
        fs::copy_file(bundle / "screen.source-M1.m4a", song);
        QElapsedTimer sinceTick;
        qint64 longestWaitMs = 0;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout,
                         [&] { longestWaitMs = std::max(longestWaitMs, sinceTick.restart()); });
        auto start = std::chrono::steady_clock::now();
        sinceTick.start();
        watch.start();
        bool added = TestSupport::blockOn(App::EditorMediaActions::addMusicNow(model, song, "Song", false));
        longestWaitMs = std::max(longestWaitMs, sinceTick.elapsed());
        watch.stop();
        std::printf("song %s in %.3f s, main thread's longest wait %lld ms, %zu music clips, timeline %.3f s\n",
                    added ? "added" : "not added", secondsSince(start), static_cast<long long>(longestWaitMs),
                    model.coordinator()->audio().musicClips().size(), model.timelineLength());
        return 0;
    }
    auto start = std::chrono::steady_clock::now();
    try {
        TestSupport::blockOn(model.coordinatorOutsideWindow()->exporter().exportMP4(
            work / "export.mp4", EditorExportQuality::p720, false, {}));
        std::printf("exported %.1f MB in %.1f s\n", double(fs::file_size(work / "export.mp4")) / 1e6,
                    secondsSince(start));
    } catch (const std::exception& error) {
        std::printf("export failed after %.1f s: %s\n", secondsSince(start), error.what());
    }
    return 0;
}

// ---- the parent ----

struct Outcome {
    std::string line;
    double peakMiB = 0;
};

// Runs one step of `program` on `bundle` in a child with its memory capped, stopping it after `seconds`.
Outcome runStep(const std::string& program, const std::string& step, const fs::path& bundle, std::int64_t capBytes,
                int seconds) {
    TestSupport::TempDir work;
    fs::path output = work / "line.txt";
    // The step's line alone on standard output; what the program logs meanwhile goes beside it. Everything the child
    // needs is made before the fork: this process has threads (the application's), and the child of one may only
    // make async-signal-safe calls until it executes the step, which rules out allocating.
    int outputFd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int logFd = open((work / "log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (outputFd < 0 || logFd < 0) {
        if (outputFd >= 0) close(outputFd);
        if (logFd >= 0) close(logFd);
        return {"could not make the step's files", 0};
    }
    const std::string childFlag = "--child";
    char* const args[] = {const_cast<char*>(program.c_str()),     const_cast<char*>(childFlag.c_str()),
                          const_cast<char*>(step.c_str()),        const_cast<char*>(bundle.c_str()),
                          const_cast<char*>(work.path().c_str()), nullptr};
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        rlimit cap{rlim_t(capBytes), rlim_t(capBytes)};
        setrlimit(RLIMIT_DATA, &cap);
        if (dup2(outputFd, STDOUT_FILENO) < 0 || dup2(logFd, STDERR_FILENO) < 0) _exit(126);
        execv(program.c_str(), args);
        _exit(127);
    }
    close(outputFd);
    close(logFd);
    Outcome outcome;
    if (child < 0) return {"could not start", 0};
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    rusage usage{};
    bool stopped = false;
    while (true) {
        pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return {"lost the step: " + std::string(std::strerror(errno)), 0};
        if (!stopped && secondsSince(start) > seconds) {
            kill(child, SIGKILL);
            stopped = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream read(output);
    std::getline(read, outcome.line);
    if (stopped)
        outcome.line = "still running after " + std::to_string(seconds) + " s: stopped; " + outcome.line;
    else if (WIFSIGNALED(status))
        outcome.line += " (ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    else if (WEXITSTATUS(status) != 0)
        outcome.line += " (status " + std::to_string(WEXITSTATUS(status)) + ")";
    outcome.peakMiB = double(usage.ru_maxrss) / 1024;
    return outcome;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc >= 5 && std::strcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        try {
            return childStep(argv[2], argv[3], argv[4]);
        } catch (const std::exception& error) {
            std::printf("failed: %s\n", error.what());
            return 1;
        }
    }
    QApplication app(argc, argv);
    std::int64_t capMiB = 6144;
    int seconds = 300;
    std::string program = fs::canonical("/proc/self/exe").string();
    std::vector<std::string> chosen;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--cap-mb=", 0) == 0)
            capMiB = std::stoll(arg.substr(9));
        else if (arg.rfind("--seconds=", 0) == 0)
            seconds = std::stoi(arg.substr(10));
        else if (arg.rfind("--ours=", 0) == 0)
            program = fs::canonical(arg.substr(7)).string();
        else
            chosen.push_back(arg);
    }
    TestSupport::TempDir bundles;
    std::printf("each step in a process of its own, memory capped at %lld MiB, stopped after %d s; %s\n",
                static_cast<long long>(capMiB), seconds, program.c_str());
    for (const auto& [name, state] : cases()) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), name) == chosen.end()) continue;
        fs::path bundle = bundles / (name + ".pallimor");
        writeBundle(bundle, state());
        for (const char* step : {"open", "song", "export"}) {
            Outcome outcome = runStep(program, step, bundle, capMiB << 20, seconds);
            std::printf("%-11s %-7s peak %6.0f MiB | %s\n", name.c_str(), step, outcome.peakMiB, outcome.line.c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}
