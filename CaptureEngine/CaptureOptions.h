#pragma once

#include "CaptureEngine/AreaCapture.h"
#include "CaptureEngine/CaptureResolution.h"
#include "Platform/MediaTime.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace CaptureEngine {

// What one take records. The coordinator builds it from its request, field by field.
struct CaptureOptions {
    static constexpr int defaultFrameRate = 30;

    std::filesystem::path outputURL;   // the screen movie, <base>.mp4
    std::optional<uint32_t> displayID; // none: the main display
    std::optional<CaptureArea> area;
    std::optional<uint32_t> windowID;
    bool mic = false;
    std::optional<std::string> micDeviceID;
    bool systemAudio = false;
    bool facecam = false;
    bool telemetry = true;
    std::optional<int> frameRate; // none: defaultFrameRate
    CaptureResolution resolution = CaptureResolution::native;

    // `frameRate` raised to at least 1, or the default.
    int effectiveFrameRate() const;
    Platform::MediaTime minimumFrameInterval() const { return {1, effectiveFrameRate()}; }
    std::filesystem::path facecamURL() const { return companion("facecam.mov"); }
    std::filesystem::path cursorTelemetryURL() const { return companion("cursor.json"); }
    CaptureResolution::OutputSize outputDimensions(double sourceWidth, double sourceHeight) const {
        return resolution.outputSize(sourceWidth, sourceHeight);
    }

private:
    // <base>.<extension>, where <base> is the screen movie without its extension.
    std::filesystem::path companion(const std::string& extension) const;
};

} // namespace CaptureEngine
