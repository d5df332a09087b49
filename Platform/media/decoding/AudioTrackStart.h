#pragma once

// Where an audio track begins on its file's time line, as the container states it (an MP4 edit list that delays
// the track, a stream start time). Blocks on reading the file's header and first packets; safe from any thread.

#include <filesystem>
#include <optional>

namespace Platform {

// Seconds at which audio track `audioTrackIndex` (counted from 0 among the file's audio tracks) begins; nullopt
// when the file cannot be opened, has no such track or states no start. Never throws.
std::optional<double> audioTrackStartSeconds(const std::filesystem::path& file, int audioTrackIndex);

} // namespace Platform
