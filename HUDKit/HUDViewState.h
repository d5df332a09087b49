#pragma once

// What the heads-up panel shows while a take runs: a plain value, rebuilt by the recorder model ten times a second
// from the take's phase, its recorded time and the microphone's level. The panel's view draws only this.

#include "CaptureEngine/Coordinator/RecordingCoordinator.h"

#include <string>

namespace HUDKit {

struct HUDViewState {
    enum class Mode { recording, paused };

    bool visible = false;
    Mode mode = Mode::recording;
    std::string elapsedText = "0:00";
    bool micMeterVisible = false;
    double micLevel = 0; // as the level monitor reports it, nominally 0 to 1; never clamped here
    bool micInputMissing = false;

    // Visible exactly while the take records or is paused. The meter and the "No input detected" chip exclude
    // each other, and neither shows without the microphone or while hidden.
    static HUDViewState make(CaptureEngine::RecordingCoordinator::Phase phase, double elapsedSeconds, bool micOn,
                             double micLevel, bool micInputMissing);
    static const HUDViewState hidden;

    // "m:ss" of the whole seconds (truncated), minutes never folded into hours: 3,725 s read "62:05". Negative,
    // NaN and times beyond the 64-bit range read "0:00" (the recorder's clock never gives them).
    static std::string timeText(double seconds);

    bool operator==(const HUDViewState&) const = default;
};

} // namespace HUDKit
