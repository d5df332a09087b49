#include "Platform/FileWriting.h"
#include "Platform/PrivateFileWriting.h"

#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace Platform {
namespace {

std::filesystem::path temporarySibling(const std::filesystem::path& path) {
    auto token = QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
    return path.parent_path() / ("." + path.filename().string() + "." + token + ".tmp");
}

// A temporary file beside the target, synced, renamed over it, and the folder synced.
void writeAtomicallyWithMode(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    auto temporary = temporarySibling(path);
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd) throw FileError("create", temporary, errno);
    try {
        writeAll(fd.get(), bytes, temporary);
        if (::fsync(fd.get()) != 0) throw FileError("sync", temporary, errno);
        if (::close(fd.release()) != 0) throw FileError("close", temporary, errno);
        if (::rename(temporary.c_str(), path.c_str()) != 0) throw FileError("replace", path, errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    syncFolder(path.parent_path());
}

} // namespace

FileError::FileError(std::string operation, std::filesystem::path path, int errorNumber)
    : ErrorOf("could not " + operation + " " + path.string() + ": " + std::strerror(errorNumber)),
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

void writeAtomically(const std::filesystem::path& path, std::string_view bytes) {
    writeAtomicallyWithMode(path, bytes, 0644);
}

void writeAtomicallyPrivate(const std::filesystem::path& path, std::string_view bytes) {
    writeAtomicallyWithMode(path, bytes, 0600);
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
