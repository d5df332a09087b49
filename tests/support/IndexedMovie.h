#pragma once

// A movie whose every frame shows its own number, so a test can tell exactly which source frame a reader gave:
// the frame index as a row of 12 black-or-white bars (most significant bit left) across the middle of the
// picture, with an optional 440 Hz tone. Written with the system's own encoders and muxer, deterministic.

#include <QImage>

#include <filesystem>

namespace TestSupport {

struct IndexedMovie {
    int width = 320;
    int height = 180;
    int frameRate = 30;
    int frames = 90;
    bool tone = false;     // a 440 Hz tone at half scale, mono, 48 kHz, as long as the video
    int keyFrameEvery = 1; // seconds
};

void writeIndexedMovie(const std::filesystem::path& path, IndexedMovie movie);

// The index an upright frame of such a movie shows; -1 when the picture holds no readable index.
int frameIndex(const QImage& frame);

} // namespace TestSupport
