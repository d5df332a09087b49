#include "Platform/VolumeSpace.h"

#include <sys/statvfs.h>

namespace Platform {

std::optional<int64_t> volumeAvailableBytes(const std::filesystem::path& folder) {
    struct statvfs volume {};
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &volume) != 0) return std::nullopt;
    // f_bavail leaves out the blocks reserved for the superuser, which a recording could never use.
    return int64_t(volume.f_bavail) * int64_t(volume.f_frsize);
}

} // namespace Platform
