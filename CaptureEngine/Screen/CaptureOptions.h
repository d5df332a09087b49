#pragma once

#include "CaptureEngine/Screen/AreaCapture.h"
#include "CaptureEngine/Screen/CaptureResolution.h"
#include "Platform/foundation/Geometry.h"
#include "Platform/foundation/MediaTime.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine {

// Own windows asked for at each press, on the telemetry's thread. Options compare alike when both ask or neither
// does: what a call answers is not theirs to compare.
struct OwnWindowsNow {
    std::function<std::vector<uint32_t>()> ask;
    bool operator==(const OwnWindowsNow& other) const { return bool(ask) == bool(other.ask); }
};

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
    // More own windows, asked for at each press: those whose X window is made or made anew during the take (a menu
    // gets a new one each time it opens).
    OwnWindowsNow ownWindowsNow;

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
