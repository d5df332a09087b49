#include "Platform/files/FileReading.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {

bool isRegularFile(const std::filesystem::path& path, LinkPolicy links) {
    struct stat info {};
    int looked = links == LinkPolicy::refuse ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info);
    return looked == 0 && S_ISREG(info.st_mode);
}

UniqueFd openRegularFile(const std::filesystem::path& path, LinkPolicy links) {
    struct stat before {};
    int looked = links == LinkPolicy::refuse ? ::lstat(path.c_str(), &before) : ::stat(path.c_str(), &before);
    if (looked != 0) throw FileError("read", path, errno);
    if (S_ISLNK(before.st_mode)) throw FileError("read", path, ELOOP);
    if (!S_ISREG(before.st_mode)) throw FileError("read", path, EINVAL);

    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (links == LinkPolicy::refuse ? O_NOFOLLOW : 0);
    UniqueFd fd(::open(path.c_str(), flags));
    if (!fd) throw FileError("read", path, errno);
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) throw FileError("read", path, errno);
    if (!S_ISREG(opened.st_mode) || opened.st_ino != before.st_ino || opened.st_dev != before.st_dev)
        throw FileError("read", path, EINVAL);
    return fd;
}

std::string readRegularFile(const std::filesystem::path& path, LinkPolicy links, std::size_t maxBytes) {
    UniqueFd fd = openRegularFile(path, links);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError("read", path, errno);
    if (std::size_t(info.st_size) > maxBytes) throw FileError("read", path, EFBIG);
    std::string contents;
    // Room for the file as it stands, so that a large one is not copied at every doubling of the text as it grows
    // (a 500 MB track once passed through 256 MB of copies and held both halves at the last).
    contents.reserve(std::size_t(info.st_size));
    std::vector<char> buffer(size_t(1) << 16);
    while (true) {
        ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw FileError("read", path, errno);
        if (got == 0) return contents;
        // The file may grow while it is read; the cap holds for what is read, not only for what stat said.
        if (contents.size() + size_t(got) > maxBytes) throw FileError("read", path, EFBIG);
        contents.append(buffer.data(), size_t(got));
    }
}

} // namespace Platform
