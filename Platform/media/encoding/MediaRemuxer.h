#pragma once

#include "Platform/media/encoding/MediaMuxer.h"

#include <filesystem>

namespace Platform {

// Copies every video, audio and subtitle stream of a movie, packet for packet, into a new MPEG-4 family file with
// its index up front so the file can start playing while it downloads. Nothing is decoded. `destination` is
// overwritten: callers hand it a temporary name of their own. Blocks on the disk; throws MediaError.
void remuxMovie(const std::filesystem::path& source, const std::filesystem::path& destination,
                MediaMuxer::Container container);

} // namespace Platform
