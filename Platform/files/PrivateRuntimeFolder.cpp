#include "Platform/files/PrivateRuntimeFolder.h"

#include "Platform/files/UserCacheFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Platform {

namespace {

std::filesystem::path fallbackFolder() { return userCacheFolder() / "pallimor-runtime"; }

} // namespace

PrivateRuntimeFolder::Refused::Refused(const std::filesystem::path& path, const std::string& reason)
    : ErrorOf("refused " + path.string() + ": " + reason) {}

std::filesystem::path PrivateRuntimeFolder::location() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0' && std::filesystem::path(runtime).is_absolute()) return runtime;
    return fallbackFolder();
}

std::filesystem::path PrivateRuntimeFolder::path() {
    auto folder = location();
    prepare(folder);
    return folder;
}

void PrivateRuntimeFolder::prepare(const std::filesystem::path& folder) {
    std::error_code ignored; // a parent that cannot be made fails the mkdir below, which says why
    std::filesystem::create_directories(folder.parent_path(), ignored);
    // An existing folder is not trusted for having the right name: the check decides.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw Refused(folder, std::string("could not be created: ") + std::strerror(errno));
    }
    requirePrivate(folder);
}

void PrivateRuntimeFolder::requirePrivate(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) throw Refused(folder, std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) throw Refused(folder, "not a folder");
    if (info.st_uid != ::geteuid()) throw Refused(folder, "owned by another user");
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) throw Refused(folder, "open to other users");
}

void PrivateRuntimeFolder::requireOwnEntry(const std::filesystem::path& entry) {
    struct stat info {};
    if (::lstat(entry.c_str(), &info) != 0) return;
    if (S_ISLNK(info.st_mode)) throw Refused(entry, "a link");
    if (info.st_uid != ::geteuid()) throw Refused(entry, "owned by another user");
}

} // namespace Platform
