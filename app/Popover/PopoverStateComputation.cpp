#include "app/Popover/PopoverStateComputation.h"

#include "Platform/foundation/TextFormat.h"
#include "app/System/RecordShortcut.h"
#include "app/System/ShortcutText.h"

#include <algorithm>

namespace App::PopoverStateComputation {
namespace {

using Banner = PopoverViewState::Banner;
using Phase = CaptureEngine::RecordingCoordinator::Phase;

bool listed(const std::vector<DisplaySource>& displays, uint32_t id) {
    return std::any_of(displays.begin(), displays.end(), [id](const DisplaySource& d) { return d.id == id; });
}

std::optional<uint32_t> mainOrFirst(const std::vector<DisplaySource>& displays) {
    auto main = std::find_if(displays.begin(), displays.end(), [](const DisplaySource& d) { return d.isMain; });
    if (main != displays.end()) return main->id;
    if (!displays.empty()) return displays.front().id;
    return std::nullopt;
}

Banner banner(const Inputs& inputs) {
    if (inputs.screen != PermissionState::granted) return Banner::none();
    if (inputs.updaterStatus)
        if (const auto* downloading = inputs.updaterStatus->as<UpdaterStatus::Downloading>())
            return Banner::updating(downloading->version, downloading->fraction);
    if (inputs.diskStatus == DiskStatus::blocked) return Banner::diskBlock(Platform::fileByteCount(inputs.freeBytes));
    if (inputs.diskStatus == DiskStatus::warn) return Banner::diskWarn(Platform::fileByteCount(inputs.freeBytes));
    return Banner::none();
}

std::vector<PopoverViewState::DisplayTile> displayTiles(const Inputs& inputs) {
    std::vector<PopoverViewState::DisplayTile> tiles;
    for (const DisplaySource& display : inputs.displays)
        tiles.push_back({display.id, display.name, display.isMain, inputs.selectedDisplayID == display.id,
                         display.thumbnail, !display.thumbnail.isNull()});
    return tiles;
}

std::vector<PopoverViewState::WindowRow> windowRows(const Inputs& inputs) {
    std::vector<PopoverViewState::WindowRow> rows;
    for (const WindowSource& window : inputs.windows)
        rows.push_back({window.id, window.title, window.appName, inputs.selectedWindowID == window.id});
    return rows;
}

} // namespace

PopoverViewState compute(const Inputs& inputs) {
    PopoverViewState state;
    state.banner = banner(inputs);
    state.displays = displayTiles(inputs);
    state.windows = windowRows(inputs);
    state.mode = inputs.mode;
    state.permissions = {{PermissionKind::screen, inputs.screen},
                         {PermissionKind::microphone, inputs.microphone},
                         {PermissionKind::camera, inputs.camera}};
    state.micOn = inputs.micOn;
    state.systemAudioOn = inputs.systemAudioOn;
    state.cameraOn = inputs.cameraOn;
    state.micDeviceName = inputs.micDeviceName;
    for (const auto& device : inputs.micDevices) state.micDevices.push_back({device.id, device.name});
    // The check mark goes to the microphone in use, also while the default input is used (none is chosen then).
    state.selectedMicID = inputs.micDeviceID ? inputs.micDeviceID : inputs.selectedMicID;
    state.micNeedsPermission = inputs.micOn && inputs.microphone != PermissionState::granted;
    state.micLevel = inputs.micOn ? inputs.micLevel : 0;
    state.cameraDeviceName = inputs.cameraDeviceName;
    state.cameraPreviewActive = inputs.cameraOn && inputs.cameraPreviewActive;
    state.showPermissions = inputs.screen != PermissionState::granted;
    state.showRestartCard = state.showPermissions;
    state.record = recordButton(inputs, state.showPermissions);
    state.shortcutLabel = shortcutLabel(inputs.storedShortcut);
    return state;
}

const PopoverViewState& emptyState() {
    static const PopoverViewState state = [] {
        PopoverViewState empty;
        empty.micOn = true;
        empty.systemAudioOn = true;
        empty.cameraOn = false;
        empty.micDeviceName = "Microphone";
        empty.cameraDeviceName = "Camera";
        empty.record = {"Start Recording", false, false};
        empty.shortcutLabel = shortcutLabel(std::nullopt);
        return empty;
    }();
    return state;
}

DisplayRepair repairedDisplay(const std::vector<DisplaySource>& displays, std::optional<uint32_t> selected,
                              bool userChose) {
    if (selected && listed(displays, *selected)) return {selected, userChose};
    return {mainOrFirst(displays), false};
}

std::optional<uint32_t> defaultPopoverDisplayID(const std::vector<DisplaySource>& displays,
                                                std::optional<uint32_t> mouseScreenID, bool userChose) {
    if (userChose) return std::nullopt;
    if (mouseScreenID && listed(displays, *mouseScreenID)) return mouseScreenID;
    return mainOrFirst(displays);
}

PopoverViewState::RecordButton recordButton(const Inputs& inputs, bool showPermissions) {
    if (inputs.phase == Phase::recording || inputs.phase == Phase::paused) return {"Stop Recording", true, true};
    if (showPermissions) return {"Grant access to record", false, false};
    if (inputs.diskStatus == DiskStatus::blocked) return {"Waiting for disk space", false, false};
    if (inputs.mode == SourceMode::area) return {"Select Area\u2026", inputs.canSelectArea, false};
    return {"Start Recording", inputs.canRecord, false};
}

std::string shortcutLabel(const std::optional<QKeySequence>& stored) {
    bool usable = stored && !stored->isEmpty();
    return "Start / Stop  " + ShortcutText::text(usable ? *stored : RecordShortcut::defaultShortcut()).toStdString();
}

} // namespace App::PopoverStateComputation
