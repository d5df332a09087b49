#pragma once

#include <cstdint>

namespace Platform {

// Where a buffer of audio goes on a track that must stay continuous and in step with its time line. All values are
// in sample frames of the track's rate.
struct AudioPlacement {
    std::int64_t silenceFrames = 0; // silence to write before the buffer
    std::int64_t skippedFrames = 0; // frames to drop from the buffer's start (all of them: drop the buffer)

    bool operator==(const AudioPlacement&) const = default;
};

// Places `frameCount` frames that belong at `position` on a track whose next frame goes at `expected`. A
// difference of up to `tolerance` is clock jitter: the buffer follows on. A later buffer is preceded by silence up
// to its position; an earlier one loses the frames that overlap the track (or lie before its start).
AudioPlacement placeAudio(std::int64_t expected, std::int64_t position, std::int64_t frameCount,
                          std::int64_t tolerance);

} // namespace Platform
