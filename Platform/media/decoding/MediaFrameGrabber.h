#pragma once

// One picture from a movie, as a viewer would see it. Decodes, so it blocks: call it off the main thread. Safe
// from any thread; never throws.

#include <QImage>

#include <filesystem>
#include <optional>

namespace Platform {

// A frame wanted at `time` (seconds on the movie's time line); any frame shown from `time - toleranceBefore`
// to `time + toleranceAfter` will do.
struct FrameRequest {
    double time = 0;
    double toleranceBefore = 0;
    double toleranceAfter = 0;
};

// The frame of the movie's first video track whose presentation time lies in the request's window and is
// closest to its time, as 32-bit RGB turned upright by the track's display matrix. nullopt when the movie
// cannot be read or decoded or no frame lies in the window, and when its picture is larger than
// Platform::FrameSizeLimit takes, which is decoded under DecoderPictureLimit and never made (the warning logged
// says how large it is).
std::optional<QImage> uprightVideoFrame(const std::filesystem::path& movie, FrameRequest request);

} // namespace Platform
