#pragma once

// What a screen stream hands its owner, whichever road the pictures take: the X server's (X11ScreenStream) or the
// desktop portal's over PipeWire (PortalScreenStream). Both tick on the same kind of frame clock, on the owner's
// serial queue, and deliver the same samples, so the recorder behind them is one.

#include "Platform/foundation/Error.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/foundation/PixelBuffer.h"

#include <cstdint>
#include <exception>
#include <functional>

namespace Platform {

struct ScreenSample {
    enum class Status { complete, idle };
    Status status = Status::idle;
    PixelBuffer pixels; // complete samples only
    // The tick of the stream's frame clock the sample was taken on: whole frame intervals from the stream's start
    // on the host clock, at most one interval before the copy, and later than the tick of every sample before it.
    MediaTime hostTime;
};

// The stream ended by itself: the display went away, the recorded window was closed, the desktop ended the sharing.
class ScreenStreamError : public ErrorOf<ScreenStreamError> {
public:
    using ErrorOf::ErrorOf;
};

// What a stream did so far: `ticks` that ran, and ticks that fell due while the queue was busy and were merged into
// a later one (`mergedTicks`), so ticks + mergedTicks is the number of frame intervals the stream has been running.
struct ScreenStreamStatistics {
    int64_t ticks = 0;
    int64_t completeSamples = 0;
    int64_t mergedTicks = 0;
};

// Each sample, and the one error that ends a stream, both on the owner's queue.
using ScreenSampleHandler = std::function<void(ScreenSample)>;
using ScreenStreamStopHandler = std::function<void(std::exception_ptr)>;

} // namespace Platform
