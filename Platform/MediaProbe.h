#pragma once

// Questions asked of a movie file without playing it. Every function blocks on reading the file (use it off the
// main thread), is safe from any thread and never throws.

#include <filesystem>
#include <optional>

namespace Platform {

// The movie's length in seconds: from the start of its earliest packet to the end of its latest, across all
// streams. Measured from the packets rather than taken from the header, because a fragmented movie cut off by a
// crash or a full disk can declare more than reached the disk. nullopt when the file cannot be opened or holds
// no timed packet; never negative.
std::optional<double> probeDurationSeconds(const std::filesystem::path& path);

} // namespace Platform
