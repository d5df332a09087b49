#include "Platform/files/VolumeSpace.h"

#include <limits>
#include <sys/statvfs.h>
#include <system_error>

namespace Platform {

std::filesystem::path VolumeSpace::nearestExistingAncestor(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path current = std::filesystem::absolute(path, error).lexically_normal();
    if (error) current = path.lexically_normal();
    // A dangling link counts as nothing being there: the volume that matters is the one the link's folder is on.
    while (!std::filesystem::exists(current, error) && current.has_relative_path()) {
        auto parent = current.parent_path();
        if (parent == current) break;
        current = parent;
    }
    return current;
}

std::optional<int64_t> VolumeSpace::availableBytes(const std::filesystem::path& path) {
    struct statvfs volume {};
    if (::statvfs(nearestExistingAncestor(path).c_str(), &volume) != 0) return std::nullopt;
    unsigned __int128 bytes = (unsigned __int128)volume.f_bavail * volume.f_frsize;
    constexpr auto largest = std::numeric_limits<int64_t>::max();
    return bytes > (unsigned __int128)largest ? largest : int64_t(bytes);
}

} // namespace Platform
