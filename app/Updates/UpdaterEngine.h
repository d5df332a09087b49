#pragma once

// Owns the appcast updater together with the program's user driver and delegate, which share one busy rule:
// busy while the recorder's take is in any phase but idle (recording, paused or stopping).

#include "app/Updates/PallimorUpdaterDelegate.h"
#include "app/Updates/PallimorUpdaterDriver.h"
#include "app/Updates/UpdaterConfiguration.h"

#include "CaptureEngine/Coordinator/RecordingCoordinator.h"
#include "Platform/update/AppcastUpdater.h"

#include <functional>
#include <memory>

namespace App {

class UpdaterEngine {
public:
    using RecordingPhase = std::function<CaptureEngine::RecordingCoordinator::Phase()>;

    UpdaterEngine(RecordingPhase recordingPhase, PallimorUpdaterDriver::Callbacks callbacks,
                  UpdaterConfiguration configuration);

    // Starts the updater; when it cannot start, the status becomes `checkFailed` and the reason is published.
    void start();
    // The user's install action.
    void installOnQuit() { driver_.installOnQuit(); }

    Platform::AppcastUpdater& updater() { return updater_; }
    PallimorUpdaterDriver& driver() { return driver_; }
    PallimorUpdaterDelegate& updaterDelegate() { return delegate_; }

private:
    PallimorUpdaterDriver driver_;
    PallimorUpdaterDelegate delegate_;
    Platform::AppcastUpdater updater_;
};

} // namespace App
