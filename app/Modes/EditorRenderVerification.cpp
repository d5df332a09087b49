#include "app/Modes/EditorRenderVerification.h"

#include "Platform/foundation/Async.h"
#include "Platform/foundation/TextFormat.h"
#include "Platform/media/composition/Asset.h"
#include "Platform/media/player/Player.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Modes/VerdictLine.h"

#include <QCoroSignal>

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace App::EditorRenderVerification {
namespace {

namespace fs = std::filesystem;
using Phase = Editor::EditorLoadPhase;

constexpr double seekTarget = 2.0; // seconds
constexpr int seekTimescale = 600;
// A player whose decoder never answers must not hold the check for ever.
constexpr std::chrono::seconds seekPictureWait{20};

class FailureCount {
public:
    void check(const std::string& name, bool passed, const std::string& detail) {
        VerdictLine::printCheck(name, passed, detail);
        if (!passed) ++failures_;
    }
    int failures() const { return failures_; }

private:
    int failures_ = 0;
};

const char* phaseName(Phase phase) {
    switch (phase) {
    case Phase::analyzing:
        return "analyzing";
    case Phase::ready:
        return "ready";
    case Phase::failed:
        return "failed";
    }
    return "unknown";
}

const char* trueOrFalse(bool value) { return value ? "true" : "false"; }

QCoro::Task<std::unique_ptr<EditorViewModel>> plainModel(EditorFixture fixture, std::optional<MicAudioStatus> mic,
                                                         bool startsVoiceCleanup) {
    auto making =
        EditorViewModel::make(fixture.opening(), Phase::ready, mic.value_or(fixture.descriptor.micAudioStatus), 0,
                              false, std::nullopt, startsVoiceCleanup);
    co_return co_await std::move(making);
}

// The screen video alone as a player item; none when it cannot be opened.
std::shared_ptr<const Platform::PlayerItem> movieItem(const fs::path& movie) {
    try {
        auto asset = Platform::Asset::open(movie);
        Platform::Composition composition;
        for (const Platform::AssetTrack& source : asset->tracks()) {
            auto& track = composition.addMutableTrack(source.kind);
            track.insertTimeRange(source.timeRange, asset, source.trackID, Platform::MediaTime::zero());
        }
        return std::make_shared<Platform::PlayerItem>(std::move(composition));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Where a player of the movie stands after an exact seek, once it has made the picture there; none when the movie
// cannot be played.
QCoro::Task<std::optional<double>> seekedTime(fs::path movie) {
    auto job = [movie] { return movieItem(movie); };
    auto opening = Platform::runInPool(std::move(job));
    std::shared_ptr<const Platform::PlayerItem> item = co_await std::move(opening);
    if (!item) co_return std::nullopt;
    auto player = std::make_unique<Platform::Player>();
    player->replaceCurrentItem(item);
    player->seek(Platform::MediaTime::makeWithSeconds(seekTarget, seekTimescale));
    if (player->status() == Platform::Player::Status::unknown) {
        auto settled = qCoro(player.get(), &Platform::Player::statusChanged, seekPictureWait);
        co_await std::move(settled);
    }
    co_return player->currentTime().seconds();
}

QCoro::Task<void> checkOpening(FailureCount* count, EditorFixture fixture) {
    auto loading = plainModel(fixture, std::nullopt, true);
    std::unique_ptr<EditorViewModel> loaded = co_await std::move(loading);
    const Editor::EditorCoordinator* coordinator = loaded->coordinator();
    const int generated =
        loaded->phase() == Phase::analyzing || !coordinator ? 0 : coordinator->zooms().autoZoomCount();
    const auto expected = fixture.descriptor.expectedAutoZoomCount;
    count->check("auto-zoom count == descriptor", generated == expected,
                 fmt::format("generator={} descriptor={}", generated, expected));
    count->check("phase is ready", loaded->phase() == Phase::ready, std::string("phase=") + phaseName(loaded->phase()));
    const double edited = coordinator ? coordinator->timeline().outputDuration() : 0;
    count->check("duration \u2248 descriptor", std::abs(edited - fixture.descriptor.durationSeconds) < 0.15,
                 fmt::format("edited={:.3f} descriptor={}", edited,
                             Platform::doubleDescription(fixture.descriptor.durationSeconds)));
}

QCoro::Task<void> checkSeek(FailureCount* count, EditorFixture fixture) {
    auto seeking = seekedTime(fixture.screenVideoURL());
    std::optional<double> landed = co_await std::move(seeking);
    const double time = landed.value_or(0);
    count->check("seek to " + Platform::doubleDescription(seekTarget) + "s lands",
                 landed && std::abs(time - seekTarget) < 0.1, fmt::format("currentTime={:.3f}", time));
}

QCoro::Task<void> checkDeleteAndUndo(FailureCount* count, EditorFixture fixture) {
    Editor::EditorCoordinator coordinator;
    try {
        auto loading = coordinator.load(fixture.screenVideoURL(), std::nullopt);
        co_await std::move(loading);
    } catch (const std::exception&) {
        // The checks below judge whatever the coordinator holds.
    }
    try {
        coordinator.zooms().generateAutoZooms("balanced");
    } catch (const std::exception&) {
    }
    const double before = coordinator.timeline().outputDuration();
    coordinator.timeline().deleteOutputSpan(2.0, 3.5);
    const double after = coordinator.timeline().outputDuration();
    count->check("delete shrinks edited duration", after < before - 1.0,
                 fmt::format("before={:.2f} after={:.2f}", before, after));
    const std::size_t clipsAfterDelete = coordinator.clips().clips().size();
    count->check("delete closes up into 2 clips", clipsAfterDelete == 2, fmt::format("clips={}", clipsAfterDelete));
    coordinator.timeline().undo();
    const double restored = coordinator.timeline().outputDuration();
    const std::size_t clipsAfterUndo = coordinator.clips().clips().size();
    count->check("undo restores duration + single clip", std::abs(restored - before) < 0.05 && clipsAfterUndo == 1,
                 fmt::format("dur={:.2f} clips={}", restored, clipsAfterUndo));
}

QCoro::Task<void> checkMicBanner(FailureCount* count, EditorFixture fixture) {
    auto makingSilent = plainModel(fixture, MicAudioStatus::silent, false);
    std::unique_ptr<EditorViewModel> silent = co_await std::move(makingSilent);
    auto makingAudible = plainModel(fixture, MicAudioStatus::audible, false);
    std::unique_ptr<EditorViewModel> audible = co_await std::move(makingAudible);
    const bool silentBanner = silent->notices().showsMicBanner();
    count->check("banner ON for silent", silentBanner, std::string("showsMicBanner=") + trueOrFalse(silentBanner));
    const bool audibleBanner = audible->notices().showsMicBanner();
    count->check("banner OFF for audible", !audibleBanner, std::string("showsMicBanner=") + trueOrFalse(audibleBanner));
    silent->notices().setMicBannerDismissed(true);
    count->check("banner dismissible", !silent->notices().showsMicBanner(), "after dismiss");
}

} // namespace

QCoro::Task<int> verify(EditorFixture fixture) {
    FailureCount count;
    auto opening = checkOpening(&count, fixture);
    co_await std::move(opening);
    auto seeking = checkSeek(&count, fixture);
    co_await std::move(seeking);
    auto editing = checkDeleteAndUndo(&count, fixture);
    co_await std::move(editing);
    auto banners = checkMicBanner(&count, fixture);
    co_await std::move(banners);
    if (count.failures() == 0) {
        std::puts("render-editor --verify: ALL PASS");
        std::fflush(stdout);
        co_return 0;
    }
    std::printf("render-editor --verify: %d FAILURE(S)\n", count.failures());
    std::fflush(stdout);
    co_return 1;
}

} // namespace App::EditorRenderVerification
