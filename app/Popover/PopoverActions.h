#pragma once

// What the recording popover's controls call. The views change nothing themselves: each control calls one of these
// on the main thread, and the effect comes back only through the next `PopoverViewState` the recorder model
// publishes. A render fixture hands a record whose every callback does nothing.

#include "app/System/PermissionKind.h"
#include "app/System/SourceMode.h"

#include <cstdint>
#include <functional>
#include <string>

namespace CaptureEngine {
class CameraSessionBroker;
}

namespace App {

struct PopoverActions {
    std::function<void(SourceMode)> selectMode = [](SourceMode) {};
    std::function<void(uint32_t displayID)> selectDisplay = [](uint32_t) {};
    std::function<void(uint32_t windowID)> selectWindow = [](uint32_t) {};
    std::function<void(bool on)> setMic = [](bool) {};
    std::function<void(const std::string& micID)> selectMic = [](const std::string&) {};
    std::function<void(bool on)> setSystemAudio = [](bool) {};
    std::function<void(bool on)> setCamera = [](bool) {};
    std::function<void()> toggleRecord = [] {};
    std::function<void(PermissionKind)> requestPermission = [](PermissionKind) {};
    std::function<void()> openSettingsPane = [] {};
    std::function<void()> openLibrary = [] {};
    std::function<void()> restart = [] {};
    std::function<void()> manageStorage = [] {};
    // The shared camera session the camera row previews; null when there is none (render fixtures, no camera).
    CaptureEngine::CameraSessionBroker* cameraSession = nullptr;
};

} // namespace App
