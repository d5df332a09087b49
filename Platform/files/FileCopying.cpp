#include "Platform/files/FileCopying.h"

#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {
namespace {

// Copies `length` bytes from `offset` with copy_file_range where the file system offers it (a reflink costs nothing on
// btrfs and XFS) and with plain reads and writes otherwise.
void copyRange(int from, int to, off_t offset, off_t length, const std::filesystem::path& source,
               const std::filesystem::path& destination) {
    off_t end = offset + length;
    bool ranged = true;
    while (offset < end) {
        if (ranged) {
            off_t in = offset, out = offset;
            ssize_t copied = ::copy_file_range(from, &in, to, &out, size_t(std::min<off_t>(end - offset, 1 << 30)), 0);
            if (copied > 0) {
                offset += copied;
                continue;
            }
            if (copied == 0) return; // the source got shorter: what is left is the hole the final size makes
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL)
                throw FileError("copy", destination, errno);
            ranged = false;
        }
        std::vector<char> buffer(size_t(std::min<off_t>(end - offset, off_t(1) << 20)));
        ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw FileError("read", source, errno);
        if (got == 0) return;
        if (::lseek(to, offset, SEEK_SET) < 0) throw FileError("seek", destination, errno);
        writeAll(to, std::string_view(buffer.data(), size_t(got)), destination);
        offset += got;
    }
}

off_t sizeOf(int fd, const std::filesystem::path& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw FileError("read", path, errno);
    return info.st_size;
}

// Calls `region(offset, length)` for each stretch of data of the file open as `fd`, `size` bytes long, in order,
// skipping its holes; a file system that cannot tell holes has one region, the whole file.
template <typename Region>
void forEachDataRegion(int fd, off_t size, Region region) {
    off_t offset = 0;
    while (offset < size) {
        off_t data = ::lseek(fd, offset, SEEK_DATA);
        if (data < 0 && errno == ENXIO) break; // only a hole is left
        if (data < 0) data = offset;           // no hole reporting here: straight through
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0) hole = size;
        region(data, std::max<off_t>(std::min(hole, size) - data, 0));
        offset = std::min(hole, size);
    }
}

// Copies the data of a sparse file region by region and leaves its holes as holes, so a file that claims gigabytes
// but holds kilobytes takes kilobytes again.
void copyBytes(int from, int to, const std::filesystem::path& source, const std::filesystem::path& destination) {
    const off_t size = sizeOf(from, source);
    forEachDataRegion(from, size,
                      [&](off_t offset, off_t length) { copyRange(from, to, offset, length, source, destination); });
    if (::ftruncate(to, size) != 0) throw FileError("copy", destination, errno);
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

// Every byte of `from` in `to`, on the disk before it returns.
void copySynced(int from, int to, const std::filesystem::path& source, const std::filesystem::path& destination) {
    copyBytes(from, to, source, destination);
    if (::fsync(to) != 0) throw FileError("sync", destination, errno);
}

} // namespace

void copyRegularFile(const std::filesystem::path& source, const std::filesystem::path& destination, LinkPolicy links) {
    UniqueFd from = openRegularFile(source, links);
    UniqueFd to = createExclusive(destination);
    try {
        copySynced(from.get(), to.get(), source, destination);
        if (::close(to.release()) != 0) throw FileError("close", destination, errno);
    } catch (...) {
        ::unlink(destination.c_str());
        throw;
    }
}

void copyRegularFile(const std::filesystem::path& source, int destination, const std::filesystem::path& destinationPath,
                     LinkPolicy links) {
    UniqueFd from = openRegularFile(source, links);
    copySynced(from.get(), destination, source, destinationPath);
}

std::int64_t copiedBytes(const std::filesystem::path& source, LinkPolicy links) {
    UniqueFd from = openRegularFile(source, links);
    std::int64_t bytes = 0;
    forEachDataRegion(from.get(), sizeOf(from.get(), source), [&](off_t, off_t length) { bytes += length; });
    return bytes;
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
