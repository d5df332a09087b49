#pragma once

// A movie whose every frame shows its own number, so a test can tell exactly which source frame a reader gave:
// the frame index as a row of 12 black-or-white bars (most significant bit left) across the middle of the
// picture, with an optional 440 Hz tone. Written with the system's own encoders and muxer, deterministic.

#include <QImage>

#include <filesystem>
#include <vector>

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

// Copies of a one-second indexed movie whose picture starts a little after the movie, as other programs write them:
// an MP4 shifted by 7 ms, a MOV whose picture starts 40 ms after its sound, and a fragmented MP4 with B-frames (66 ms
// in).
std::vector<std::filesystem::path> writeLateStartingMovies(const std::filesystem::path& folder);

// A take as the recorder writes it (its movie writer, fragmented MP4 at a nominal 30 fps), frame i shown from
// `frameSeconds[i]` on; the times must increase from 0.
struct IndexedTake {
    std::filesystem::path path;
    std::vector<double> frameSeconds;
};
void writeIndexedTake(const IndexedTake& take, int width = 320, int height = 180);

// A shared take of 8 s, made once per test executable; treat it as read-only. Its screen stands still for 5 s,
// one frame a second as the recorder's heartbeat sends (frames 0 to 4), then moves for 3 s: a frame every 1/30 s,
// each a few milliseconds off that beat as a capture timer's ticks are (frames 5 to 94, the first at 5 s).
const IndexedTake& stillThenMovingTake();
constexpr int stillThenMovingFirstMovingFrame = 5;

// The index an upright frame of such a movie shows; -1 when the picture holds no readable index.
int frameIndex(const QImage& frame);

} // namespace TestSupport
