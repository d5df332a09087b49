#include "app/Updates/PallimorUpdaterDelegate.h"

namespace App {

Platform::UpdateCheckRefusal PallimorUpdaterDelegate::pausedWhileRecording() {
    return {"com.pallimor.updater", 1, "Update checks are paused while recording."};
}

std::optional<Platform::UpdateCheckRefusal> PallimorUpdaterDelegate::mayPerformUpdateCheck(Platform::UpdateCheckKind) {
    if (isBusy()) return pausedWhileRecording();
    return std::nullopt;
}

} // namespace App
