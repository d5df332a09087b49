#include "app/Modes/PopoverRenderCLI.h"

#include "app/Modes/DeveloperMode.h"
#include "app/Modes/ModeApplication.h"
#include "app/Popover/PopoverStateFixtures.h"
#include "app/Popover/PopoverView.h"
#include "app/System/MicLevelMonitor.h"
#include "app/System/PermissionsService.h"
#include "app/System/SourceEnumerator.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace App {
namespace {

// Hands the main thread to the event loop for `ms`, so the enumerator's and the monitor's updates arrive.
void runEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::vector<PopoverViewState::DisplayTile> liveDisplayTiles(const SourceEnumerator& sources) {
    std::vector<PopoverViewState::DisplayTile> tiles;
    for (const DisplaySource& display : sources.displays())
        tiles.push_back(
            {display.id, display.name, display.isMain, tiles.empty(), display.thumbnail, !display.thumbnail.isNull()});
    return tiles;
}

std::string levelSamplesText(const std::vector<double>& samples) {
    std::string text;
    for (double sample : samples) {
        if (!text.empty()) text += ' ';
        text += QString::asprintf("%.3f", sample).toStdString();
    }
    return text;
}

} // namespace

bool PopoverRenderCLI::shouldRun(const std::vector<std::string>& arguments) { return claimsWord(arguments, word); }

WindowRenderMode PopoverRenderCLI::mode() {
    return {"popover", WindowRenderMode::Layout::padded(24, QColor(222, 219, 214), WindowRenderMode::darkBackdrop())};
}

WindowRenderMode::Fixture PopoverRenderCLI::fixture(std::string name, PopoverViewState state) {
    return {std::move(name), [state](ColorScheme scheme) -> std::unique_ptr<QWidget> {
                return std::make_unique<PopoverView>(state, PopoverActions{}, scheme);
            }};
}

std::vector<WindowRenderMode::Fixture> PopoverRenderCLI::fixtures() {
    std::vector<WindowRenderMode::Fixture> list;
    for (const auto& [name, state] : PopoverStateFixtures::all()) list.push_back(fixture(name, state));
    return list;
}

int PopoverRenderCLI::run(const std::vector<std::string>& arguments) {
    bool live = std::find(arguments.begin() + std::min<size_t>(2, arguments.size()), arguments.end(), "--live") !=
                arguments.end();
    if (live) return runLive(arguments);
    return mode().run(arguments, defaultFolder, fixtures());
}

int PopoverRenderCLI::runLive(const std::vector<std::string>& arguments) {
    // The displays and the microphone are sampled through X and the sound server, not through Qt's platform, so
    // the pictures are still drawn offscreen.
    const auto application = ModeApplication::make(ModeApplication::Kind::widgets, ModeApplication::Screen::offscreen);
    WindowRenderMode::Writer writer(WindowRenderMode::outputFolder(arguments, defaultFolder));
    SourceEnumerator sources;
    MicLevelMonitor monitor;
    sources.start();
    bool micAuthorized = PermissionsService::probeSystem().microphone == PermissionState::granted;
    if (micAuthorized) monitor.start();
    std::puts("live: sampling display frames + mic level for ~3s\u2026");
    std::fflush(stdout);

    std::vector<double> samples;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(liveSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        runEventLoopFor(liveTurnMs);
        samples.push_back(monitor.level());
    }
    std::vector<PopoverViewState::DisplayTile> tiles = liveDisplayTiles(sources);
    auto liveCount = std::count_if(tiles.begin(), tiles.end(), [](const auto& tile) { return tile.isLive; });
    std::printf("live: %zu display(s), %zu with live frames\n", tiles.size(), static_cast<size_t>(liveCount));
    std::printf("live: mic authorized=%s level samples=%s\n", micAuthorized ? "true" : "false",
                levelSamplesText(samples).c_str());

    PopoverViewState state = PopoverStateFixtures::common();
    state.displays = tiles;
    state.cameraOn = false;
    state.micLevel = samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
    WindowRenderMode renderMode = mode();
    WindowRenderMode::Fixture live = fixture("live", state);
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
        writer.write(WindowRenderMode::fileName("popover", "live", scheme), renderMode.render(live, scheme));
    sources.stop();
    monitor.stop();
    return writer.finish("live popover screenshots");
}

} // namespace App
