#pragma once

#include <QCoroTask>

#include <cstdint>

namespace CaptureEngine {

// The two things a screen capturer asks of its capture stream. The X11 stream conforms; tests run a capturer over
// a substitute. Neither call is bound to a thread; each suspends until the stream has done it and throws its error.
class StreamControlling {
public:
    virtual ~StreamControlling() = default;
    virtual QCoro::Task<void> startCapture() = 0;
    virtual QCoro::Task<void> stopCapture() = 0;
    // The next frame is copied whole even if nothing changed (a frame was lost on the way). Any thread.
    virtual void copyWholeFrameNextTick() {}
    // Frame ticks merged into later ones because the stream's queue was busy. Any thread.
    virtual int64_t mergedTicks() const { return 0; }
    // Frame ticks that made no frame: the screen showed nothing new, or could not be read. Any thread.
    virtual int64_t unchangedTicks() const { return 0; }
};

} // namespace CaptureEngine
