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

// A press one of the program's own windows received: its button ("left" or "right") and the host-clock time the X
// server stamped it with.
struct ReceivedPress {
    std::string button;
    Platform::MediaTime hostTime;

    bool operator==(const ReceivedPress&) const = default;
};

// What the program's own windows are, and which presses they received, asked at each press on the telemetry's thread.
// Options compare alike when both ask the same questions: what a call answers is not theirs to compare.
struct OwnSurfacesNow {
    // Own windows by X id, those whose X window is made or made anew during the take among them (a menu gets a new
    // one each time it opens).
    std::function<std::vector<uint32_t>()> windows;
    // The latest presses the program's own windows received, each at the host-clock time the X server stamped it:
    // a press on a window that has hidden since (the heads-up panel's Stop) is still known for one of its own.
    std::function<std::vector<ReceivedPress>()> presses;
    // The host-clock times the program's tray icon was activated by a click, the latest last, each as the program
    // heard of it: a tray that draws the icon itself (a StatusNotifier host) shows no window of the program where it
    // is pressed, and tells the program of the click only by this activation, after the release.
    std::function<std::vector<Platform::MediaTime>()> trayActivations;

    bool operator==(const OwnSurfacesNow& other) const {
        return bool(windows) == bool(other.windows) && bool(presses) == bool(other.presses) &&
               bool(trayActivations) == bool(other.trayActivations);
    }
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
    // one is a press on the program, not a click of the take, and the telemetry records none. Windows by X id, own
    // where the server shows them on top at the press; areas in global top-left points, fixed.
    std::vector<uint32_t> ownWindows;
    std::vector<Platform::Rect> ownAreas;
    OwnSurfacesNow ownNow;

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
