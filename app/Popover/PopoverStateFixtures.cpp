#include "app/Popover/PopoverStateFixtures.h"

namespace App::PopoverStateFixtures {

using State = PopoverViewState;

PopoverViewState common() {
    State state;
    state.banner = State::Banner::none();
    state.mode = SourceMode::display;
    state.displays = {{1, "eDP-1", true, true, {}, false}, {2, "LG UltraFine", false, false, {}, false}};
    state.micOn = state.systemAudioOn = state.cameraOn = true;
    state.micDeviceName = "Built-in Audio Analog Stereo";
    state.micDevices = {{"builtin", "Built-in Audio Analog Stereo"}, {"usb", "USB Audio Analog Stereo"}};
    state.selectedMicID = "builtin";
    state.micLevel = 0.55;
    state.cameraDeviceName = "Integrated Camera";
    state.record = {"Start Recording", true, false};
    state.shortcutLabel = "Start / Stop  Ctrl+Shift+R";
    return state;
}

PopoverViewState permissions() {
    State state = common();
    state.showPermissions = true;
    state.permissions = {{PermissionKind::screen, PermissionState::notDetermined},
                         {PermissionKind::microphone, PermissionState::granted},
                         {PermissionKind::camera, PermissionState::notDetermined}};
    state.showRestartCard = true;
    state.record = {"Grant access to record", false, false};
    return state;
}

PopoverViewState windowMode() {
    State state = common();
    state.mode = SourceMode::window;
    state.windows = {{101, "Pallimor \u2014 Onboarding walkthrough", "Pallimor", true},
                     {102, "spec-v1.1.md", "Text Editor", false},
                     {103, "Inbox (12)", "Thunderbird", false}};
    return state;
}

const std::vector<Named>& all() {
    static const std::vector<Named> list = [] {
        State diskWarn = common();
        diskWarn.banner = State::Banner::diskWarn("3.2 GB");
        State diskBlock = common();
        diskBlock.banner = State::Banner::diskBlock("640 MB");
        diskBlock.record = {"Waiting for disk space", false, false};
        State updating = common();
        updating.banner = State::Banner::updating("1.4", 0.64);
        return std::vector<Named>{{"idle", common()},      {"permissions", permissions()},
                                  {"disk-warn", diskWarn}, {"disk-block", diskBlock},
                                  {"updating", updating},  {"window-mode", windowMode()}};
    }();
    return list;
}

} // namespace App::PopoverStateFixtures
