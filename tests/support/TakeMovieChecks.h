#pragma once

// What a take's movie must be to the tools that read it, finished or cut off by a kill: every video frame stands a
// whole number of frame intervals after the first, ffprobe reads the take's frame rate, and ffmpeg decodes the
// whole movie, sound included, without a complaint. Checked with GoogleTest expectations.

#include <filesystem>

namespace TestSupport {

void expectFramesOnTheTakesTicks(const std::filesystem::path& movie, int frameRate);

// How long a finished movie's video lasts, as the file says, in seconds; 0 without video. (Of a cut-off file ffprobe
// guesses the length from its size.)
double videoSeconds(const std::filesystem::path& movie);
// Where the movie's last video frame stands, in seconds; 0 without video. Read off a cut-off file too.
double lastFrameSeconds(const std::filesystem::path& movie);

} // namespace TestSupport
