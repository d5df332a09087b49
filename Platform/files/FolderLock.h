#pragma once

// An advisory lock on a folder, held by one process at a time (flock on the folder itself): the processes of
// one user that work through the same folder of records take turns instead of both acting on a record. Released
// when the value dies, or by the system when the process ends, however it ends.

#include "Platform/files/FileWriting.h"

#include <filesystem>
#include <optional>

namespace Platform {

class FolderLock {
public:
    // The lock, or nullopt when another process holds it or the folder cannot be opened. Never blocks.
    static std::optional<FolderLock> tryLock(const std::filesystem::path& folder);

private:
    explicit FolderLock(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

} // namespace Platform
