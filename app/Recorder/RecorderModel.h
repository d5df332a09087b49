#pragma once

// The application's one recording session: the owner of the services a take needs and of the four parts that
// use them, wired together.
//
// - `SourceChoice`: what the next take records, and the defaults it starts from.
// - `TakeStart`: the road from a Record press (from the popover, the status menu, the global shortcut or the
//   first-run window) through the checks, the area and the countdown to the capture.
// - `HUDLife`: the heads-up panel and the facecam bubble while a take records or is paused.
// - `PopoverModel`: what the recording popover shows and what it may ask.
//
// The model mirrors the coordinator's phase for its whole life and hands each change to the heads-up panel and
// the popover. A take's outcome goes to `TakeOutcomes`, which makes it a project and opens its editor, announces
// an interrupted take, or alerts a failed start. Windows are reached through `RecorderWindows`, whose defaults
// skip what does not exist yet, so the model runs headless.
//
// Main thread only. The owner sets the callbacks, calls `popoverDidOpen()`/`popoverDidClose()` around every
// showing of the recording popover and keeps the model for the life of the process.

// Qt's headers first: moc parses the standard library's concepts only after them.
#include <QObject>

#include <QCoroTask>
#include <QPointer>

#include "CaptureEngine/Coordinator/RecordingCoordinator.h"
#include "Platform/desktop/DesktopSession.h"
#include "app/Recorder/HUDLife.h"
#include "app/Recorder/PopoverModel.h"
#include "app/Recorder/RecorderControl.h"
#include "app/Recorder/RecorderServices.h"
#include "app/Recorder/SourceChoice.h"
#include "app/Recorder/TakeOutcomes.h"
#include "app/Recorder/TakeStart.h"
#include "app/System/CameraPreviewMonitor.h"
#include "app/System/PermissionsService.h"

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

class RecorderModel : public RecorderControl {
    Q_OBJECT

public:
    using Phase = CaptureEngine::RecordingCoordinator::Phase;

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
    void toggleRecord() override;
    void finishTakeBeforeQuit(std::function<void()> done) override;
    void popoverDidOpen() override;
    void popoverDidClose() override;
    // Opens a project of the store in its editor; nothing when the store holds no take for the id.
    void openProject(const std::string& projectId) override;
    void setUpdater(Updater* updater) override;
    // The owner's callbacks, as one record: `stepAside` and `comeBack` to the start, `trayIcon` to the heads-up
    // panel, the rest on `outcomes()`.
    void setCallbacks(Callbacks callbacks) override;

    SourceChoice& choice() { return *choice_; }
    TakeStart& takeStart() { return *start_; }
    HUDLife& hud() { return *hud_; }
    PopoverModel& popover() { return *popover_; }
    // What the model's takes become, and the editor windows opened for them.
    TakeOutcomes& outcomes() { return *services_.outcomes; }
    PermissionsService& permissions() { return *services_.permissions; }
    CaptureEngine::RecordingCoordinator& coordinator() { return *services_.coordinator; }

private:
    static RecorderServices makeServices(Dependencies& dependencies, QObject* owner);
    // Whether the microphone starts on, from the permissions first read.
    static QCoro::Task<void> readFirstPermissions(QPointer<RecorderModel> self);
    void phaseReported(Phase phase);
    // One step towards quitting, at each change of the take: stops a take that records, and hands over once nothing
    // of a take is left to finish.
    void finishForQuit();

    RecorderServices services_;
    Phase phase_ = Phase::idle;
    // Made after the services and gone before them (the services are this object's children).
    std::unique_ptr<SourceChoice> choice_;
    std::unique_ptr<HUDLife> hud_;
    std::unique_ptr<TakeStart> start_;
    std::unique_ptr<PopoverModel> popover_;
    // Set while a quit waits for the take (finishTakeBeforeQuit).
    std::function<void()> quitWhenFinished_;
};

} // namespace App
