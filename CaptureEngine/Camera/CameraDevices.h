#pragma once

#include "Platform/camera/V4L2Device.h"

#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine {

// The cameras of the machine, for the settings window, the preview's device name and the camera session.
// Listing opens every video node briefly, so it blocks for a moment; it never fails.
namespace CameraDevices {

struct Info {
    std::string id;   // stable across re-plugging where the system names the device by id
    std::string name; // what the driver calls the camera
    bool operator==(const Info&) const = default;
};

std::vector<Info> list();
// The first camera whose id equals `uniqueID`.
std::optional<Platform::CameraDeviceInfo> device(const std::string& uniqueID);

// The camera to use among `cameras` (in list order): the preferred one when an id is set, not empty and
// present; otherwise the system default, which is the first camera; nothing without cameras.
std::optional<Platform::CameraDeviceInfo> choose(const std::vector<Platform::CameraDeviceInfo>& cameras,
                                                 const std::optional<std::string>& preferredID);

} // namespace CameraDevices

} // namespace CaptureEngine
