#pragma once

// A small file that says a piece of work is under way (a take, an import) for as long as its process holds it locked
// (flock). A marker found unlocked belongs to work that ended with its process, however that ended (kill -9, a
// crash, a power cut): whoever finds it may take it over and settle what the work left. The lock goes with the value,
// or with the process. Never through a symbolic link at the marker's name. Every call blocks on the disk.

#include "Platform/files/FileWriting.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

namespace Platform {

class HeldMarker {
public:
    // Holds the marker at `path`, made when absent or taken over when no live process holds it, its content replaced
    // by `content` and made durable with its name (a marker must outlive the power cut it is there to tell of).
    // Throws FileError, with EWOULDBLOCK when a live process holds the marker.
    static HeldMarker write(const std::filesystem::path& path, std::string_view content);
    // The marker at `path` when it is a regular file no live process holds, locked now by this one; none when its
    // work still runs, when it is gone, or when another finder took it over and removed it first. Never blocks on
    // another's lock; never throws.
    static std::optional<HeldMarker> takeOverIfFree(const std::filesystem::path& path);
    // Whether a live process (this one included) holds the marker at `path`. Never throws.
    static bool isHeld(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    int fd() const { return fd_.get(); }

private:
    HeldMarker(UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}

    UniqueFd fd_;
    std::filesystem::path path_;
};

} // namespace Platform
