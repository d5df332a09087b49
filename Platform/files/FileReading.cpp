#include "Platform/files/FileReading.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

RegularFileReader::RegularFileReader(const std::filesystem::path& path, LinkPolicy links, std::size_t maxBytes)
    : path_(path), fd_(openRegularFile(path, links)), maxBytes_(maxBytes) {
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0) throw FileError("read", path_, errno);
    if (std::size_t(info.st_size) > maxBytes_) throw FileError("read", path_, EFBIG);
    size_ = std::size_t(info.st_size);
}

bool RegularFileReader::readMore(std::string& text, std::size_t room) {
    const std::size_t had = text.size();
    text.resize(had + room);
    while (true) {
        ssize_t got = ::read(fd_.get(), text.data() + had, room);
        if (got < 0 && errno == EINTR) continue;
        text.resize(had + std::size_t(std::max<ssize_t>(got, 0)));
        if (got < 0) throw FileError("read", path_, errno);
        // The file may grow while it is read; the cap holds for what is read, not only for what stat said.
        if (read_ + std::size_t(got) > maxBytes_) throw FileError("read", path_, EFBIG);
        read_ += std::size_t(got);
        return got > 0;
    }
}

std::string RegularFileReader::rest() {
    std::string contents;
    // Room for the file as it stands, so that a large one is not copied at every doubling of the text as it grows
    // (a 500 MB track once passed through 256 MB of copies and held both halves at the last), and for the last read,
    // which finds the end.
    constexpr std::size_t piece = std::size_t(1) << 16;
    contents.reserve(size_ - std::min(read_, size_) + piece);
    while (readMore(contents, piece)) {
    }
    return contents;
}

void RegularFileReader::rewind() {
    if (::lseek(fd_.get(), 0, SEEK_SET) != 0) throw FileError("read", path_, errno);
    read_ = 0;
}

std::string readRegularFile(const std::filesystem::path& path, LinkPolicy links, std::size_t maxBytes) {
    return RegularFileReader(path, links, maxBytes).rest();
}

} // namespace Platform
