#include "Platform/files/FileWriting.h"

#include "Platform/files/TemporarySibling.h"
#include "Platform/foundation/ElidedName.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

FileError::FileError(std::string operation, std::filesystem::path path, int errorNumber)
    : ErrorOf("could not " + operation + " " + elidedName(path.string(), elidedPathLength) + ": " +
              std::strerror(errorNumber)),
      path_(std::move(path)), errorNumber_(errorNumber) {}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

void syncFolder(const std::filesystem::path& folder) {
    UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) throw FileError("open folder", folder, errno);
    // Some file systems cannot sync a folder at all (EINVAL); there is nothing more to be had from them.
    if (::fsync(fd.get()) != 0 && errno != EINVAL) throw FileError("sync folder", folder, errno);
}

int UniqueFd::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& pathForErrors) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileError("write", pathForErrors, errno);
        }
        bytes.remove_prefix(size_t(written));
    }
}

namespace {

// What a writer gathers before it writes: a few writes for a large document, little memory for any.
constexpr std::size_t pendingBytes = std::size_t(64) << 10;

} // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path, mode_t mode) : path_(std::move(path)) {
    openTemporary(mode);
}

bool stillNamed(const std::filesystem::path& path, int fd) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
           held.st_dev == named.st_dev;
}

// A cleaner may find the temporary between its creation and its lock and take it for abandoned: the writer knows
// by its name no longer leading to the file it holds, and starts again under another name.
void AtomicFileWriter::openTemporary(mode_t mode) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary_ = temporarySibling(path_);
        fd_ = UniqueFd(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd_) throw FileError("create", temporary_, errno);
        while (::flock(fd_.get(), LOCK_EX) != 0)
            if (errno != EINTR) throw FileError("lock", temporary_, errno);
        if (stillNamed(temporary_, fd_.get())) return;
    }
    throw FileError("keep", temporary_, EAGAIN);
}

bool removeAbandonedTemporary(const std::filesystem::path& temporary) {
    UniqueFd fd(::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
    // Removed by name while the lock is held: the name must still be the file locked.
    return stillNamed(temporary, fd.get()) && ::unlink(temporary.c_str()) == 0;
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_) ::unlink(temporary_.c_str());
}

void AtomicFileWriter::write(std::string_view bytes) {
    if (pending_.size() + bytes.size() > pendingBytes) flush();
    if (bytes.size() >= pendingBytes)
        writeAll(fd_.get(), bytes, temporary_);
    else
        pending_.append(bytes);
}

void AtomicFileWriter::flush() {
    writeAll(fd_.get(), pending_, temporary_);
    pending_.clear();
}

void AtomicFileWriter::commit() {
    flush();
    if (::fsync(fd_.get()) != 0) throw FileError("sync", temporary_, errno);
    // Renamed while still locked: until the name is gone, the temporary is a save under way.
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) throw FileError("replace", path_, errno);
    committed_ = true;
    if (::close(fd_.release()) != 0) throw FileError("close", path_, errno);
    syncFolder(path_.parent_path());
}

void writeAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    AtomicFileWriter writer(path, mode);
    writer.write(bytes);
    writer.commit();
}

void writeAtomicallyPrivate(const std::filesystem::path& path, std::string_view bytes) {
    writeAtomically(path, bytes, 0600);
}

UniqueFd createExclusive(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd) throw FileError("create", path, errno);
    return fd;
}

void createExclusive(const std::filesystem::path& path, std::string_view bytes) {
    UniqueFd fd = createExclusive(path);
    writeAll(fd.get(), bytes, path);
}

void replaceWithoutFollowing(const std::filesystem::path& path, std::string_view bytes) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd) throw FileError("write", path, errno);
    writeAll(fd.get(), bytes, path);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw FileError("read", path, errno ? errno : ENOENT);
    std::ostringstream contents;
    contents << stream.rdbuf();
    if (stream.bad()) throw FileError("read", path, errno);
    return std::move(contents).str();
}

} // namespace Platform
