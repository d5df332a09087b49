#include "app/Recorder/TakeStart.h"

#include "Platform/foundation/Async.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"
#include "app/Recorder/HUDLife.h"
#include "app/Recorder/RecordingOutputName.h"
#include "app/Recorder/SourceChoice.h"
#include "app/Recorder/TakeOutcomes.h"
#include "app/Recorder/WaylandNotice.h"
#include "app/System/DiskSpaceMonitor.h"
#include "app/System/MicLevelMonitor.h"
#include "app/System/PermissionsService.h"
#include "app/System/SourceEnumerator.h"

#include <QSettings>

#include <chrono>

namespace App {

using CaptureEngine::RecordingCoordinator;

namespace {

const char* takeStartFlag(bool value) { return value ? "1" : "0"; }

} // namespace

TakeStart::TakeStart(RecorderServices services, const RecorderControl& take, SourceChoice& choice, HUDLife& hud,
                     QObject* parent)
    : QObject(parent), services_(std::move(services)), take_(take), choice_(choice), hud_(hud) {}

std::optional<StartRefusal> TakeStart::refusal() const {
    StartRefusal::Inputs inputs;
    inputs.phase = take_.phase();
    inputs.screen = services_.permissions->screen();
    inputs.screenRefusal = services_.permissions->screenRefusal();
    inputs.diskStatus = services_.disk->status();
    inputs.freeBytes = services_.disk->freeBytes();
    inputs.mode = choice_.mode();
    inputs.selectedWindowID = choice_.selectedWindowID();
    inputs.selectedDisplayID = choice_.selectedDisplayID();
    return StartRefusal::first(inputs);
}

void TakeStart::press() {
    if (take_.isRecording()) {
        qCInfo(appRecorderLog, "Stop pressed");
        runDetached(services_.coordinator->stop());
        return;
    }
    if (startInFlight_) {
        qCInfo(appRecorderLog, "Start pressed again while the previous press is still being prepared; ignored");
        return;
    }
    qCInfo(appRecorderLog, "Start pressed (mode=%s, popoverOpen=%s)", SourceModes::rawValue(choice_.mode()).c_str(),
           takeStartFlag(popoverOpen()));
    startInFlight_ = true;
    choice_.followMicPermission(services_.permissions->microphone());
    runDetached(startAfterPress(QPointer<TakeStart>(this)));
}

QCoro::Task<void> TakeStart::prepareForStart() {
    QPointer<TakeStart> self(this);
    auto refreshing = services_.permissions->refresh();
    co_await std::move(refreshing);
    if (!self) co_return;
    choice_.followMicPermission(services_.permissions->microphone());
    auto measuring = services_.disk->refresh();
    co_await std::move(measuring);
    if (!self) co_return;
    SourceEnumerator& sources = *services_.sources;
    if (services_.permissions->screen() == PermissionState::granted &&
        !(popoverOpen() && !sources.displays().empty())) {
        auto enumerating = sources.enumerate();
        co_await std::move(enumerating);
        if (!self) co_return;
    }
    publish();
}

QCoro::Task<void> TakeStart::refuse(QPointer<TakeStart> start, StartRefusal refusal) {
    qCInfo(appRecorderLog, "Start refused: %s", refusal.logReason.c_str());
    std::shared_ptr<RecorderWindows> surfaces = start->services_.surfaces;
    const std::filesystem::path folder = start->services_.saveFolder();
    auto alerting = surfaces->runAlert({refusal.title, refusal.message, StartRefusal::buttons(refusal.action), false});
    const int answer = co_await std::move(alerting);
    if (answer == 0 && refusal.action == StartRefusal::Action::manageStorage) surfaces->revealFolder(folder);
}

QCoro::Task<void> TakeStart::refuseAndComeBack(QPointer<TakeStart> start, StartRefusal refusal) {
    auto refusing = refuse(start, std::move(refusal));
    co_await std::move(refusing);
    if (start) start->comeBack();
}

QCoro::Task<void> TakeStart::startAfterPress(QPointer<TakeStart> start) {
    auto preparing = start->prepareForStart();
    co_await std::move(preparing);
    if (!start) co_return;
    // Each step ends once its alert, if any, has been answered: until then a press is still in flight.
    QCoro::Task<void> step = refuseOrStart(start);
    co_await std::move(step);
    if (start) start->startInFlight_ = false;
}

QCoro::Task<void> TakeStart::refuseOrStart(QPointer<TakeStart> start) {
    if (auto refusal = start->refusal()) {
        auto refusing = refuse(start, *refusal);
        co_await std::move(refusing);
        co_return;
    }
    if (start->stepAside) {
        auto clearing = start->stepAside();
        co_await std::move(clearing);
        if (!start) co_return;
    }
    if (start->choice_.mode() == SourceMode::area) {
        auto selecting = beginAreaSelection(start);
        co_await std::move(selecting);
    } else {
        auto starting = startRecording(start);
        co_await std::move(starting);
    }
}

QCoro::Task<void> TakeStart::beginAreaSelection(QPointer<TakeStart> start) {
    if (auto refusal = start->refusal()) {
        auto refusing = refuseAndComeBack(start, *refusal);
        co_await std::move(refusing);
        co_return;
    }
    if (start->areaOverlayOpen_) {
        qCInfo(appRecorderLog, "Area selection already open; start ignored");
        co_return;
    }
    qCInfo(appRecorderLog, "Area selection shown");
    start->areaOverlayOpen_ = true;
    runDetached(startInChosenArea(start, start->services_.surfaces));
}

QCoro::Task<void> TakeStart::startInChosenArea(QPointer<TakeStart> start, std::shared_ptr<RecorderWindows> surfaces) {
    auto choosing = surfaces->chooseArea();
    std::optional<AreaChoice> choice = co_await std::move(choosing);
    if (!start) co_return;
    start->areaOverlayOpen_ = false;
    if (!choice) {
        start->comeBack();
        co_return;
    }
    if (auto refusal = start->refusal()) {
        auto refusing = refuseAndComeBack(start, *refusal);
        co_await std::move(refusing);
        co_return;
    }
    auto launching = launch(start, choice->displayID, choice->area, std::nullopt);
    co_await std::move(launching);
}

QCoro::Task<void> TakeStart::startRecording(QPointer<TakeStart> start) {
    const std::optional<uint32_t> displayID = start->choice_.selectedDisplayID();
    if (!displayID) {
        auto refusing = refuseAndComeBack(start, StartRefusal::noDisplay());
        co_await std::move(refusing);
        co_return;
    }
    auto launching = launch(start, *displayID, std::nullopt, start->choice_.windowForTake());
    co_await std::move(launching);
}

QCoro::Task<void> TakeStart::launch(QPointer<TakeStart> start, uint32_t displayID,
                                    std::optional<CaptureEngine::CaptureArea> area, std::optional<uint32_t> windowID) {
    QSettings& settings = *start->services_.settings;
    if (WaylandNotice::isDue(settings, start->services_.session)) {
        WaylandNotice::markTold(settings);
        std::shared_ptr<RecorderWindows> surfaces = start->services_.surfaces;
        auto telling = surfaces->runAlert(WaylandNotice::alert());
        co_await std::move(telling);
        if (!start) co_return;
    }
    if (Preferences::countdown(settings) != CountdownPref::threeSeconds) {
        start->beginCapture(displayID, area, windowID);
        co_return;
    }
    if (start->countdownRunning_) {
        qCInfo(appRecorderLog, "Countdown already running; start ignored");
        co_return;
    }
    qCInfo(appRecorderLog, "Countdown shown on display %u", displayID);
    start->countdownRunning_ = true;
    runDetached(startAfterCountdown(start, start->services_.surfaces, displayID, area, windowID));
}

QCoro::Task<void> TakeStart::startAfterCountdown(QPointer<TakeStart> start, std::shared_ptr<RecorderWindows> surfaces,
                                                 uint32_t displayID, std::optional<CaptureEngine::CaptureArea> area,
                                                 std::optional<uint32_t> windowID) {
    auto counting = surfaces->countDown(displayID, countdownSeconds);
    bool completed = co_await std::move(counting);
    if (!start) co_return;
    start->countdownRunning_ = false;
    if (completed)
        start->beginCapture(displayID, area, windowID);
    else
        start->comeBack();
}

void TakeStart::beginCapture(uint32_t displayID, std::optional<CaptureEngine::CaptureArea> area,
                             std::optional<uint32_t> windowID) {
    qCInfo(appRecorderLog, "Capture starting on display %u (area=%s, window=%s)", displayID,
           takeStartFlag(area.has_value()), takeStartFlag(windowID.has_value()));
    hud_.placePanelForTake(windowID.has_value());
    captureUnderWay_ = true;
    runDetached(recordTake(QPointer<TakeStart>(this), captureRequest(displayID, area, windowID)));
}

TakeStart::Request TakeStart::captureRequest(uint32_t displayID, std::optional<CaptureEngine::CaptureArea> area,
                                             std::optional<uint32_t> windowID) const {
    const QSettings& settings = *services_.settings;
    // The name is settled when the folder has been made; this one is only its place.
    Request request(services_.saveFolder() / (RecordingOutputName::baseName(std::chrono::system_clock::now()) + ".mp4"),
                    takeLimitSeconds, displayID);
    request.area = area;
    request.windowID = windowID;
    request.mic = choice_.micOn();
    const auto& chosenMic = services_.mic->selectedDeviceID();
    request.micDeviceID = chosenMic ? chosenMic : Preferences::defaultMicID(settings);
    request.systemAudio = choice_.systemAudioOn();
    request.facecam = choice_.cameraOn();
    request.telemetry = true;
    request.frameRate = static_cast<int>(Preferences::frameRate(settings));
    request.resolution = Preferences::resolution(settings) == ResolutionPref::p1080
                             ? CaptureEngine::CaptureResolution::p1080
                             : CaptureEngine::CaptureResolution::native;
    return request;
}

QCoro::Task<void> TakeStart::recordTake(QPointer<TakeStart> start, Request request) {
    // The folder is made and the free name found off the main thread: both touch the disk.
    const std::filesystem::path folder = request.outputURL.parent_path();
    auto job = [folder] {
        std::error_code ignored; // a folder that cannot be made comes back as the take's outcome
        std::filesystem::create_directories(folder, ignored);
        return RecordingOutputName::freePath(folder, std::chrono::system_clock::now());
    };
    auto naming = Platform::runInPool(std::move(job));
    request.outputURL = co_await std::move(naming);
    if (!start) co_return;
    auto recording = start->services_.coordinator->record(std::move(request));
    RecordingCoordinator::Outcome outcome = co_await std::move(recording);
    if (!start) co_return;
    start->captureUnderWay_ = false; // before the outcomes, which may report it settled at once
    start->comeBackAfterOutcome(outcome);
    start->services_.outcomes->handle(outcome);
}

void TakeStart::comeBackAfterOutcome(const RecordingCoordinator::Outcome& outcome) {
    // Every other outcome is that of a take that recorded: the windows that stepped aside for it are done with.
    if (!outcome.as<RecordingCoordinator::Outcome::FailedToStart>()) return;
    connect(
        services_.outcomes, &TakeOutcomes::takeHandled, this, [this] { comeBack(); }, Qt::SingleShotConnection);
}

} // namespace App
