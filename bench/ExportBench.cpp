// The export paths on one screen-like clip (a light screen with moving dark cells, a tone, BT.709 as our takes are
// tagged), each against the ffmpeg tool doing the same job. Every run is a process of its own (ours a child of this
// bench that builds the render context and writes the file), pinned with `taskset` first to two processors, then to
// all of them. Wall time, CPU time (user + system, every thread) and peak resident memory come from the kernel's
// account of the child; ours is counted from the request to the closed file, its start-up being the running
// application's. The load average beside each pair says how busy the machine was: on a shared machine read the CPU
// time, which load hardly changes.
//   (a) styled re-encode: gradient background, padded video with rounded corners and a shadow, a 2× zoom for a
//       third of the clip. ffmpeg's graph draws the background with its shadow and the rounded mask once, as
//       images, and overlays the scaled, masked video on them, zooming the middle third.
//   (p) plain re-encode (no look; a MOV, which cannot be a copy) against a plain transcode.
//       Both re-encodes use x264 with the settings ours wrote into its stream (preset, bit rate, B-frames,
//       key-frame interval, threads, look-ahead), read back and handed to ffmpeg, which must then write the same
//       option string: the bench says so when they differ. The sound is AAC with the same coder, rate and channels.
//   (b) passthrough copy against `ffmpeg -c copy` with the index moved up front.
//   (c) GIF (15 frames a second, ours' size) against ffmpeg's one-command palettegen/paletteuse graph.
//   (d) peak memory of a styled export of a quarter of the clip and of all of it: they should be the same.
//   (e) peak memory of a styled 1080p and 4K export of 5 s, (f, only when named) 8K.
//   (g) the styled export of (a) with the pointer drawn, a click every two seconds rippling, against ffmpeg's graph of
//       (a), which draws none: what a pointer costs a real take's export.
// CPU ratios below 1 favour us.
//   build/bench/ExportBench [a] [p] [b] [c] [d] [e] [f] [--seconds=N] [--ours=another/build/bench/ExportBench]

#include "Editor/Export/VideoExportRendererGIF.h"
#include "Editor/Export/VideoExportRendererMovie.h"
#include "Editor/Look/BackgroundPresets.h"
#include "Platform/foundation/CursorTelemetry.h"
#include "Platform/foundation/Json.h"
#include "bench/CpuTime.h"
#include "tests/support/BlockOn.h"
#include "tests/support/TempDir.h"

#include <QGuiApplication>
#include <QProcess>

#include <nlohmann/json.hpp>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace Editor;
using namespace Editor::VideoExportRenderer;

namespace {

int clipSeconds = 60;

VideoExportOptions styledOptions() {
    VideoExportOptions options;
    options.format = VideoExportFormat::mp4;
    options.resolution = VideoExportResolution::p1080;
    options.quality = VideoExportQuality::highSource;
    options.styling.background = BackgroundStyle::gradient(BackgroundPresets::gradients().front());
    options.styling.paddingRatio = 0.048;
    options.styling.borderRadiusRatio = 0.096;
    options.styling.shadowIntensity = 0.35;
    return options;
}

// The first `length` seconds with a 2× zoom over [zoomStart, zoomEnd).
TimelineEditSnapshot zoomedFor(double length, double zoomStart, double zoomEnd, double sourceLength) {
    TimelineEditSnapshot edits;
    TimelineZoomRegion zoom;
    zoom.id = QUuid::createUuid();
    zoom.span = {zoomStart, std::min(zoomEnd, length)};
    zoom.depth = 2;
    edits.zoomRegions = {zoom};
    if (length < sourceLength) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.end = length;
        edits.setClips({clip}, sourceLength);
    }
    return edits;
}

// ---- the child: one export from the request to the closed file ----

// Where a child notes when the request came (after its start-up, as in a running application): CPU seconds so far
// and the monotonic clock, which the parent subtracts.
constexpr const char* requestNoteVariable = "PALLIMOR_EXPORT_BENCH_REQUEST_NOTE";

void noteRequest() {
    const char* note = std::getenv(requestNoteVariable);
    if (!note) return;
    std::ofstream(note) << Bench::ownCpuSeconds() << ' '
                        << std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A pointer that circles the screen once every ten seconds, 60 samples a second, clicking every two seconds.
void writePointerTrack(const std::filesystem::path& path, double seconds) {
    Platform::CursorTelemetryPayload track;
    track.width = 1920;
    track.height = 1080;
    for (int i = 0; i <= int(seconds * 60); ++i) {
        double turn = 2 * std::numbers::pi * i / 600.0;
        track.samples.push_back({int64_t(960 + 600 * std::cos(turn)), int64_t(540 + 350 * std::sin(turn)),
                                 int64_t(i * 1000 / 60), "arrow"});
    }
    for (int at = 1; at < int(seconds); at += 2)
        track.clicks.push_back({track.samples[std::size_t(at * 60)].x, track.samples[std::size_t(at * 60)].y,
                                int64_t(at) * 1000, "left", 1});
    std::ofstream(path) << Platform::dumpCompact(track.toJson());
}

int runChild(const std::vector<std::string>& args) {
    // kind source target [length sourceLength] | sized source target width height
    const std::string& kind = args.at(0);
    std::filesystem::path source = args.at(1), target = args.at(2);
    VideoExportOptions options;
    TimelineEditSnapshot edits;
    if (kind == "styled" || kind == "pointer") {
        options = styledOptions();
        double length = std::stod(args.at(3)), sourceLength = std::stod(args.at(4));
        edits = zoomedFor(length, length / 3, 2 * length / 3, sourceLength);
        if (kind == "pointer") {
            options.cursorTelemetryURL = target.parent_path() / "pointer.json";
            writePointerTrack(*options.cursorTelemetryURL, sourceLength);
            options.cursorOverlay = CursorOverlaySettings::defaultSettings();
            options.cursorOverlay.clickEffect = CursorClickEffect::ripple;
        }
    } else if (kind == "sized") {
        options = styledOptions();
        options.resolution = VideoExportResolution::custom;
        options.customOutputSize = Size{std::stod(args.at(3)), std::stod(args.at(4))};
    } else if (kind == "plain") {
        options.format = VideoExportFormat::mov;
        options.resolution = VideoExportResolution::source;
    } else if (kind == "copy") {
        options.format = VideoExportFormat::mp4;
        options.resolution = VideoExportResolution::source;
    } else if (kind == "gif") {
        options.format = VideoExportFormat::gif;
        options.frameRate = VideoExportFrameRate::fps15;
    } else {
        std::fprintf(stderr, "unknown child %s\n", kind.c_str());
        return 2;
    }
    noteRequest();
    try {
        RenderContext context = TestSupport::blockOn(makeRenderContext(source, options, edits));
        if (kind == "gif")
            TestSupport::blockOn(exportGIF(std::move(context), target, options, nullptr, {}));
        else
            TestSupport::blockOn(exportMovie(std::move(context), target, options, nullptr, {}));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "export failed: %s\n", error.what());
        return 1;
    }
    return 0;
}

// ---- the parent ----

struct Run {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

std::string allCores;
std::filesystem::path requestNote;

// Runs `command` pinned to `cores` as a child of its own and waits for it, however long a busy machine makes it.
Run runPinned(const std::string& cores, const std::vector<std::string>& command) {
    std::vector<std::string> line{"taskset", "-c", cores};
    line.insert(line.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (auto& part : line) argv.push_back(part.data());
    argv.push_back(nullptr);
    std::filesystem::remove(requestNote);
    auto started = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Run run;
    if (child < 0) return run;
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.cpuSeconds = Bench::cpuSeconds(usage);
    run.peakMiB = double(usage.ru_maxrss) / 1024;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Ours from the request on: its start-up is the application's, done before anyone asks for an export.
    double startupCpu = 0, requested = 0;
    if (std::ifstream note(requestNote); note >> startupCpu >> requested) {
        run.cpuSeconds -= startupCpu;
        run.wallSeconds -= requested - std::chrono::duration<double>(started.time_since_epoch()).count();
    }
    if (!run.ok) std::fprintf(stderr, "failed (status %d): %s\n", status, command.front().c_str());
    return run;
}

std::vector<std::string> ffmpeg(std::vector<std::string> arguments) {
    std::vector<std::string> line{"ffmpeg", "-nostdin", "-v", "error", "-y"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    return line;
}

// The export of this build, or of another build's bench named with --ours=PATH, to compare two builds on one clip.
std::string oursPath;

std::vector<std::string> ours(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {oursPath, "--child"});
    return arguments;
}

void runTool(const std::vector<std::string>& command) {
    if (!runPinned(allCores, command).ok) std::exit(1);
}

double loadAverage() {
    double load[1] = {0};
    getloadavg(load, 1);
    return load[0];
}

std::string coresLabel(const std::string& cores) { return cores == allCores ? "all" : cores; }

void printPair(const char* name, const std::string& cores, double load, const Run& a, const Run& b) {
    std::printf("%-12s cores %-4s load %5.1f | ours %6.1f s wall %7.1f s CPU %5.0f MiB | ffmpeg %6.1f s wall %7.1f s "
                "CPU %5.0f MiB | CPU %.2fx wall %.2fx%s\n",
                name, coresLabel(cores).c_str(), load, a.wallSeconds, a.cpuSeconds, a.peakMiB, b.wallSeconds,
                b.cpuSeconds, b.peakMiB, a.cpuSeconds / b.cpuSeconds, a.wallSeconds / b.wallSeconds,
                a.ok && b.ok ? "" : "  (a run failed)");
}

// The option string x264 writes into its stream ("cabac=1 ref=1 ..."), as key/value pairs.
std::map<std::string, std::string> x264Options(const std::filesystem::path& movie) {
    std::ifstream file(movie, std::ios::binary);
    std::string head(4 << 20, '\0');
    file.read(head.data(), std::streamsize(head.size()));
    head.resize(std::size_t(file.gcount()));
    std::map<std::string, std::string> options;
    auto at = head.find("options: ");
    if (at == std::string::npos) return options;
    std::istringstream words(head.substr(at + 9, head.find('\0', at) - at - 9));
    for (std::string word; words >> word;)
        if (auto equals = word.find('='); equals != std::string::npos)
            options[word.substr(0, equals)] = word.substr(equals + 1);
    return options;
}

// ffmpeg's libx264 arguments that reproduce what ours wrote (x264 does not write its sync look-ahead).
std::vector<std::string> sameX264As(const std::map<std::string, std::string>& o) {
    auto get = [&](const char* key) {
        auto found = o.find(key);
        return found == o.end() ? std::string() : found->second;
    };
    std::string params;
    for (auto [ours, theirs] : {std::pair{"bframes", "bframes"},
                                {"keyint", "keyint"},
                                {"keyint_min", "min-keyint"},
                                {"scenecut", "scenecut"},
                                {"rc_lookahead", "rc-lookahead"},
                                {"mbtree", "mbtree"},
                                {"lookahead_threads", "lookahead-threads"},
                                {"sliced_threads", "sliced-threads"}})
        if (auto value = get(ours); !value.empty())
            params += std::string(params.empty() ? "" : ":") + theirs + "=" + value;
    return {"-c:v",     "libx264",      "-preset",      "veryfast", "-b:v", get("bitrate") + "k",
            "-threads", get("threads"), "-x264-params", params};
}

// Which of x264's settings differ between two movies; empty when they match.
std::string x264Difference(const std::filesystem::path& a, const std::filesystem::path& b) {
    auto left = x264Options(a), right = x264Options(b);
    if (left.empty() || right.empty()) return "no x264 options found";
    std::string differences;
    for (auto& [key, value] : left)
        if (right[key] != value) differences += " " + key + "=" + value + "/" + right[key];
    return differences;
}

void reportX264(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::string difference = x264Difference(a, b);
    if (!difference.empty()) std::printf("             x264 settings differ (ours/ffmpeg):%s\n", difference.c_str());
}

std::string probeSize(const std::filesystem::path& file) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of",
                            "csv=p=0:s=x", QString::fromStdString(file.string())});
    probe.waitForFinished(-1);
    return probe.readAllStandardOutput().trimmed().toStdString();
}

// Ours encodes AAC with the fast coder; ffmpeg's default, the two-loop search, costs a third of it on this pure tone
// (and nearly twice as much on speech), so the same coder is named on both sides.
const std::vector<std::string> sameAudio{"-c:a", "aac", "-aac_coder", "fast", "-b:a",
                                         "128k", "-ar", "44100",      "-ac",  "2"};
const std::vector<std::string> bt709{"-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709"};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The styled look's fixed parts, made once before any timing: the gradient with the shadow of the rounded video on
// it, and the rounded mask.
void makeLookImages(const std::filesystem::path& folder) {
    std::string mask = "color=black:s=1736x976:d=1,format=gray,geq=lum='255*lte(pow(max(0,max(94-X,X-(W-1-94))),2)+"
                       "pow(max(0,max(94-Y,Y-(H-1-94))),2),94*94)'";
    runTool(ffmpeg({"-f", "lavfi", "-i", mask, "-frames:v", "1", (folder / "mask.png").string()}));
    std::string background =
        "gradients=s=1920x1080:d=1:c0=0x1c2b40:c1=0x080a0f:x0=0:y0=0:x1=1920:y1=1080:speed=0.00001,format=rgb24[bg];"
        "color=black:s=1736x976:d=1,format=rgba[sb];"
        "movie=" +
        (folder / "mask.png").string() +
        ",format=gray,boxblur=24:2,lut=y='val*0.35'[sm];[sb][sm]alphamerge[shadow];[bg][shadow]overlay=92:64";
    runTool(ffmpeg({"-filter_complex", background, "-frames:v", "1", (folder / "background.png").string()}));
}

// The fixed images loop (shared, not copied) for as many frames as the clip has, on the clip's own clock; the zoom is
// ffmpeg's zoompan, which rescales each frame (a copy at 1×), a few per cent of the graph's time.
std::string styledGraph(int seconds) {
    std::string frames = std::to_string(30 * seconds - 1);
    std::string still = ",loop=loop=" + frames + ":size=1:start=0,settb=1/30,setpts=N";
    std::string third = std::to_string(seconds / 3.0), twoThirds = std::to_string(2 * seconds / 3.0);
    return "[1:v]format=yuv420p" + still + "[bg];[2:v]format=gray" + still +
           "[mask];[0:v]scale=1736:976,format=yuva420p[v];[v][mask]alphamerge[rv];"
           "[bg][rv]overlay=92:52:shortest=1:format=yuv420,zoompan=z='if(between(in_time," +
           third + "," + twoThirds + "),2,1)':x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':d=1:s=1920x1080:fps=30[out]";
}

struct Clip {
    std::filesystem::path folder, source, piece;
};

void styledCase(const Clip& clip, const std::vector<std::string>& pins, const std::string& kind = "styled") {
    std::string length = std::to_string(clipSeconds);
    for (const auto& cores : pins) {
        double load = loadAverage();
        auto mine = clip.folder / "styled.mp4", theirs = clip.folder / "ffmpeg-styled.mp4";
        Run a = runPinned(cores, ours({kind, clip.source.string(), mine.string(), length, length}));
        Run b = runPinned(cores,
                          ffmpeg(joined({{"-i", clip.source.string(), "-i", (clip.folder / "background.png").string(),
                                          "-i", (clip.folder / "mask.png").string(), "-filter_complex",
                                          styledGraph(clipSeconds), "-map", "[out]", "-map", "0:a"},
                                         sameX264As(x264Options(mine)),
                                         bt709,
                                         sameAudio,
                                         {"-movflags", "+faststart", theirs.string()}})));
        printPair(kind == "styled" ? "(a) styled" : "(g) pointer", cores, load, a, b);
        reportX264(mine, theirs);
    }
}

void plainCase(const Clip& clip, const std::vector<std::string>& pins) {
    for (const auto& cores : pins) {
        double load = loadAverage();
        auto mine = clip.folder / "plain.mov", theirs = clip.folder / "ffmpeg-plain.mov";
        Run a = runPinned(cores, ours({"plain", clip.source.string(), mine.string()}));
        Run b = runPinned(cores, ffmpeg(joined({{"-i", clip.source.string(), "-map", "0:v", "-map", "0:a"},
                                                sameX264As(x264Options(mine)),
                                                bt709,
                                                sameAudio,
                                                {"-movflags", "+faststart", theirs.string()}})));
        printPair("(p) plain", cores, load, a, b);
        reportX264(mine, theirs);
    }
}

void copyCase(const Clip& clip, const std::vector<std::string>& pins) {
    for (const auto& cores : pins) {
        double load = loadAverage();
        Run a = runPinned(cores, ours({"copy", clip.source.string(), (clip.folder / "copy.mp4").string()}));
        Run b = runPinned(cores, ffmpeg({"-i", clip.source.string(), "-map", "0", "-c", "copy", "-movflags",
                                         "+faststart", (clip.folder / "ffmpeg-copy.mp4").string()}));
        printPair("(b) copy", cores, load, a, b);
    }
}

void gifCase(const Clip& clip, const std::vector<std::string>& pins) {
    for (const auto& cores : pins) {
        double load = loadAverage();
        auto mine = clip.folder / "clip.gif";
        Run a = runPinned(cores, ours({"gif", clip.source.string(), mine.string()}));
        std::string size = probeSize(mine);
        std::string scale = "scale=" + size.substr(0, size.find('x')) + ":" + size.substr(size.find('x') + 1);
        Run b = runPinned(cores, ffmpeg({"-i", clip.source.string(), "-filter_complex",
                                         "fps=15," + scale +
                                             ":flags=bicubic,split[a][b];[a]palettegen[p];[b][p]"
                                             "paletteuse",
                                         (clip.folder / "ffmpeg.gif").string()}));
        printPair("(c) GIF", cores, load, a, b);
    }
}

void lengthCase(const Clip& clip) {
    std::string whole = std::to_string(clipSeconds), quarter = std::to_string(clipSeconds / 4.0);
    double load = loadAverage();
    Run shortRun = runPinned(
        allCores, ours({"styled", clip.source.string(), (clip.folder / "short.mp4").string(), quarter, whole}));
    Run longRun =
        runPinned(allCores, ours({"styled", clip.source.string(), (clip.folder / "long.mp4").string(), whole, whole}));
    std::printf("(d) peak memory of a styled export (load %.1f): %g s %.0f MiB, %d s %.0f MiB, ratio %.2fx\n", load,
                clipSeconds / 4.0, shortRun.peakMiB, clipSeconds, longRun.peakMiB, longRun.peakMiB / shortRun.peakMiB);
}

void sizeCase(const Clip& clip, const char* name, int width, int height) {
    auto scaled = clip.folder / (std::string("screen-") + name + ".mp4");
    runTool(ffmpeg({"-i", clip.piece.string(), "-t", "5", "-vf",
                    "scale=" + std::to_string(width) + ":" + std::to_string(height) + ":flags=neighbor", "-c:v",
                    "libx264", "-preset", "ultrafast", "-c:a", "copy", scaled.string()}));
    for (const auto& cores : {std::string("0-1"), allCores}) {
        double load = loadAverage();
        Run run = runPinned(cores, ours({"sized", scaled.string(), (clip.folder / "sized.mp4").string(),
                                         std::to_string(width), std::to_string(height)}));
        std::printf("(e) styled %s export of 5 s, cores %s (load %.1f): peak %.0f MiB, %.1f s wall, %.1f s CPU\n", name,
                    coresLabel(cores).c_str(), load, run.peakMiB, run.wallSeconds, run.cpuSeconds);
    }
}

Clip makeClip(const std::filesystem::path& folder) {
    Clip clip{folder, folder / "screen.mp4", folder / "piece.mp4"};
    std::printf("making the %d s 1080p clip...\n", clipSeconds);
    // Ten seconds of screen, repeated: the cells' pattern is costly to draw, the copies are not.
    runTool(ffmpeg(joined({{"-f", "lavfi", "-i",
                            "life=s=480x270:mold=0:r=30:ratio=0.1:life_color=#202830:death_color=#f4f5f7,"
                            "scale=1920:1080:flags=neighbor",
                            "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "10", "-c:v", "libx264",
                            "-preset", "ultrafast", "-g", "60", "-pix_fmt", "yuv420p"},
                           bt709,
                           {"-c:a", "aac", clip.piece.string()}})));
    runTool(ffmpeg({"-stream_loop", std::to_string(clipSeconds / 10 - 1), "-i", clip.piece.string(), "-c", "copy",
                    clip.source.string()}));
    makeLookImages(folder);
    return clip;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        QGuiApplication app(argc, argv);
        std::setlocale(LC_ALL, "C");
        return runChild(std::vector<std::string>(argv + 2, argv + argc));
    }
    QGuiApplication app(argc, argv);
    std::setlocale(LC_ALL, "C");
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    oursPath = std::filesystem::canonical("/proc/self/exe").string();
    cpu_set_t set;
    sched_getaffinity(0, sizeof set, &set);
    allCores = "0-" + std::to_string(CPU_COUNT(&set) - 1);
    std::string chosen;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--ours=", 7) == 0)
            oursPath = argv[i] + 7;
        else if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            clipSeconds = std::max(10, std::atoi(argv[i] + 10) / 10 * 10);
        else
            chosen += argv[i];
    }
    auto runs = [&](char letter) { return chosen.empty() || chosen.find(letter) != std::string::npos; };
    TestSupport::TempDir folder;
    requestNote = folder / "request-note";
    setenv(requestNoteVariable, requestNote.c_str(), 1);
    Clip clip = makeClip(folder.path());
    const std::vector<std::string> pins{"0-1", allCores};
    if (runs('a')) styledCase(clip, pins);
    if (runs('p')) plainCase(clip, pins);
    if (runs('b')) copyCase(clip, pins);
    if (runs('c')) gifCase(clip, pins);
    if (runs('d')) lengthCase(clip);
    if (runs('e')) {
        sizeCase(clip, "1080p", 1920, 1080);
        sizeCase(clip, "4K", 3840, 2160);
    }
    if (chosen.find('f') != std::string::npos) sizeCase(clip, "8K", 7680, 4320);
    if (runs('g')) styledCase(clip, pins, "pointer");
    return 0;
}
