#pragma once

// Why a recording may not start now, as a value: the alert's title and text, what it offers besides dismissing
// it, and a short reason for the log. `StartRefusal::first` applies the start checks in their fixed order and
// returns the first that refuses; the checks read only the values they are given.

#include "CaptureEngine/Coordinator/RecordingCoordinator.h"
#include "app/System/DiskSpaceMonitor.h"
#include "app/System/PermissionKind.h"
#include "app/System/SourceMode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

struct StartRefusal {
    enum class Action {
        none,
        openScreenSettings, // no settings pane exists for the screen here: the alert only dismisses
        manageStorage,      // shows the recordings folder in the file manager
    };

    std::string title;
    std::string message;
    Action action = Action::none;
    std::string logReason;

    // What the checks read.
    struct Inputs {
        CaptureEngine::RecordingCoordinator::Phase phase = CaptureEngine::RecordingCoordinator::Phase::idle;
        PermissionState screen = PermissionState::notDetermined;
        std::string screenRefusal; // the capture layer's words when the screen is not granted
        DiskStatus diskStatus = DiskStatus::ok;
        int64_t freeBytes = 0;
        SourceMode mode = SourceMode::display;
        std::optional<uint32_t> selectedWindowID;
        std::optional<uint32_t> selectedDisplayID;
    };

    // The first refusal in this order: a take still being saved, a take running, the screen, free space below
    // the floor, then in display and window mode only a window mode without a window and no display.
    static std::optional<StartRefusal> first(const Inputs& inputs);

    static StartRefusal noDisplay();
    // The screen cannot be recorded; `why` is the capture layer's reason. Says what to do on this desktop.
    static StartRefusal screenNotGranted(const std::string& why);

    // The alert's buttons, left to right; the first is the default.
    static std::vector<std::string> buttons(Action action);

    bool operator==(const StartRefusal&) const = default;
};

} // namespace App
