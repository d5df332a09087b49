#include "Platform/FileCopying.h"

#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {
namespace {

bool isRegular(const struct stat& info) { return S_ISREG(info.st_mode); }

// Opens a regular file for reading without ever opening anything else: a device or FIFO is told apart by lstat
// before the open (opening some devices has effects of its own), and the descriptor is checked to be the file
// that was looked at.
UniqueFd openRegularFile(const std::filesystem::path& path, LinkPolicy links) {
    struct stat before {};
    int looked = links == LinkPolicy::refuse ? ::lstat(path.c_str(), &before) : ::stat(path.c_str(), &before);
    if (looked != 0) throw FileError("read", path, errno);
    if (S_ISLNK(before.st_mode)) throw FileError("read", path, ELOOP);
    if (!isRegular(before)) throw FileError("read", path, EINVAL);

    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (links == LinkPolicy::refuse ? O_NOFOLLOW : 0);
    UniqueFd fd(::open(path.c_str(), flags));
    if (!fd) throw FileError("read", path, errno);
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) throw FileError("read", path, errno);
    if (!isRegular(opened) || opened.st_ino != before.st_ino || opened.st_dev != before.st_dev)
        throw FileError("read", path, EINVAL);
    return fd;
}

// Copies with copy_file_range where the file system offers it (a reflink costs nothing on btrfs and XFS) and with
// plain reads and writes otherwise.
void copyBytes(int from, int to, const std::filesystem::path& source, const std::filesystem::path& destination) {
    while (true) {
        ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, size_t(1) << 30, 0);
        if (copied == 0) return;
        if (copied > 0) continue;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) break;
        throw FileError("copy", destination, errno);
    }
    std::vector<char> buffer(size_t(1) << 20);
    while (true) {
        ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw FileError("read", source, errno);
        if (got == 0) return;
        writeAll(to, std::string_view(buffer.data(), size_t(got)), destination);
    }
}

void syncFolder(const std::filesystem::path& folder) {
    UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) throw FileError("open folder", folder, errno);
    if (::fsync(fd.get()) != 0 && errno != EINVAL) throw FileError("sync folder", folder, errno);
}

int renameExchange(const std::filesystem::path& first, const std::filesystem::path& second) {
    return ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE);
}

// For file systems without an atomic exchange: the old content moves aside first, so a failure at any step can
// put it back and `target` is never lost.
void swapInTwoSteps(const std::filesystem::path& replacement, const std::filesystem::path& target) {
    auto token = QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
    auto aside = target.parent_path() / ("." + target.filename().string() + "." + token + ".old");
    if (::rename(target.c_str(), aside.c_str()) != 0) throw FileError("move aside", target, errno);
    if (::rename(replacement.c_str(), target.c_str()) != 0) {
        int error = errno;
        ::rename(aside.c_str(), target.c_str());
        throw FileError("replace", target, error);
    }
    if (::rename(aside.c_str(), replacement.c_str()) != 0) throw FileError("move", aside, errno);
}

void swapNames(const std::filesystem::path& replacement, const std::filesystem::path& target) {
    if (renameExchange(replacement, target) == 0) return;
    int error = errno;
    struct stat info {};
    if (error == ENOENT && ::lstat(target.c_str(), &info) != 0) {
        if (::rename(replacement.c_str(), target.c_str()) != 0) throw FileError("move", replacement, errno);
        return;
    }
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) return swapInTwoSteps(replacement, target);
    throw FileError("replace", target, error);
}

} // namespace

bool isRegularFile(const std::filesystem::path& path, LinkPolicy links) {
    struct stat info {};
    int looked = links == LinkPolicy::refuse ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info);
    return looked == 0 && isRegular(info);
}

void copyRegularFile(const std::filesystem::path& source, const std::filesystem::path& destination, LinkPolicy links) {
    UniqueFd from = openRegularFile(source, links);
    UniqueFd to = createExclusive(destination);
    try {
        copyBytes(from.get(), to.get(), source, destination);
        if (::fsync(to.get()) != 0) throw FileError("sync", destination, errno);
        if (::close(to.release()) != 0) throw FileError("close", destination, errno);
    } catch (...) {
        ::unlink(destination.c_str());
        throw;
    }
}

std::string readRegularFile(const std::filesystem::path& path, LinkPolicy links) {
    UniqueFd fd = openRegularFile(path, links);
    std::string contents;
    std::vector<char> buffer(size_t(1) << 16);
    while (true) {
        ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw FileError("read", path, errno);
        if (got == 0) return contents;
        contents.append(buffer.data(), size_t(got));
    }
}

void swapIntoPlace(const std::filesystem::path& replacement, const std::filesystem::path& target) {
    // The new content must be on disk before its name is: otherwise a power cut right after the swap could
    // leave an empty folder where the complete old one was.
    struct stat replacementInfo {};
    if (::lstat(replacement.c_str(), &replacementInfo) == 0 && S_ISDIR(replacementInfo.st_mode))
        syncFolder(replacement);
    swapNames(replacement, target);
    syncFolder(target.parent_path());
}

} // namespace Platform
