#include "app/Recorder/StartRefusal.h"

#include "Platform/foundation/TextFormat.h"
#include "Platform/portal/ScreenAccess.h"

namespace App {
namespace {

using Phase = CaptureEngine::RecordingCoordinator::Phase;

std::string phaseName(Phase phase) { return phase == Phase::paused ? "paused" : "recording"; }

} // namespace

StartRefusal StartRefusal::screenNotGranted(const std::string& why) {
    const bool wayland = why == Platform::ScreenAccess::waylandText;
    std::string remedy = wayland ? "Install xdg-desktop-portal and its backend for this Wayland desktop, or log in "
                                   "to an X11 session"
                                 : "Run Pallimor in an X11 session whose display lets this user in (xhost "
                                   "+SI:localuser:$USER)";
    return {"Pallimor needs Screen Recording permission", remedy + ", then quit and reopen Pallimor.",
            StartRefusal::Action::openScreenSettings, "screen-permission"};
}

namespace {

StartRefusal diskRefusal(int64_t freeBytes) {
    const std::string free = Platform::fileByteCount(freeBytes);
    return {"Not enough disk space to record",
            "Only " + free + " is free. Pallimor needs at least " + Platform::fileByteCount(diskSpaceFloorBytes) +
                " free so a recording never stops partway. Free up some space, then try again.",
            StartRefusal::Action::manageStorage, "disk-floor free=" + free};
}

} // namespace

StartRefusal StartRefusal::noDisplay() {
    return {"No screen to record",
            "Pallimor couldn't find a display to record. Check that a display is connected, then try again.",
            Action::none, "no-display"};
}

std::optional<StartRefusal> StartRefusal::first(const Inputs& in) {
    if (in.phase == Phase::stopping)
        return StartRefusal{"The last recording is still being saved",
                            "Wait a moment for it to finish, then start again.", Action::none, "phase=stopping"};
    if (in.phase == Phase::recording || in.phase == Phase::paused)
        return StartRefusal{"A recording is already running", "Stop the current recording before starting a new one.",
                            Action::none, "phase=" + phaseName(in.phase)};
    if (in.screen != PermissionState::granted) return screenNotGranted(in.screenRefusal);
    if (in.diskStatus == DiskStatus::blocked) return diskRefusal(in.freeBytes);
    if (in.mode == SourceMode::area) return std::nullopt;
    if (in.mode == SourceMode::window && !in.selectedWindowID)
        return StartRefusal{"Choose a window first",
                            "Window recording is selected but no window is chosen. Pick one in the Pallimor "
                            "menu-bar panel, or switch to Display.",
                            Action::none, "no-window"};
    if (!in.selectedDisplayID) return noDisplay();
    return std::nullopt;
}

std::vector<std::string> StartRefusal::buttons(Action action) {
    if (action == Action::manageStorage) return {"Manage Storage", "Cancel"};
    return {"OK"};
}

} // namespace App
