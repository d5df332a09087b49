#include "app/Recorder/RecorderModel.h"

#include "CaptureEngine/CameraSessionBroker.h"
#include "PallimorCloud/PallimorConfig.h"
#include "Platform/Async.h"
#include "Platform/HostClock.h"
#include "Platform/Iso8601.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"
#include "app/Common/UserDefaults.h"
#include "app/Popover/PopoverStateComputation.h"
#include "app/Recorder/RecordingOutputName.h"
#include "app/Recorder/WaylandNotice.h"
#include "app/System/GlobalShortcuts.h"
#include "app/Updates/Updater.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <chrono>

namespace App {

using CaptureEngine::RecordingCoordinator;

namespace {

const char* boolText(bool value) { return value ? "1" : "0"; }

} // namespace

RecorderModel::RecorderModel(QObject* parent) : RecorderModel(Dependencies{}, parent) {}

RecorderModel::RecorderModel(Dependencies dependencies, QObject* parent)
    : RecorderControl(parent),
      surfaces_(dependencies.surfaces ? std::move(dependencies.surfaces) : std::make_shared<RecorderWindows>()),
      settings_(dependencies.settings ? std::move(dependencies.settings) : UserDefaults::standard()),
      session_(dependencies.session.value_or(Platform::DesktopSession::current())),
      preferences_(new Preferences(settings_, this)),
      outcomes_(new TakeOutcomes(surfaces_, *preferences_, std::move(dependencies.projectsDirectory), this)) {

    permissions_ = dependencies.permissionsProbe ? new PermissionsService(dependencies.permissionsProbe, this)
                                                 : new PermissionsService(this);
    disk_ = new DiskSpaceMonitor(saveFolder(), dependencies.freeBytes, this);
    sources_ = new SourceEnumerator(this);
    mic_ = new MicLevelMonitor(this);
    camera_ = new CameraPreviewMonitor(
        dependencies.cameraBroker ? *dependencies.cameraBroker : CaptureEngine::CameraSessionBroker::shared(),
        dependencies.cameraDevices ? std::move(*dependencies.cameraDevices) : CameraPreviewMonitor::Devices::system(),
        this);
    coordinator_ = dependencies.capturerFactory ? new RecordingCoordinator(std::move(dependencies.capturerFactory),
                                                                           &Platform::HostClock::now, this)
                                                : new RecordingCoordinator(this);
    hudTick_.setInterval(hudRefreshMs);
    connect(&hudTick_, &QTimer::timeout, this, &RecorderModel::refreshHUD);
    wireObservers();
    coordinator_->observePhase(this, [this](Phase phase) { phaseReported(phase); });
    runDetached(readFirstPermissions(QPointer<RecorderModel>(this)));
    followShortcuts(GlobalShortcuts::shared());
}

RecorderModel::~RecorderModel() = default;

void RecorderModel::wireObservers() {
    // Queued, so the rebuild sees the change and several changes in one turn each cost one rebuild.
    connect(permissions_, &PermissionsService::changed, this, &RecorderModel::recompute, Qt::QueuedConnection);
    connect(disk_, &DiskSpaceMonitor::changed, this, &RecorderModel::recompute, Qt::QueuedConnection);
    connect(mic_, &MicLevelMonitor::changed, this, &RecorderModel::recompute, Qt::QueuedConnection);
    connect(camera_, &CameraPreviewMonitor::changed, this, &RecorderModel::recompute, Qt::QueuedConnection);
    connect(sources_, &SourceEnumerator::displaysChanged, this, &RecorderModel::recompute, Qt::QueuedConnection);
    connect(sources_, &SourceEnumerator::windowsChanged, this, &RecorderModel::recompute, Qt::QueuedConnection);
    connect(sources_, &SourceEnumerator::devicesChanged, this, [this] {
        runDetached(mic_->refreshDevices());
        runDetached(permissions_->refresh());
    });
}

std::filesystem::path RecorderModel::saveFolder() const { return Preferences::saveFolder(*settings_); }

void RecorderModel::setMode(SourceMode mode) {
    mode_ = mode;
    recompute();
}

void RecorderModel::selectDisplay(uint32_t displayID) {
    selectedDisplayID_ = displayID;
    userChoseDisplay_ = true;
    recompute();
}

void RecorderModel::selectWindow(std::optional<uint32_t> windowID) {
    selectedWindowID_ = windowID;
    recompute();
}

void RecorderModel::setSystemAudio(bool on) {
    systemAudioOn_ = on;
    recompute();
}

void RecorderModel::recompute() {
    // With no display listed (not enumerated yet, or the X server could not be read) the choice is kept for the
    // start checks to judge.
    if (!sources_->displays().empty()) {
        auto repair =
            PopoverStateComputation::repairedDisplay(sources_->displays(), selectedDisplayID_, userChoseDisplay_);
        selectedDisplayID_ = repair.selectedDisplayID;
        userChoseDisplay_ = repair.userChose;
    }
    viewState_ = PopoverStateComputation::compute(popoverInputs());
    emit stateChanged();
}

PopoverStateComputation::Inputs RecorderModel::popoverInputs() const {
    PopoverStateComputation::Inputs inputs;
    inputs.selectedDisplayID = selectedDisplayID_;
    inputs.selectedWindowID = selectedWindowID_;
    inputs.mode = mode_;
    inputs.micOn = micOn_;
    inputs.systemAudioOn = systemAudioOn_;
    inputs.cameraOn = cameraOn_;
    inputs.phase = phase_;
    inputs.screen = permissions_->screen();
    inputs.microphone = permissions_->microphone();
    inputs.camera = permissions_->camera();
    if (updater_) inputs.updaterStatus = updater_->status();
    inputs.storedShortcut = storedRecordShortcut_;
    inputs.diskStatus = disk_->status();
    inputs.freeBytes = disk_->freeBytes();
    inputs.displays = sources_->displays();
    inputs.windows = sources_->windows();
    inputs.micDeviceName = mic_->deviceName();
    inputs.micDevices = mic_->availableDevices();
    inputs.selectedMicID = mic_->selectedDeviceID();
    inputs.micLevel = mic_->level();
    inputs.cameraDeviceName = camera_->deviceName();
    inputs.cameraPreviewActive = camera_->isActive();
    inputs.canRecord = canRecord();
    inputs.canSelectArea = canSelectArea();
    return inputs;
}

PopoverViewState::RecordButton RecorderModel::recordButton(bool showPermissions) const {
    return PopoverStateComputation::recordButton(popoverInputs(), showPermissions);
}

void RecorderModel::refreshDefaultDisplayForPopover() {
    auto chosen =
        PopoverStateComputation::defaultPopoverDisplayID(sources_->displays(), pointerDisplayID(), userChoseDisplay_);
    if (!chosen) return;
    selectedDisplayID_ = chosen;
    recompute();
}

std::optional<uint32_t> RecorderModel::pointerDisplayID() const {
    QScreen* primary = QGuiApplication::primaryScreen();
    const auto& displays = sources_->displays();
    auto main = std::find_if(displays.begin(), displays.end(), [](const DisplaySource& d) { return d.isMain; });
    if (!primary || main == displays.end()) return std::nullopt;
    // Qt's pointer is y-down from the root window's corner; the displays' frames are y-up from the primary
    // display's bottom-left corner.
    QPoint topLeft = QCursor::pos() - primary->geometry().topLeft();
    Platform::Point point{double(topLeft.x()), main->frame.height - double(topLeft.y())};
    for (const DisplaySource& display : displays)
        if (display.frame.contains(point)) return display.id;
    return std::nullopt;
}

// ---- start checks

std::optional<StartRefusal> RecorderModel::startRefusal() const {
    StartRefusal::Inputs inputs;
    inputs.phase = phase_;
    inputs.screen = permissions_->screen();
    inputs.screenRefusal = permissions_->screenRefusal();
    inputs.diskStatus = disk_->status();
    inputs.freeBytes = disk_->freeBytes();
    inputs.mode = mode_;
    inputs.selectedWindowID = selectedWindowID_;
    inputs.selectedDisplayID = selectedDisplayID_;
    return StartRefusal::first(inputs);
}

bool RecorderModel::canRecord() const { return mode_ != SourceMode::area && !startRefusal(); }

bool RecorderModel::canSelectArea() const { return mode_ == SourceMode::area && !startRefusal(); }

void RecorderModel::toggleRecord() {
    if (isRecording()) {
        qCInfo(appRecorderLog, "Stop pressed");
        runDetached(coordinator_->stop());
        return;
    }
    if (startInFlight_) {
        qCInfo(appRecorderLog, "Start pressed again while the previous press is still being prepared; ignored");
        return;
    }
    qCInfo(appRecorderLog, "Start pressed (mode=%s, popoverOpen=%s)", SourceModes::rawValue(mode_).c_str(),
           boolText(popoverOpen_));
    startInFlight_ = true;
    if (!micChosenByUser_) micOn_ = permissions_->microphone() == PermissionState::granted;
    runDetached(startAfterPress(QPointer<RecorderModel>(this)));
}

QCoro::Task<void> RecorderModel::prepareForStart() {
    QPointer<RecorderModel> self(this);
    auto refreshing = permissions_->refresh();
    co_await std::move(refreshing);
    if (!self) co_return;
    if (!micChosenByUser_) micOn_ = permissions_->microphone() == PermissionState::granted;
    auto measuring = disk_->refresh();
    co_await std::move(measuring);
    if (!self) co_return;
    if (permissions_->screen() == PermissionState::granted && !(popoverOpen_ && !sources_->displays().empty())) {
        auto enumerating = sources_->enumerate();
        co_await std::move(enumerating);
        if (!self) co_return;
    }
    recompute();
}

QCoro::Task<void> RecorderModel::refuse(QPointer<RecorderModel> model, StartRefusal refusal) {
    qCInfo(appRecorderLog, "Start refused: %s", refusal.logReason.c_str());
    std::shared_ptr<RecorderWindows> surfaces = model->surfaces_;
    const std::filesystem::path folder = model->saveFolder();
    auto alerting = surfaces->runAlert({refusal.title, refusal.message, StartRefusal::buttons(refusal.action), false});
    const int answer = co_await std::move(alerting);
    if (answer == 0 && refusal.action == StartRefusal::Action::manageStorage) surfaces->revealFolder(folder);
}

// ---- the start road

QCoro::Task<void> RecorderModel::startAfterPress(QPointer<RecorderModel> model) {
    auto preparing = model->prepareForStart();
    co_await std::move(preparing);
    if (!model) co_return;
    // Each step ends once its alert, if any, has been answered: until then a press is still in flight.
    QCoro::Task<void> step = refuseOrStart(model);
    co_await std::move(step);
    if (model) model->startInFlight_ = false;
}

QCoro::Task<void> RecorderModel::refuseOrStart(QPointer<RecorderModel> model) {
    if (auto refusal = model->startRefusal()) {
        auto refusing = refuse(model, *refusal);
        co_await std::move(refusing);
        co_return;
    }
    if (model->dismissPopover) model->dismissPopover();
    if (!model) co_return;
    if (model->mode_ == SourceMode::area) {
        auto selecting = beginAreaSelection(model);
        co_await std::move(selecting);
    } else {
        auto starting = startRecording(model);
        co_await std::move(starting);
    }
}

QCoro::Task<void> RecorderModel::startInChosenArea(QPointer<RecorderModel> model,
                                                   std::shared_ptr<RecorderWindows> surfaces) {
    auto choosing = surfaces->chooseArea();
    std::optional<AreaChoice> choice = co_await std::move(choosing);
    if (!model) co_return;
    model->areaOverlayOpen_ = false;
    if (!choice) co_return;
    if (auto refusal = model->startRefusal()) {
        auto refusing = refuse(model, *refusal);
        co_await std::move(refusing);
        co_return;
    }
    auto launching = launch(model, choice->displayID, choice->area, std::nullopt);
    co_await std::move(launching);
}

QCoro::Task<void> RecorderModel::startAfterCountdown(QPointer<RecorderModel> model,
                                                     std::shared_ptr<RecorderWindows> surfaces, uint32_t displayID,
                                                     std::optional<CaptureEngine::CaptureArea> area,
                                                     std::optional<uint32_t> windowID) {
    auto counting = surfaces->countDown(displayID, countdownSeconds);
    bool completed = co_await std::move(counting);
    if (!model) co_return;
    model->countdownRunning_ = false;
    if (completed) model->beginCapture(displayID, area, windowID);
}

QCoro::Task<void> RecorderModel::recordTake(QPointer<RecorderModel> model, RecordingCoordinator::Request request) {
    // The folder is made and the free name found off the main thread: both touch the disk.
    const std::filesystem::path folder = request.outputURL.parent_path();
    auto job = [folder] {
        std::error_code ignored; // a folder that cannot be made comes back as the take's outcome
        std::filesystem::create_directories(folder, ignored);
        return RecordingOutputName::freePath(folder, std::chrono::system_clock::now());
    };
    auto naming = Platform::runInPool(std::move(job));
    request.outputURL = co_await std::move(naming);
    if (!model) co_return;
    auto recording = model->coordinator_->record(std::move(request));
    RecordingCoordinator::Outcome outcome = co_await std::move(recording);
    if (model) model->outcomes_->handle(outcome);
}

QCoro::Task<void> RecorderModel::readPermissionsForPopover(QPointer<RecorderModel> model) {
    auto refreshing = model->permissions_->refresh();
    co_await std::move(refreshing);
    if (!model || !model->popoverOpen_) co_return;
    if (!model->micChosenByUser_) model->micOn_ = model->permissions_->microphone() == PermissionState::granted;
    if (model->micOn_) model->mic_->start();
    model->applyMicDefault();
    model->applyCameraDefault();
    if (model->cameraOn_) model->camera_->start();
    model->recompute();
}

QCoro::Task<void> RecorderModel::readFirstPermissions(QPointer<RecorderModel> model) {
    auto refreshing = model->permissions_->refresh();
    co_await std::move(refreshing);
    if (!model || model->micChosenByUser_) co_return;
    model->micOn_ = model->permissions_->microphone() == PermissionState::granted;
    model->recompute();
}

QCoro::Task<void> RecorderModel::beginAreaSelection(QPointer<RecorderModel> model) {
    if (auto refusal = model->startRefusal()) {
        auto refusing = refuse(model, *refusal);
        co_await std::move(refusing);
        co_return;
    }
    if (model->areaOverlayOpen_) {
        qCInfo(appRecorderLog, "Area selection already open; start ignored");
        co_return;
    }
    qCInfo(appRecorderLog, "Area selection shown");
    model->areaOverlayOpen_ = true;
    runDetached(startInChosenArea(model, model->surfaces_));
}

QCoro::Task<void> RecorderModel::startRecording(QPointer<RecorderModel> model) {
    if (!model->selectedDisplayID_) {
        auto refusing = refuse(model, StartRefusal::noDisplay());
        co_await std::move(refusing);
        co_return;
    }
    const std::optional<uint32_t> windowID =
        model->mode_ == SourceMode::window ? model->selectedWindowID_ : std::optional<uint32_t>();
    auto launching = launch(model, *model->selectedDisplayID_, std::nullopt, windowID);
    co_await std::move(launching);
}

QCoro::Task<void> RecorderModel::launch(QPointer<RecorderModel> model, uint32_t displayID,
                                        std::optional<CaptureEngine::CaptureArea> area,
                                        std::optional<uint32_t> windowID) {
    if (WaylandNotice::isDue(*model->settings_, model->session_)) {
        WaylandNotice::markTold(*model->settings_);
        std::shared_ptr<RecorderWindows> surfaces = model->surfaces_;
        auto telling = surfaces->runAlert(WaylandNotice::alert());
        co_await std::move(telling);
        if (!model) co_return;
    }
    if (Preferences::countdown(*model->settings_) != CountdownPref::threeSeconds) {
        model->beginCapture(displayID, area, windowID);
        co_return;
    }
    if (model->countdownRunning_) {
        qCInfo(appRecorderLog, "Countdown already running; start ignored");
        co_return;
    }
    qCInfo(appRecorderLog, "Countdown shown on display %u", displayID);
    model->countdownRunning_ = true;
    runDetached(startAfterCountdown(model, model->surfaces_, displayID, area, windowID));
}

RecordingCoordinator::Request RecorderModel::captureRequest(uint32_t displayID,
                                                            std::optional<CaptureEngine::CaptureArea> area,
                                                            std::optional<uint32_t> windowID) const {
    // The name is settled when the folder has been made; this one is only its place.
    RecordingCoordinator::Request request(
        saveFolder() / (RecordingOutputName::baseName(std::chrono::system_clock::now()) + ".mp4"), takeLimitSeconds,
        displayID);
    request.area = area;
    request.windowID = windowID;
    request.mic = micOn_;
    request.micDeviceID = mic_->selectedDeviceID() ? mic_->selectedDeviceID() : Preferences::defaultMicID(*settings_);
    request.systemAudio = systemAudioOn_;
    request.facecam = cameraOn_;
    request.telemetry = true;
    request.frameRate = static_cast<int>(Preferences::frameRate(*settings_));
    request.resolution = Preferences::resolution(*settings_) == ResolutionPref::p1080
                             ? CaptureEngine::CaptureResolution::p1080
                             : CaptureEngine::CaptureResolution::native;
    return request;
}

void RecorderModel::beginCapture(uint32_t displayID, std::optional<CaptureEngine::CaptureArea> area,
                                 std::optional<uint32_t> windowID) {
    qCInfo(appRecorderLog, "Capture starting on display %u (area=%s, window=%s)", displayID, boolText(area.has_value()),
           boolText(windowID.has_value()));
    panelKeptOutOfTake_ = WaylandNotice::keepsPanelOutOfTake(session_, windowID.has_value(), trayIcon_);
    runDetached(recordTake(QPointer<RecorderModel>(this), captureRequest(displayID, area, windowID)));
}

void RecorderModel::openProject(const std::string& projectId) { outcomes_->openProject(projectId); }

void RecorderModel::setUpdater(Updater* updater) {
    if (updater_) disconnect(updater_, nullptr, this, nullptr);
    updater_ = updater;
    if (updater) connect(updater, &Updater::statusChanged, this, &RecorderModel::recompute, Qt::QueuedConnection);
    recompute();
}

void RecorderModel::followShortcuts(GlobalShortcuts& shortcuts) {
    disconnect(shortcutsFollowed_);
    shortcutsFollowed_ = connect(&shortcuts, &GlobalShortcuts::shortcutChanged, this, [this](const std::string& name) {
        if (name != RecordShortcut::name) return;
        readRecordShortcut();
        recompute();
    });
    readRecordShortcut();
    recompute();
}

QKeySequence RecorderModel::recordShortcut() const {
    return storedRecordShortcut_.value_or(RecordShortcut::defaultShortcut());
}

void RecorderModel::readRecordShortcut() {
    storedRecordShortcut_ = GlobalShortcuts::stored(*settings_, RecordShortcut::name);
}

void RecorderModel::setCallbacks(Callbacks callbacks) {
    dismissPopover = std::move(callbacks.dismissPopover);
    trayIcon_ = callbacks.trayIcon;
    if (callbacks.onProjectsChanged) outcomes_->onProjectsChanged = std::move(callbacks.onProjectsChanged);
    if (callbacks.onShowLibrary) outcomes_->onShowLibrary = std::move(callbacks.onShowLibrary);
    if (callbacks.onInterrupted) outcomes_->onInterrupted = std::move(callbacks.onInterrupted);
}

// ---- the take's phase and the heads-up panel

void RecorderModel::phaseReported(Phase phase) {
    const bool wasRecording = isRecording();
    phase_ = phase;
    updateHUDLifecycle(phase);
    emit phaseChanged(phase);
    if (wasRecording != isRecording()) emit recordingChanged(isRecording());
    recompute();
}

void RecorderModel::updateHUDLifecycle(Phase phase) {
    if (phase == Phase::recording || phase == Phase::paused) {
        if (micOn_) mic_->start();
        if (!panelKeptOutOfTake_ && !surfaces_->isHUDVisible()) surfaces_->showHUD();
        if (!hudTick_.isActive()) {
            refreshHUD();
            hudTick_.start();
        }
        if (cameraOn_)
            surfaces_->showFacecamBubble();
        else
            surfaces_->hideFacecamBubble();
        return;
    }
    hudTick_.stop();
    surfaces_->hideHUD();
    hudState_ = HUDKit::HUDViewState::hidden;
    emit hudStateChanged();
    surfaces_->hideFacecamBubble();
    if (phase == Phase::idle && !popoverOpen_) mic_->stop();
}

void RecorderModel::refreshHUD() {
    const bool missing =
        micOn_ && (permissions_->microphone() != PermissionState::granted || mic_->availableDevices().empty());
    hudState_ = HUDKit::HUDViewState::make(phase_, coordinator_->elapsedSeconds(), micOn_, mic_->level(), missing);
    emit hudStateChanged();
}

void RecorderModel::hudPause() { coordinator_->pause(); }

void RecorderModel::hudResume() { coordinator_->resume(); }

void RecorderModel::hudStop() { runDetached(coordinator_->stop()); }

void RecorderModel::hudDiscard() { runDetached(confirmDiscard(QPointer<RecorderModel>(this))); }

QCoro::Task<void> RecorderModel::confirmDiscard(QPointer<RecorderModel> model) {
    RecorderAlert confirm{"Discard this recording?",
                          "This stops recording and permanently deletes the file. This can\u2019t be undone.",
                          {"Discard", "Cancel"},
                          true};
    std::shared_ptr<RecorderWindows> surfaces = model->surfaces_;
    auto asking = surfaces->runAlert(std::move(confirm));
    const int answer = co_await std::move(asking);
    if (!model || answer != 0) co_return;
    runDetached(model->coordinator_->discard());
}

// ---- the popover's hooks and switches

void RecorderModel::popoverDidOpen() {
    popoverOpen_ = true;
    disk_->start();
    sources_->start();
    readRecordShortcut();
    recompute();
    refreshDefaultDisplayForPopover();
    runDetached(readPermissionsForPopover(QPointer<RecorderModel>(this)));
}

void RecorderModel::popoverDidClose() {
    popoverOpen_ = false;
    disk_->stop();
    sources_->stop();
    if (phase_ == Phase::idle) mic_->stop();
    camera_->stop();
}

void RecorderModel::applyMicDefault() {
    const auto& defaultMic = preferences_->defaultMicID();
    if (!defaultMic) return;
    mic_->setSelectedDeviceID(defaultMic);
}

void RecorderModel::applyCameraDefault() {
    // Posted, not waited for: the camera's queue may be busy opening or stopping the camera. The monitor's next
    // attachment runs on that queue after it.
    camera_->broker().postPreferredCamera(preferences_->defaultCameraID());
    camera_->setPreferredDeviceID(preferences_->defaultCameraID());
}

void RecorderModel::setMic(bool on) {
    micChosenByUser_ = true;
    micOn_ = on;
    if (on)
        mic_->start();
    else
        mic_->stop();
    recompute();
}

void RecorderModel::setCamera(bool on) {
    cameraOn_ = on;
    if (on) {
        applyCameraDefault();
        if (popoverOpen_) camera_->start();
    } else {
        camera_->stop();
    }
    recompute();
}

void RecorderModel::requestPermission(PermissionKind kind) {
    if (kind == PermissionKind::screen) {
        // There is no settings page to open: once the screen has been read again, a screen still out of reach
        // is explained with what to do about it.
        QPointer<RecorderModel> self(this);
        permissions_->request(kind, [self] {
            if (!self || self->permissions_->screen() == PermissionState::granted) return;
            StartRefusal why = StartRefusal::screenNotGranted(self->permissions_->screenRefusal());
            runDetached(showAlert(self->surfaces_, {why.title, why.message, StartRefusal::buttons(why.action), false}));
        });
        return;
    }
    runDetached(explainDevicePermission(QPointer<RecorderModel>(this), kind));
}

QCoro::Task<void> RecorderModel::explainDevicePermission(QPointer<RecorderModel> model, PermissionKind kind) {
    // Nothing on this system asks the user for a device: the alert says what to do instead.
    std::shared_ptr<RecorderWindows> surfaces = model->surfaces_;
    auto telling = surfaces->runAlert(
        {kind == PermissionKind::camera ? "Pallimor can't use the camera" : "Pallimor can't hear a microphone",
         PermissionKinds::grantHint(kind),
         {"OK"},
         false});
    co_await std::move(telling);
    if (model) model->permissions_->request(kind);
}

void RecorderModel::restart() {
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace App
