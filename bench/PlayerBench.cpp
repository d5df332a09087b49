// What playing costs: CPU seconds per played second of a 1920×1080 30 fps movie with sound, played to its end by the
// player with the editor's default look (wallpaper, padding, rounded corners, shadow) composed on every frame, and
// as a plain item; against the ffmpeg tool decoding the same file in real time (`ffmpeg -re -i X -f null -`) in the
// same run. The player's clock is the sound, so it needs a sound server:
//   scripts/test-env build/bench/PlayerBench
// The ratio is the player's CPU per played second over ffmpeg's; frames shown and the wall time of each play are
// printed beside it.

#include "Editor/Media/VideoCompositionFrames.h"
#include "Platform/media/Player.h"
#include "bench/CpuTime.h"
#include "tests/Editor/CompositorTestSupport.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

bool makeMovie(const fs::path& path) {
    std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -f lavfi -i "
                          "sine=frequency=440:sample_rate=48000 -t " +
                          std::to_string(movieSeconds) +
                          " -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 -c:a aac " + path.string();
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

class ComposedFrames final : public Platform::PlayerFrameProducer {
public:
    ComposedFrames(Platform::Composition composition, Editor::VideoComposition look)
        : frames_(std::move(composition), std::move(look)) {}
    QImage frameAt(MediaTime time) override { return frames_.frameAt(time); }

private:
    Editor::VideoCompositionFrames frames_;
};

std::shared_ptr<Platform::PlayerItem> wholeMovie(const fs::path& path, bool styled) {
    auto asset = Platform::Asset::open(path);
    Platform::Composition composition;
    for (const Platform::AssetTrack& source : asset->tracks()) {
        // The compositor's instruction draws track 1: the video goes there.
        auto& track =
            composition.addMutableTrack(source.kind, source.kind == Platform::AssetTrack::Kind::video ? 1 : 0);
        track.insertTimeRange(source.timeRange, asset, source.trackID, MediaTime::zero());
    }
    auto item = std::make_shared<Platform::PlayerItem>(composition);
    if (!styled) return item;
    Editor::VideoComposition look;
    look.renderSize = {1920, 1080};
    look.frameDuration = MediaTime(1, 30);
    look.instructions.push_back(
        CompositorTest::instruction(CompositorTest::fields(CompositorTest::defaultLook(), {1920, 1080}, {1920, 1080})));
    item->frameDuration = look.frameDuration;
    item->videoFrames = [composition, look] { return std::make_unique<ComposedFrames>(composition, look); };
    return item;
}

struct Played {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    int framesShown = 0;
};

Played play(std::shared_ptr<Platform::PlayerItem> item) {
    Played played;
    Platform::Player player;
    player.setFrameSink([&](const QImage&, MediaTime) { ++played.framesShown; });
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

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    fs::path movie = fs::temp_directory_path() / ("pallimor-bench-" + std::to_string(getpid()) + "-player.mp4");
    if (!makeMovie(movie)) {
        std::fprintf(stderr, "could not make the movie\n");
        return 1;
    }
    double reference = ffmpegRealTimeCpuSeconds(movie) / movieSeconds;
    std::printf("ffmpeg -re decoding: %.3f CPU s per played second\n", reference);
    for (bool styled : {true, false, true, false}) {
        Played played = play(wholeMovie(movie, styled));
        double perSecond = played.cpuSeconds / movieSeconds;
        std::printf("player, %s: %.3f CPU s per played second (ratio %.2f), %d frames shown, %.2f s wall\n",
                    styled ? "default look composed" : "plain item", perSecond, perSecond / reference,
                    played.framesShown, played.wallSeconds);
    }
    fs::remove(movie);
    return 0;
}
