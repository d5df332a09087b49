#pragma once

// The application's one recording-session model: everything between a Record press and the project it becomes.
//
// A press (`toggleRecord()`, from the popover, the status menu, the global shortcut or the first-run window) stops
// a running take; while a start is being prepared it is ignored; otherwise the model refreshes what its checks
// read (permissions, free space, the displays and windows) and applies the start checks in their fixed order
// (`StartRefusal::first`). A refusal is an alert. A start that passes goes on in area mode through the area
// overlay (the checks run again when the area is chosen), then the countdown when the countdown setting is on,
// then the capture request, which the take's `RecordingCoordinator` records until it ends. The take's outcome
// is handed to `TakeOutcomes`, which makes it a project and opens its editor, announces an interrupted take, or
// alerts a failed start.
//
// While a take records or is paused the heads-up panel shows `hudState()`, refreshed ten times a second, and the
// facecam bubble shows when the camera is part of the take; both follow the coordinator's phase, which the model
// mirrors for its whole life. Windows are reached through `RecorderWindows`, whose defaults skip what does not
// exist yet, so the model runs headless.
//
// Main thread only. The owner sets the four callbacks, calls `popoverDidOpen()`/`popoverDidClose()` around every
// showing of the recording popover and keeps the model for the life of the process.

// Qt's headers first: moc parses the standard library's concepts only after them.
#include <QObject>

#include <QCoroTask>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>

#include "CaptureEngine/RecordingCoordinator.h"
#include "HUDKit/HUDViewState.h"
#include "Platform/DesktopSession.h"
#include "app/Common/Preferences.h"
#include "app/Common/ProjectLibraryToast.h"
#include "app/Overlays/RecorderWindows.h"
#include "app/Popover/PopoverViewState.h"
#include "app/Recorder/RecorderControl.h"
#include "app/Recorder/StartRefusal.h"
#include "app/Recorder/TakeOutcomes.h"
#include "app/System/CameraPreviewMonitor.h"
#include "app/System/DiskSpaceMonitor.h"
#include "app/System/MicLevelMonitor.h"
#include "app/System/PermissionsService.h"
#include "app/System/SourceEnumerator.h"
#include "app/System/SourceMode.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace CaptureEngine {
class CameraSessionBroker;
}

namespace App {
class GlobalShortcuts;
class Updater;
namespace PopoverStateComputation {
struct Inputs;
}
} // namespace App

namespace App {

class RecorderModel : public RecorderControl {
    Q_OBJECT

public:
    using Phase = CaptureEngine::RecordingCoordinator::Phase;

    static constexpr double takeLimitSeconds = 86'400;
    static constexpr int hudRefreshMs = 100;
    static constexpr int countdownSeconds = 3;

    // What the application gives the model; tests give their own.
    struct Dependencies {
        std::shared_ptr<RecorderWindows> surfaces;              // default: the headless surfaces
        std::shared_ptr<QSettings> settings;                    // the user's defaults; default: the standard ones
        std::optional<std::filesystem::path> projectsDirectory; // default: the cloud scope's projects folder
        CaptureEngine::ScreenCapturerFactory capturerFactory;   // default: the real screen capturer
        PermissionsService::Probe permissionsProbe;             // default: the system
        std::optional<Platform::DesktopSession> session;        // default: this process's desktop
        std::optional<int64_t> freeBytes;                       // default: measured on the recordings' volume

        // The camera preview's broker, which outlives the model, and cameras; default: the process's and the system's.
        CaptureEngine::CameraSessionBroker* cameraBroker = nullptr;
        std::optional<CameraPreviewMonitor::Devices> cameraDevices;
    };

    explicit RecorderModel(QObject* parent = nullptr);
    RecorderModel(Dependencies dependencies, QObject* parent);
    ~RecorderModel() override;

    // The take's phase as the coordinator last reported it.
    Phase phase() const override { return phase_; }
    const HUDKit::HUDViewState& hudState() const { return hudState_; }

    SourceMode mode() const { return mode_; }
    void setMode(SourceMode mode);
    std::optional<uint32_t> selectedDisplayID() const { return selectedDisplayID_; }
    // The user's choice of a display (`userChoseDisplay` becomes true).
    void selectDisplay(uint32_t displayID);
    std::optional<uint32_t> selectedWindowID() const { return selectedWindowID_; }
    void selectWindow(std::optional<uint32_t> windowID);
    bool userChoseDisplay() const { return userChoseDisplay_; }
    bool micOn() const { return micOn_; }
    bool systemAudioOn() const { return systemAudioOn_; }
    void setSystemAudio(bool on);
    bool cameraOn() const { return cameraOn_; }
    bool popoverOpen() const { return popoverOpen_; }

    // The first start check that refuses now; nothing when a start may go on. Reads, changes nothing.
    std::optional<StartRefusal> startRefusal() const;
    bool canRecord() const;
    bool canSelectArea() const;

    void toggleRecord() override;
    void popoverDidOpen() override;
    void popoverDidClose() override;
    void setMic(bool on);
    void setCamera(bool on);
    void requestPermission(PermissionKind kind);
    void restart();
    // Repairs the selected display when it is gone (the main display then, and not the user's choice),
    // publishes a new `viewState()` and tells the views that the state changed.
    void recompute();
    // What the recording popover shows; replaced whole by every `recompute()`.
    const PopoverViewState& viewState() const { return viewState_; }
    // Unless the user chose a display, offers the one under the pointer (else the main one) when a popover opens.
    void refreshDefaultDisplayForPopover();
    // The record button as the state would show it now.
    PopoverViewState::RecordButton recordButton(bool showPermissions) const;

    void hudPause();
    void hudResume();
    void hudStop();
    // Asks first; a confirmed discard ends the take and deletes its files.
    void hudDiscard();

    // What the model's takes become, and the editor windows opened for them.
    TakeOutcomes& outcomes() { return *outcomes_; }
    PermissionsService& permissions() { return *permissions_; }
    DiskSpaceMonitor& disk() { return *disk_; }
    SourceEnumerator& sources() { return *sources_; }
    MicLevelMonitor& mic() { return *mic_; }
    CameraPreviewMonitor& camera() { return *camera_; }
    CaptureEngine::RecordingCoordinator& coordinator() { return *coordinator_; }

    // Opens a project of the store in its editor; nothing when the store holds no take for the id.
    void openProject(const std::string& projectId) override;

    // The application's updater, whose status the popover shows; the model follows its changes.
    void setUpdater(Updater* updater) override;
    // The shortcuts whose stored record shortcut the popover names (the application's own until this is called).
    // The preference is read as the popover opens and when these shortcuts announce a change of it, never on the
    // popover's ticks.
    void followShortcuts(GlobalShortcuts& shortcuts);
    // The record shortcut as the popover names it: the stored one, else the default. The open popover holds the
    // keyboard, so the desktop-wide grab does not hear the keys then: the popover answers them with
    // `toggleRecord()` itself. Changes come with `stateChanged`.
    QKeySequence recordShortcut() const;

    // The owner's callbacks, as one record: `dismissPopover` here, the rest on `outcomes()`.
    void setCallbacks(Callbacks callbacks) override;

    // Set by the owner; called on the main thread.
    std::function<void()> dismissPopover;

signals:
    void phaseChanged(CaptureEngine::RecordingCoordinator::Phase phase);
    void hudStateChanged();
    // Any published choice or service changed: the popover rebuilds.
    void stateChanged();

private:
    // The steps of a start, from the press to the capture. Each holds the model by a QPointer it checks after
    // every await; what it awaits on (the surfaces) it holds by value, so it outlives the model.
    static QCoro::Task<void> startAfterPress(QPointer<RecorderModel> self);
    static QCoro::Task<void> startInChosenArea(QPointer<RecorderModel> self, std::shared_ptr<RecorderWindows> surfaces);
    static QCoro::Task<void> startAfterCountdown(QPointer<RecorderModel> self,
                                                 std::shared_ptr<RecorderWindows> surfaces, uint32_t displayID,
                                                 std::optional<CaptureEngine::CaptureArea> area,
                                                 std::optional<uint32_t> windowID);
    static QCoro::Task<void> recordTake(QPointer<RecorderModel> self,
                                        CaptureEngine::RecordingCoordinator::Request request);
    // What the popover shows once the permissions have been read again as it opens.
    static QCoro::Task<void> readPermissionsForPopover(QPointer<RecorderModel> self);
    // Whether the microphone starts on, from the permissions first read.
    static QCoro::Task<void> readFirstPermissions(QPointer<RecorderModel> self);

    // The steps after the checks; each ends once the alert it shows, if any, has been answered.
    static QCoro::Task<void> refuseOrStart(QPointer<RecorderModel> self);
    static QCoro::Task<void> refuse(QPointer<RecorderModel> self, StartRefusal refusal);
    static QCoro::Task<void> beginAreaSelection(QPointer<RecorderModel> self);
    static QCoro::Task<void> startRecording(QPointer<RecorderModel> self);
    static QCoro::Task<void> launch(QPointer<RecorderModel> self, uint32_t displayID,
                                    std::optional<CaptureEngine::CaptureArea> area, std::optional<uint32_t> windowID);
    // The heads-up panel's Discard, once the user confirmed it.
    static QCoro::Task<void> confirmDiscard(QPointer<RecorderModel> self);
    // The alert that says how to let Pallimor use a device; the permission is read again once it is answered.
    static QCoro::Task<void> explainDevicePermission(QPointer<RecorderModel> self, PermissionKind kind);

    QCoro::Task<void> prepareForStart();
    void beginCapture(uint32_t displayID, std::optional<CaptureEngine::CaptureArea> area,
                      std::optional<uint32_t> windowID);
    CaptureEngine::RecordingCoordinator::Request captureRequest(uint32_t displayID,
                                                                std::optional<CaptureEngine::CaptureArea> area,
                                                                std::optional<uint32_t> windowID) const;
    void phaseReported(Phase phase);
    void updateHUDLifecycle(Phase phase);
    void refreshHUD();
    void readRecordShortcut();
    void applyMicDefault();
    void applyCameraDefault();
    void wireObservers();
    std::filesystem::path saveFolder() const;
    PopoverStateComputation::Inputs popoverInputs() const;
    // The listed display under the pointer, if any.
    std::optional<uint32_t> pointerDisplayID() const;

    std::shared_ptr<RecorderWindows> surfaces_;
    std::shared_ptr<QSettings> settings_;
    Platform::DesktopSession session_;
    // The model's own store, read once: the default microphone and camera, the editor's cursor settings.
    Preferences* preferences_;

    SourceMode mode_ = SourceMode::display;
    std::optional<uint32_t> selectedDisplayID_;
    std::optional<uint32_t> selectedWindowID_;
    bool micOn_ = false;
    bool systemAudioOn_ = true;
    bool cameraOn_ = false;
    Phase phase_ = Phase::idle;
    HUDKit::HUDViewState hudState_;
    PopoverViewState viewState_;

    bool userChoseDisplay_ = false;
    bool micChosenByUser_ = false;
    bool startInFlight_ = false;
    bool areaOverlayOpen_ = false;
    bool countdownRunning_ = false;
    bool panelKeptOutOfTake_ = false; // the desktop would record the heads-up panel with the take
    bool trayIcon_ = false;
    bool popoverOpen_ = false;
    std::optional<QKeySequence> storedRecordShortcut_; // as last read; none: the default applies
    QMetaObject::Connection shortcutsFollowed_;

    PermissionsService* permissions_;
    DiskSpaceMonitor* disk_;
    SourceEnumerator* sources_;
    MicLevelMonitor* mic_;
    CameraPreviewMonitor* camera_;
    CaptureEngine::RecordingCoordinator* coordinator_;
    QPointer<Updater> updater_;
    TakeOutcomes* outcomes_;
    QTimer hudTick_;
};

} // namespace App
