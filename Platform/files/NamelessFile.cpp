#include "Platform/files/NamelessFile.h"

#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Platform {
namespace {

// Tries this many fresh hidden names before a clash is taken for a failure.
constexpr int hiddenNameAttempts = 16;

// ".pallimor-<16 hex digits>": short and of a fixed length whatever the destination is called.
std::filesystem::path hiddenName(const std::filesystem::path& folder) {
    auto token = QUuid::createUuid().toString(QUuid::Id128).left(16).toStdString();
    return folder / (".pallimor-" + token);
}

} // namespace

NamelessFile::NamelessFile(std::filesystem::path folder, mode_t mode)
    : folder_(folder.empty() ? std::filesystem::path(".") : std::move(folder)) {
    fd_ = UniqueFd(::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (fd_) {
        openPath_ = "/proc/self/fd/" + std::to_string(fd_.get());
        return;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR) throw FileError("create a file in", folder_, errno);
    for (int attempt = 0; attempt < hiddenNameAttempts; ++attempt) {
        auto candidate = hiddenName(folder_);
        fd_ = UniqueFd(::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd_ && errno == EEXIST) continue;
        if (!fd_) throw FileError("create", candidate, errno);
        hidden_ = openPath_ = std::move(candidate);
        return;
    }
    throw FileError("create a file in", folder_, EEXIST);
}

NamelessFile::~NamelessFile() {
    if (!named_ && !hidden_.empty()) ::unlink(hidden_.c_str());
}

void NamelessFile::name(const std::string& name) {
    const auto target = folder_ / name;
    if (::fsync(fd_.get()) != 0) throw FileError("sync", target, errno);
    // A nameless file takes a name only where none exists: a hidden one first, which then replaces the destination
    // in one rename.
    for (int attempt = 0; hidden_.empty(); ++attempt) {
        auto candidate = hiddenName(folder_);
        if (::linkat(AT_FDCWD, openPath_.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)
            hidden_ = std::move(candidate);
        else if (errno != EEXIST || attempt + 1 >= hiddenNameAttempts)
            throw FileError("name", target, errno);
    }
    if (::rename(hidden_.c_str(), target.c_str()) != 0) throw FileError("replace", target, errno);
    named_ = true;
    syncFolder(folder_);
}

UniqueFd NamelessFile::releaseUnnamed() {
    if (!hidden_.empty() && ::unlink(hidden_.c_str()) != 0) throw FileError("remove", hidden_, errno);
    hidden_.clear();
    openPath_.clear();
    return std::move(fd_);
}

UniqueFd createNameless(const std::filesystem::path& folder) { return NamelessFile(folder, 0600).releaseUnnamed(); }

} // namespace Platform
