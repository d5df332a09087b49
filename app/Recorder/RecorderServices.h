#pragma once

// The services the recorder's parts share: the windows a take shows, the user's defaults, and the monitors and
// the coordinator the recorder model makes and owns. Copied into each part as pointers; the model keeps the
// services alive longer than any of its parts.
//
// Main thread only.

#include "Platform/desktop/DesktopSession.h"
#include "app/Common/Preferences.h"
#include "app/Recorder/RecorderWindows.h"

#include <filesystem>
#include <memory>

class QSettings;

namespace CaptureEngine {
class RecordingCoordinator;
}

namespace App {

class CameraPreviewMonitor;
class DiskSpaceMonitor;
class MicLevelMonitor;
class PermissionsService;
class SourceEnumerator;
class TakeOutcomes;

struct RecorderServices {
    std::shared_ptr<RecorderWindows> surfaces;
    std::shared_ptr<QSettings> settings;
    Platform::DesktopSession session;
    // The model's own store, read once: the default microphone and camera, the editor's cursor settings.
    Preferences* preferences = nullptr;
    PermissionsService* permissions = nullptr;
    DiskSpaceMonitor* disk = nullptr;
    SourceEnumerator* sources = nullptr;
    MicLevelMonitor* mic = nullptr;
    CameraPreviewMonitor* camera = nullptr;
    CaptureEngine::RecordingCoordinator* coordinator = nullptr;
    // What takes become, and the editor windows opened for them.
    TakeOutcomes* outcomes = nullptr;

    std::filesystem::path saveFolder() const { return Preferences::saveFolder(*settings); }
};

} // namespace App
