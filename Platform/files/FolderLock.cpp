#include "Platform/files/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>

namespace Platform {

std::optional<FolderLock> FolderLock::tryLock(const std::filesystem::path& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    return FolderLock(std::move(fd));
}

} // namespace Platform
