#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace Platform {

// The bytes an ordinary user may still write on the volume that holds `folder`, or nothing when the volume
// cannot be asked. Blocks for one file-system call; any thread.
std::optional<int64_t> volumeAvailableBytes(const std::filesystem::path& folder);

} // namespace Platform
