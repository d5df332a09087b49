#pragma once

// What the menu-bar controller needs of the application's recorder: the Record press, whether a take runs, and
// the notices the recorder sends back to the controller. The recorder model implements it; the controller and
// the windows it makes see nothing more of it, so either side can change without the other.
//
// Main thread, every member.

#include "CaptureEngine/Coordinator/RecordingCoordinator.h"
#include "app/Common/ProjectLibraryToast.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <string>

namespace App {

class Updater;

class RecorderControl : public QObject {
    Q_OBJECT

public:
    // Set once by the controller; each runs on the main thread and does nothing once the controller is gone.
    struct Callbacks {
        // Hides the windows that step aside for a take and resumes once the screen shows what lay beneath them.
        std::function<QCoro::Task<void>()> stepAside;
        // Shows again the windows that stepped aside for a start that ended without a take.
        std::function<void()> comeBack;
        std::function<void()> onProjectsChanged;
        std::function<void()> onShowLibrary;
        std::function<void(const ProjectLibraryToast&)> onInterrupted;
        bool trayIcon = false; // a tray icon shows, whose popover can stop a take
    };

    using QObject::QObject;

    // The Record press: stops a running take, ignores the press while a start is being prepared, else checks
    // and starts a take.
    virtual void toggleRecord() = 0;
    // The take's phase (the updater refuses to check or install while it is not idle).
    virtual CaptureEngine::RecordingCoordinator::Phase phase() const = 0;
    // A take is recording or paused (the status menu then offers to stop it).
    bool isRecording() const {
        using Phase = CaptureEngine::RecordingCoordinator::Phase;
        return phase() == Phase::recording || phase() == Phase::paused;
    }
    // For an application about to quit (a session that ends): the take under way, if any, ends as Stop ends it and
    // is registered as a project, opening no window; `done` runs once that is over, at once when no take is under
    // way. A second call while one waits is ignored. Recorders without takes of their own have nothing to finish.
    virtual void finishTakeBeforeQuit(std::function<void()> done) { done(); }
    // A popover showing the recorder opened / every such popover has closed.
    virtual void popoverDidOpen() = 0;
    virtual void popoverDidClose() = 0;
    // Opens a project of the store in the editor; nothing when the store has no take for the id.
    virtual void openProject(const std::string& projectId) = 0;
    virtual void setCallbacks(Callbacks callbacks) = 0;
    // The application's updater, made after the recorder (its checks read `phase()`): the popover announces its
    // downloads. Recorders that show no popover ignore it.
    virtual void setUpdater(Updater* updater) { (void)updater; }

signals:
    // `isRecording()` changed; `phase()` may change without it (to or from `stopping`).
    void recordingChanged(bool recording);
};

} // namespace App
