#pragma once

// The pictures of a screen-sharing PipeWire stream (the ScreenCast portal's), as they arrive: the newest picture
// and the pointer's place beside it, read by the frame clock of the take whenever it ticks.
//
// A sharing stream sends a picture only when the screen changes, so there may be none for a long time; the
// reader then keeps showing the last one. Pictures come in shared-memory buffers, or in DMA-BUFs where the server
// offers them and they can be mapped; each is copied into a buffer of its own (BGRA) as it arrives, so PipeWire
// gets its buffer back at once.
//
// The stream runs on a PipeWire thread loop of its own. Every member may be called from any thread; the
// constructor and the destructor block for a few round trips.

#include "Platform/files/FileWriting.h"
#include "Platform/foundation/Error.h"
#include "Platform/foundation/PixelBuffer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace Platform {

class PipeWireStreamError : public ErrorOf<PipeWireStreamError> {
public:
    using ErrorOf::ErrorOf;
};

class PipeWireScreenFrames {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };
    // Where the pointer is, in the stream's pixels, with its hot spot applied.
    struct Pointer {
        int x = 0;
        int y = 0;
    };

    // Connects over `remote` (the portal's PipeWire connection) to the stream `node`. Throws PipeWireStreamError.
    PipeWireScreenFrames(UniqueFd remote, uint32_t node);
    ~PipeWireScreenFrames();
    PipeWireScreenFrames(const PipeWireScreenFrames&) = delete;
    PipeWireScreenFrames& operator=(const PipeWireScreenFrames&) = delete;

    // The pictures' size once the stream has agreed on a format; nullopt when it has not within `limit`.
    std::optional<Size> waitForSize(std::chrono::milliseconds limit);
    // Waits for the first picture; false when none came within `limit`.
    bool waitForPicture(std::chrono::milliseconds limit);
    // The newest picture when it came after the last one taken, else nullopt.
    std::optional<PixelBuffer> takeNewPicture();
    // The pointer's last place in the stream (pointer metadata only); nullopt before any, or while it is off the
    // shared screen.
    std::optional<Pointer> pointer() const;
    // Why the stream ended, when it did.
    std::optional<std::string> failure() const;
    // Pictures that arrived so far.
    int64_t pictureCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
