#include "Platform/files/FileMoving.h"

#include "Platform/files/FileWriting.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace Platform {

void moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    int error = errno;
    if (error != EINVAL && error != ENOSYS) throw FileError("move", from, error);
    // A link fails with EEXIST rather than replacing, which is the whole point.
    if (::link(from.c_str(), to.c_str()) != 0) throw FileError("move", from, errno);
    if (::unlink(from.c_str()) != 0) {
        error = errno;
        ::unlink(to.c_str());
        throw FileError("move", from, error);
    }
}

} // namespace Platform
