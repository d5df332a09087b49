#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace Platform {

// Free space of the volume that holds (or will hold) a path. Blocks on one statvfs call per existing ancestor
// looked at; safe from any thread; never throws.
struct VolumeSpace {
    // The path itself when something exists there, else its nearest existing ancestor; the root when nothing
    // above exists. A relative path is taken from the current folder.
    static std::filesystem::path nearestExistingAncestor(const std::filesystem::path& path);

    // Bytes an unprivileged process may still write on the volume of `nearestExistingAncestor(path)` (the
    // blocks left after the root reserve); nullopt when the volume cannot be queried.
    static std::optional<int64_t> availableBytes(const std::filesystem::path& path);
};

} // namespace Platform
