#pragma once

#include "Platform/foundation/MediaTime.h"
#include "Platform/foundation/PixelBuffer.h"

#include <QCoroTask>

namespace CaptureEngine {

// What the facecam capture needs of its movie writer: the take's fragmented movie writer in its facecam
// configuration (QuickTime, one H.264 track, no audio, no colour tags, 30 frames per second expected, the
// take's pause clock), or a stand-in in tests.
class FacecamMovieWriting {
public:
    virtual ~FacecamMovieWriting() = default;

    // Adds one frame shown at the host-clock time `hostTime`; must run on the writer's queue. The writer may drop
    // the frame (paused, busy, not later than the last one). Throws once the writer has failed.
    virtual void append(const Platform::PixelBuffer& frame, Platform::MediaTime hostTime) = 0;
    // The retimed time of the movie's first frame; invalid until a frame is in the movie. Waits for the queue
    // (runs at once on it).
    virtual Platform::MediaTime sessionStartTime() const = 0;
    // Ends the movie; a second call returns at once. Throws the writer's error.
    virtual QCoro::Task<void> finish() = 0;
};

} // namespace CaptureEngine
