#pragma once

#include "CaptureEngine/Screen/AreaCapture.h"
#include "CaptureEngine/Screen/CaptureResolution.h"
#include "Platform/foundation/Geometry.h"
#include "Platform/foundation/MediaTime.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine {

// What one take records: the one record of a take's options. The coordinator's request and the command line's
// options hold it, so an option added here reaches the capturer from every door.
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
    // The program's own surfaces during the take (its heads-up panel, popover, countdown, tray icon): a press on
    // one is a press on the program, not a click of the take, and the telemetry records none. Windows by X id,
    // followed wherever they are at the press while on screen; areas in global top-left points, fixed.
    std::vector<uint32_t> ownWindows;
    std::vector<Platform::Rect> ownAreas;

    // `frameRate` raised to at least 1, or the default.
    int effectiveFrameRate() const;
    Platform::MediaTime minimumFrameInterval() const { return {1, effectiveFrameRate()}; }
    std::filesystem::path facecamURL() const;
    std::filesystem::path cursorTelemetryURL() const;
    CaptureResolution::OutputSize outputDimensions(double sourceWidth, double sourceHeight) const {
        return resolution.outputSize(sourceWidth, sourceHeight);
    }

    bool operator==(const CaptureOptions&) const = default;
};

} // namespace CaptureEngine
