#pragma once

// A copy of a frame holding only what changed since the frame before it (`PixelBuffer::changes`) and the pixels
// around the change that its conversion to YUV reads, in memory the system maps only where it is written. A live
// writer queues such copies of the frames that wait behind a busy encoder (its first frames on a loaded machine):
// a backlog of a mostly still screen then holds what changed rather than a whole picture per frame, and each whole
// picture goes back to the screen's pool at once, so no frame need be dropped to keep the take's memory down.
//
// The copy reads as black outside what it holds (`isCopy` tells it from a whole frame): only the encoder's converter
// takes it, right after the frame before it, and converts the same rows into the same bytes as from the whole frame.

#include "Platform/foundation/PixelBuffer.h"

#include <cstddef>

namespace Platform {

struct ChangedRowsCopy {
    PixelBuffer frame;     // invalid when no copy was made
    std::size_t bytes = 0; // the memory the copy holds

    // No copy of a frame that tells no changes, or whose change covers so much of it that a copy would save little
    // (the frame is then queued as it is).
    static ChangedRowsCopy of(const PixelBuffer& frame);
    // Whether `frame` is such a copy.
    static bool isCopy(const PixelBuffer& frame);

    struct Unmap; // the copy's memory goes back to the system with the frame's last owner
};

} // namespace Platform
