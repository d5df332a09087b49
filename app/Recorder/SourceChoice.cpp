#include "app/Recorder/SourceChoice.h"

#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "app/Popover/PopoverStateComputation.h"
#include "app/System/CameraPreviewMonitor.h"
#include "app/System/MicLevelMonitor.h"
#include "app/System/SourceEnumerator.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace App {

SourceChoice::SourceChoice(RecorderServices services) : services_(std::move(services)) {}

void SourceChoice::selectDisplay(uint32_t displayID) {
    selectedDisplayID_ = displayID;
    userChoseDisplay_ = true;
}

std::optional<uint32_t> SourceChoice::windowForTake() const {
    return mode_ == SourceMode::window ? selectedWindowID_ : std::optional<uint32_t>();
}

void SourceChoice::setMic(bool on) {
    micChosenByUser_ = true;
    micOn_ = on;
}

bool SourceChoice::followMicPermission(PermissionState microphone) {
    if (micChosenByUser_) return false;
    micOn_ = microphone == PermissionState::granted;
    return true;
}

void SourceChoice::applyMicDefault() {
    const auto& defaultMic = services_.preferences->defaultMicID();
    if (!defaultMic) return;
    services_.mic->setSelectedDeviceID(defaultMic);
}

void SourceChoice::applyCameraDefault() {
    // Posted, not waited for: the camera's queue may be busy opening or stopping the camera. The monitor's next
    // attachment runs on that queue after it.
    services_.camera->broker().postPreferredCamera(services_.preferences->defaultCameraID());
    services_.camera->setPreferredDeviceID(services_.preferences->defaultCameraID());
}

void SourceChoice::repairDisplay() {
    const auto& displays = services_.sources->displays();
    if (displays.empty()) return;
    auto repair = PopoverStateComputation::repairedDisplay(displays, selectedDisplayID_, userChoseDisplay_);
    selectedDisplayID_ = repair.selectedDisplayID;
    userChoseDisplay_ = repair.userChose;
}

bool SourceChoice::offerDisplayUnderPointer() {
    auto chosen = PopoverStateComputation::defaultPopoverDisplayID(services_.sources->displays(), pointerDisplayID(),
                                                                   userChoseDisplay_);
    if (!chosen) return false;
    selectedDisplayID_ = chosen;
    return true;
}

std::optional<uint32_t> SourceChoice::pointerDisplayID() const {
    QScreen* primary = QGuiApplication::primaryScreen();
    const auto& displays = services_.sources->displays();
    auto main = std::find_if(displays.begin(), displays.end(), [](const DisplaySource& d) { return d.isMain; });
    if (!primary || main == displays.end()) return std::nullopt;
    // Qt's pointer is y-down from the root window's corner; the displays' frames are y-up from the primary
    // display's bottom-left corner.
    QPoint topLeft = QCursor::pos() - primary->geometry().topLeft();
    Platform::Point point{double(topLeft.x()), main->frame.height - double(topLeft.y())};
    for (const DisplaySource& display : displays)
        if (display.frame.contains(point)) return display.id;
    return std::nullopt;
}

} // namespace App
