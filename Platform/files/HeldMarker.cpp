#include "Platform/files/HeldMarker.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Platform {
namespace {

// Tries this many times when a finder removes the marker between its opening and its lock.
constexpr int lostNameAttempts = 16;

// The marker locked, or an empty descriptor when a finder removed it before it was locked.
UniqueFd lockedMarker(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd) {
        // A new marker: a finder that came upon it before its lock holds it only while it settles it.
        while (::flock(fd.get(), LOCK_EX) != 0)
            if (errno != EINTR) throw FileError("lock", path, errno);
    } else {
        if (errno != EEXIST) throw FileError("write", path, errno);
        // No O_TRUNC: an existing marker is emptied only once its lock is ours, so a live one survives.
        fd = UniqueFd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (!fd && errno == ENOENT) return fd;
        if (!fd) throw FileError("write", path, errno);
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) throw FileError("lock", path, errno);
    }
    return stillNamed(path, fd.get()) ? std::move(fd) : UniqueFd();
}

} // namespace

HeldMarker HeldMarker::write(const std::filesystem::path& path, std::string_view content) {
    UniqueFd fd;
    // A finder may take over and remove a marker between its opening and its lock: then it is made again.
    for (int attempt = 0; attempt < lostNameAttempts && !fd; ++attempt) fd = lockedMarker(path);
    if (!fd) throw FileError("keep", path, EAGAIN);
    if (::ftruncate(fd.get(), 0) != 0) throw FileError("write", path, errno);
    writeAll(fd.get(), content, path);
    if (::fsync(fd.get()) != 0) throw FileError("sync", path, errno);
    syncFolder(path.parent_path());
    return HeldMarker(std::move(fd), path);
}

std::optional<HeldMarker> HeldMarker::takeOverIfFree(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // Locked: its work is running. Removed while being locked: another finder settled it.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !stillNamed(path, fd.get())) return std::nullopt;
    return HeldMarker(std::move(fd), path);
}

bool HeldMarker::isHeld(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return false;
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) return false; // released when fd closes
    return errno == EWOULDBLOCK;
}

} // namespace Platform
