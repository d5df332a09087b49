#pragma once

// How the recorder model turns itself and its services into the popover's `PopoverViewState`: a pure function of
// the inputs below, read afresh on every change, so the popover never sees a partial update. The model gathers
// the inputs, repairs its selected display with `repairedDisplay` and publishes what `compute` returns.

#include "CaptureEngine/Coordinator/RecordingCoordinator.h"
#include "app/Popover/PopoverViewState.h"
#include "app/System/DiskSpaceMonitor.h"
#include "app/System/MicLevelMonitor.h"
#include "app/System/SourceEnumerator.h"
#include "app/Updates/UpdaterStatus.h"

#include <QKeySequence>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App::PopoverStateComputation {

struct Inputs {
    // The model's choices.
    std::optional<uint32_t> selectedDisplayID; // as repaired
    std::optional<uint32_t> selectedWindowID;
    SourceMode mode = SourceMode::display;
    bool micOn = false;
    bool systemAudioOn = false;
    bool cameraOn = false;
    CaptureEngine::RecordingCoordinator::Phase phase = CaptureEngine::RecordingCoordinator::Phase::idle;
    // The services.
    PermissionState screen = PermissionState::notDetermined;
    PermissionState microphone = PermissionState::notDetermined;
    PermissionState camera = PermissionState::notDetermined;
    std::optional<UpdaterStatus> updaterStatus; // none without an updater
    DiskStatus diskStatus = DiskStatus::ok;
    int64_t freeBytes = 0;
    std::vector<DisplaySource> displays;
    std::vector<WindowSource> windows;
    std::string micDeviceName;
    std::vector<MicLevelMonitor::MicDevice> micDevices;
    std::optional<std::string> selectedMicID;
    // The microphone the level monitor listens to: the chosen one, or the default input.
    std::optional<std::string> micDeviceID;
    double micLevel = 0;
    std::string cameraDeviceName;
    bool cameraPreviewActive = false;
    // The shortcut stored under "toggleRecord"; none: the default.
    std::optional<QKeySequence> storedShortcut;
    // The start checks.
    bool canRecord = false;
    bool canSelectArea = false;
};

PopoverViewState compute(const Inputs& inputs);

// The state before the model's first computation.
const PopoverViewState& emptyState();

// The selected display, kept while it is listed; otherwise the first main display, else the first one, else
// none. `userChose` says whether the user's choice survives: false whenever the selection was replaced.
struct DisplayRepair {
    std::optional<uint32_t> selectedDisplayID;
    bool userChose = false;
};
DisplayRepair repairedDisplay(const std::vector<DisplaySource>& displays, std::optional<uint32_t> selected,
                              bool userChose);

// The display the popover offers when it opens: none while the user's own choice stands; else the display under
// the pointer when listed, else the first main one, else the first one.
std::optional<uint32_t> defaultPopoverDisplayID(const std::vector<DisplaySource>& displays,
                                                std::optional<uint32_t> mouseScreenID, bool userChose);

PopoverViewState::RecordButton recordButton(const Inputs& inputs, bool showPermissions);

// "Start / Stop  " and the shortcut as the desktop writes it ("Ctrl+Shift+R"); the default when none is stored.
std::string shortcutLabel(const std::optional<QKeySequence>& stored);

} // namespace App::PopoverStateComputation
