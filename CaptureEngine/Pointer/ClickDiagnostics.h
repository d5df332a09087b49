#pragma once

namespace CaptureEngine {

// How a take's clicks were captured; handed on with the take's artifacts.
struct ClickDiagnostics {
    // Clicks came from the system's click events rather than from polling the buttons.
    bool fromSystemEvents = false;
    // With events: clicks released less than one sample interval (1/60 s) after their press. With polling: sample
    // ticks at which a press the poller caught had already been released.
    int shortClicks = 0;

    bool operator==(const ClickDiagnostics&) const = default;
};

} // namespace CaptureEngine
