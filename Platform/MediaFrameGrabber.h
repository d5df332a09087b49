#pragma once

// One picture from a movie, as a viewer would see it.

#include <QImage>

#include <filesystem>

namespace Platform {

// A frame wanted at `time` (seconds on the movie's time line); any frame shown from `time - toleranceBefore`
// to `time + toleranceAfter` will do.
struct FrameRequest {
    double time = 0;
    double toleranceBefore = 0;
    double toleranceAfter = 0;
};

// The frame of the movie's first video track whose presentation time lies in the request's window and is
// closest to its time, converted to 32-bit RGB and turned upright by the track's display matrix. Decodes, so it
// blocks: call it off the main thread. Throws MediaAssetError when the movie cannot be read or decoded or no
// frame lies in the window.
QImage uprightVideoFrame(const std::filesystem::path& movie, FrameRequest request);

} // namespace Platform
