#include "CaptureEngine/Camera/CameraDevices.h"

#include <algorithm>

namespace CaptureEngine::CameraDevices {

std::vector<Info> list() {
    std::vector<Info> cameras;
    for (const Platform::CameraDeviceInfo& camera : Platform::listCameraDevices())
        cameras.push_back({camera.id, camera.name});
    return cameras;
}

std::optional<Platform::CameraDeviceInfo> device(const std::string& uniqueID) {
    std::vector<Platform::CameraDeviceInfo> cameras = Platform::listCameraDevices();
    auto found =
        std::find_if(cameras.begin(), cameras.end(), [&](const auto& camera) { return camera.id == uniqueID; });
    if (found == cameras.end()) return std::nullopt;
    return *found;
}

std::optional<Platform::CameraDeviceInfo> choose(const std::vector<Platform::CameraDeviceInfo>& cameras,
                                                 const std::optional<std::string>& preferredID) {
    if (preferredID && !preferredID->empty()) {
        auto found =
            std::find_if(cameras.begin(), cameras.end(), [&](const auto& camera) { return camera.id == *preferredID; });
        if (found != cameras.end()) return *found;
    }
    if (cameras.empty()) return std::nullopt;
    return cameras.front();
}

} // namespace CaptureEngine::CameraDevices
