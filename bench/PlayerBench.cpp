// What playing costs: CPU seconds per played second of a 1920×1080 30 fps movie with sound, played to its end by the
// player with the editor's default look (wallpaper, padding, rounded corners, shadow) composed on every frame by the
// editor's preview (with no canvas size known, about the movie's size, and told a canvas of 1000 × 562, the editor's
// on a 1080p screen, about half that), and as a plain item; against the ffmpeg tool decoding the same file in real
// time (`ffmpeg -re -i X -f null -`) in the same run. The player's clock is the sound, so it needs a sound server:
//   scripts/test-env build/bench/PlayerBench
// The ratio is the player's CPU per played second over ffmpeg's; frames shown, the size of the pictures and the wall
// time of each play are printed beside it.
//
// Then how long a seek during playback takes to show its picture (the scrub and the playhead jumps of the editor
// wait on it), each way, against the ffmpeg tool's wall time to seek the same file to the same time and decode one
// frame there (`ffmpeg -ss T -i X -frames:v 1 -f null -`, its start-up included). The player's figure is the
// median over the targets, from the call to the picture reaching the view, and the slowest; and the same seeks in
// the editor's preview of a take encoded as the recorder encodes one; and short jumps ahead, past a key frame.
// `PlayerBench seeks` measures only the seeks, for a profile of them.
//
// Last, how closely picture and sound meet: a movie whose picture flashes while its sound beeps is played, and the
// time each flash reached the view is set against the time its beep was heard on the output's monitor. A recording of
// the output that the machine starved says nothing about when the sound played; such a play is taken again.

#include "Editor/Media/CompositedFrameProducer.h"
#include "Platform/media/player/Player.h"
#include "bench/CpuTime.h"
#include "tests/Editor/CompositorTestSupport.h"
#include "tests/support/FlashAndBeepMovie.h"

#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Platform::MediaTime;

constexpr int movieSeconds = 10;

using Bench::cpuSeconds;
using Bench::ownCpuSeconds;

double wallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The movie played; `asTaken` encodes it as the recorder does a take (no reordered frames, two slices a frame, for
// decoding with the least delay) rather than as a movie from elsewhere (reordered frames, one slice).
bool makeMovie(const fs::path& path, bool asTaken = false) {
    std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -f lavfi -i "
                          "sine=frequency=440:sample_rate=48000 -t " +
                          std::to_string(movieSeconds) + " -c:v libx264 -preset veryfast " +
                          (asTaken ? "-tune zerolatency -x264-params slices=2 " : "") +
                          "-pix_fmt yuv420p -g 60 -c:a aac " + path.string();
    return std::system(command.c_str()) == 0;
}

// CPU seconds the ffmpeg tool spends decoding the file at its own pace of one second per second.
double ffmpegRealTimeCpuSeconds(const fs::path& movie) {
    std::vector<std::string> arguments{"ffmpeg", "-nostdin",     "-v", "error", "-re",
                                       "-i",     movie.string(), "-f", "null",  "-"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return cpuSeconds(usage);
}

// Wall seconds the ffmpeg tool takes to seek the file to `seconds` and decode one picture there.
double ffmpegSeekWallSeconds(const fs::path& movie, double seconds) {
    std::vector<std::string> arguments{"ffmpeg", "-nostdin",     "-v",        "error", "-ss", std::to_string(seconds),
                                       "-i",     movie.string(), "-frames:v", "1",     "-f",  "null",
                                       "-"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    double start = wallSeconds();
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return wallSeconds() - start;
}

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

enum class Look { plain, styled, styledOnCanvas };

const char* nameOf(Look look) {
    switch (look) {
    case Look::plain:
        return "plain item";
    case Look::styled:
        return "default look composed";
    case Look::styledOnCanvas:
        return "default look composed for a 1000x562 canvas";
    }
    return "";
}

std::shared_ptr<Platform::PlayerItem> wholeMovie(const fs::path& path, Look kind) {
    auto asset = Platform::Asset::open(path);
    Platform::Composition composition;
    for (const Platform::AssetTrack& source : asset->tracks()) {
        // The compositor's instruction draws track 1: the video goes there.
        auto& track =
            composition.addMutableTrack(source.kind, source.kind == Platform::AssetTrack::Kind::video ? 1 : 0);
        track.insertTimeRange(source.timeRange, asset, source.trackID, MediaTime::zero());
    }
    auto item = std::make_shared<Platform::PlayerItem>(composition);
    if (kind == Look::plain) return item;
    Editor::VideoComposition look;
    look.renderSize = {1920, 1080};
    look.frameDuration = MediaTime(1, 30);
    look.instructions.push_back(
        CompositorTest::instruction(CompositorTest::fields(CompositorTest::defaultLook(), {1920, 1080}, {1920, 1080})));
    item->frameDuration = look.frameDuration;
    item->videoFrames = Editor::CompositedFrameProducer::factory(composition, look);
    return item;
}

// The size the player is told its pictures are shown at: the editor's canvas on a 1080p screen for that look.
QSize areaFor(Look look) { return look == Look::styledOnCanvas ? QSize(1000, 562) : QSize(); }

struct Played {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    int framesShown = 0;
    QSize pictureSize; // of the last picture shown
};

Played play(std::shared_ptr<Platform::PlayerItem> item, QSize area) {
    Played played;
    Platform::Player player;
    player.setPictureArea(area);
    player.setFrameSink([&](const QImage& picture, MediaTime) {
        ++played.framesShown;
        played.pictureSize = picture.size();
    });
    QEventLoop loop;
    QObject::connect(&player, &Platform::Player::didPlayToEndTime, &loop, &QEventLoop::quit);
    QObject::connect(&player, &Platform::Player::statusChanged, &loop, [&](Platform::Player::Status status) {
        if (status == Platform::Player::Status::failed) loop.quit();
    });
    double cpu = ownCpuSeconds(), wall = wallSeconds();
    player.replaceCurrentItem(std::move(item));
    player.play();
    loop.exec();
    played.cpuSeconds = ownCpuSeconds() - cpu;
    played.wallSeconds = wallSeconds() - wall;
    if (player.status() == Platform::Player::Status::failed) played.framesShown = -1;
    return played;
}

// Seconds from each seek, made while the item plays, to the first picture shown at or just after its target; none
// when a picture did not come within ten seconds.
std::optional<std::vector<double>> seekLatencies(std::shared_ptr<Platform::PlayerItem> item, QSize area,
                                                 const std::vector<double>& targets) {
    Platform::Player player;
    player.setPictureArea(area);
    QEventLoop loop;
    std::optional<double> waitingFor;
    double seekedAt = 0;
    std::vector<double> latencies;
    bool started = false;
    player.setFrameSink([&](const QImage&, MediaTime time) {
        if (!waitingFor) {
            if (!started && time.seconds() >= 1) {
                started = true;
                loop.quit();
            }
            return;
        }
        // A frame of the run before the seek is not its answer.
        if (time.seconds() < *waitingFor - 1e-6 || time.seconds() > *waitingFor + 0.1) return;
        latencies.push_back(wallSeconds() - seekedAt);
        waitingFor.reset();
        loop.quit();
    });
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, &loop, &QEventLoop::quit);
    player.replaceCurrentItem(std::move(item));
    player.play();
    stuck.start(10'000);
    loop.exec();
    if (!started) return std::nullopt;
    for (double target : targets) {
        waitingFor = target;
        seekedAt = wallSeconds();
        player.seek(MediaTime(std::llround(target * 1000), 1000));
        stuck.start(10'000);
        loop.exec();
        if (waitingFor) return std::nullopt;
    }
    return latencies;
}

// Milliseconds each flash reached the view after its beep was heard (negative: before), from the first play whose
// recording of the output kept up; none when no play did.
std::optional<std::vector<double>> flashesAfterBeeps(const fs::path& movie) {
    constexpr int attempts = 5;
    constexpr double steadyMs = 30;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        TestSupport::FlashAndBeepPlay played = TestSupport::playFlashesAndBeeps(movie);
        std::vector<std::int64_t> flashes = played.flashesShown();
        if (!played.ended || played.slipMs >= steadyMs || flashes.size() != played.beepsHeard.size()) continue;
        std::vector<double> apart;
        for (std::size_t i = 0; i < flashes.size(); ++i)
            apart.push_back(double(flashes[i] - played.beepsHeard[i]) / 1e6);
        return apart;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    fs::path movie = fs::temp_directory_path() / ("pallimor-bench-" + std::to_string(getpid()) + "-player.mp4");
    if (!makeMovie(movie)) {
        std::fprintf(stderr, "could not make the movie\n");
        return 1;
    }
    // `PlayerBench seeks` measures the seeks alone (to profile them).
    const bool seeksOnly = argc > 1 && std::string(argv[1]) == "seeks";
    if (!seeksOnly) {
        double reference = ffmpegRealTimeCpuSeconds(movie) / movieSeconds;
        std::printf("ffmpeg -re decoding: %.3f CPU s per played second\n", reference);
        for (Look look :
             {Look::styled, Look::plain, Look::styledOnCanvas, Look::styled, Look::plain, Look::styledOnCanvas}) {
            Played played = play(wholeMovie(movie, look), areaFor(look));
            double perSecond = played.cpuSeconds / movieSeconds;
            std::printf("player, %s: %.3f CPU s per played second (ratio %.2f), %d frames shown, %dx%d pictures, "
                        "%.2f s wall\n",
                        nameOf(look), perSecond, perSecond / reference, played.framesShown, played.pictureSize.width(),
                        played.pictureSize.height(), played.wallSeconds);
        }
    }
    // Back and ahead, away from and onto key frames (one every two seconds).
    const std::vector<double> targets{0.5, 6, 2, 8.5, 4, 1, 7.2, 3.3};
    std::vector<double> ffmpegSeeks;
    for (double target : targets) ffmpegSeeks.push_back(ffmpegSeekWallSeconds(movie, target));
    double seekReference = median(ffmpegSeeks);
    std::printf("ffmpeg seek and decode one picture: %.1f ms wall (median)\n", seekReference * 1000);
    // Then short jumps ahead, each past a key frame 0.8 to 1.6 s after where the player stands.
    const std::vector<double> aheadTargets{1.2, 3.0, 4.6, 6.4, 8.2};
    auto seeks = [&](const fs::path& played, Look look, const char* movieName) {
        for (const auto* list : {&targets, &aheadTargets}) {
            const char* kind = list == &targets ? "" : ", short jumps ahead";
            auto latencies = seekLatencies(wholeMovie(played, look), areaFor(look), *list);
            if (!latencies) {
                std::printf("player seek, %s%s%s: a picture did not come\n", nameOf(look), movieName, kind);
                continue;
            }
            std::printf("player seek while playing, %s%s%s: %.1f ms to the picture (median; ratio %.2f), %.1f ms at "
                        "most\n",
                        nameOf(look), movieName, kind, median(*latencies) * 1000, median(*latencies) / seekReference,
                        *std::max_element(latencies->begin(), latencies->end()) * 1000);
        }
    };
    for (Look look : {Look::styled, Look::styledOnCanvas, Look::plain}) seeks(movie, look, "");
    fs::remove(movie);
    // The editor's own case: the preview of a take.
    fs::path take = fs::temp_directory_path() / ("pallimor-bench-" + std::to_string(getpid()) + "-take.mp4");
    if (!makeMovie(take, true)) {
        std::fprintf(stderr, "could not make the take\n");
        return 1;
    }
    seeks(take, Look::styledOnCanvas, ", a take");
    fs::remove(take);
    if (seeksOnly) return 0;

    fs::path flashing = fs::temp_directory_path() / ("pallimor-bench-" + std::to_string(getpid()) + "-sync.mp4");
    if (std::string failed = TestSupport::FlashAndBeepMovie::write(flashing); !failed.empty()) {
        std::fprintf(stderr, "could not make the flash and beep movie: %s\n", failed.c_str());
        return 1;
    }
    if (auto apart = flashesAfterBeeps(flashing)) {
        std::printf("picture against sound:");
        for (double ms : *apart) std::printf(" %+.1f ms", ms);
        std::printf(" (each flash shown after its beep heard)\n");
    } else {
        std::printf("picture against sound: no play with a steady recording of the output\n");
    }
    fs::remove(flashing);
    return 0;
}
