#pragma once

// Records where the pointer is and where it clicks while a take runs, for the editor's drawn cursor, zooms and
// click effects (the stream itself is captured without the cursor).
//
// All sampling, polling and click handling runs on the recorder's own queue, "pallimor.telemetry", which alone
// touches the records (a CursorTelemetryLog): a 60 Hz timer samples the pointer; click events from the click
// source are moved onto the queue as they arrive; without a working click source a 4 ms poller watches the two
// buttons instead, so a click shorter than a sample interval is still caught. Whether a press was on the program's
// own surfaces is asked on a queue of its own, "pallimor.presses", and the answer moved back: the X server's round
// trips it takes, slow on a loaded desktop, never hold up a sample. Times are host-clock times mapped onto the take's
// time line by its pause clock; the file's times count from the screen movie's first frame.
//
// Calling order: construct, `start()` once, `stop()` once, then `clickDiagnostics()`, `payload()` and `writeFile()`
// as often as needed. All but `start()` wait on the queue, so none of them may be called from
// the pointer source, the live region or a click handler. Destroying a started recorder stops it.

#include "CaptureEngine/Foundation/PauseClock.h"
#include "CaptureEngine/Pointer/ClickDiagnostics.h"
#include "CaptureEngine/Pointer/ClickEvents.h"
#include "CaptureEngine/Pointer/CursorTelemetryLog.h"
#include "Platform/foundation/CursorTelemetry.h"
#include "Platform/foundation/Geometry.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/foundation/SerialQueue.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace CaptureEngine {

class CursorTelemetryRecorder {
public:
    using Snapshot = CursorTelemetrySnapshot;
    // Called on the queue once per tick, once per poll, and at a press event when presses are judged.
    using PointerSource = CursorTelemetryLog::PointerSource;
    // Called on the queue once per tick: where the captured region is now (window takes).
    using LiveRegion = CursorTelemetryLog::LiveRegion;
    // Whether a press was on the program's own surfaces (then it is no click): called on the presses' queue, once
    // for each press, as the press is first seen. The tray's activations are read on the recorder's queue.
    using OwnPresses = CursorTelemetryLog::OwnPresses;

    // `region` is the captured region in global top-left points, fixed for the take. Without a pointer source the
    // system pointer is read; without a click source, and only when the pointer source is missing too, clicks come
    // from a SystemClickEventSource. A recorder given a pointer source and no click source always polls. The
    // records go to disk as they come, in `recordsFolder` (the take's folder; empty: the temporary folder).
    explicit CursorTelemetryRecorder(Platform::Rect region, LiveRegion liveRegion = {}, PointerSource source = {},
                                     std::shared_ptr<PauseClock> pauseClock = {},
                                     std::shared_ptr<ClickEventSource> clickEvents = {},
                                     std::filesystem::path recordsFolder = {}, OwnPresses ownPresses = {});
    ~CursorTelemetryRecorder();
    CursorTelemetryRecorder(const CursorTelemetryRecorder&) = delete;
    CursorTelemetryRecorder& operator=(const CursorTelemetryRecorder&) = delete;

    // Starts the click source (blocking for its set-up) and the timers; the first sample is taken at once.
    void start();
    // Stops the click source and the timers, and returns once any tick or click handling under way has finished and
    // every press seen has been answered and has become a click or none. Calling it again does nothing.
    void stop();

    ClickDiagnostics clickDiagnostics() const;
    // The file's content for a movie whose first frame is at `videoStart` on the recording time line (the screen
    // writer's session start), whole in memory (a short take's, or a test's). An invalid time gives the region's
    // size with no samples and no clicks.
    Platform::CursorTelemetryPayload payload(Platform::MediaTime videoStart) const;
    // The same content written to `path` a record at a time, so a long take's file costs no more memory than a
    // short one's. Throws Platform::FileError, and std::runtime_error when records were lost during the take.
    void writeFile(Platform::MediaTime videoStart, const std::filesystem::path& path) const;

    const Platform::Rect& region() const { return region_; }

    // The system pointer: its position in global top-left points and the left and right button states, over a
    // connection of its own opened on first use; (0, 0) with no button down when the X server cannot be reached.
    static PointerSource systemPointerSource();

private:
    // The queues and what they confine; click handlers and the presses' queue hold it weakly.
    struct Core {
        explicit Core(CursorTelemetryLog log) : log(std::move(log)) {}
        CursorTelemetryLog log;                            // touched on the queue only
        Platform::SerialQueue queue{"pallimor.telemetry"}; // destroyed before the log: no task outlives it
        Platform::SerialQueue presses{"pallimor.presses"}; // destroyed first
    };

    bool startClickSource();
    // Asks `onSurfaces` about each press on the presses' queue, the answer going back to the log on its own.
    void askOwnPresses(OwnPresses ownPresses);

    Platform::Rect region_;
    std::shared_ptr<ClickEventSource> clickEvents_;
    std::shared_ptr<Core> core_;
    Platform::SerialQueue::Timer timer_;       // set by start(), cancelled by stop()
    Platform::SerialQueue::Timer buttonTimer_; // polling mode only
    bool started_ = false;
    bool stopped_ = false;
};

} // namespace CaptureEngine
