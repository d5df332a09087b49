#pragma once

// What the media probe found of each recording, kept until its file changes. The library refreshes on every
// activation of its window and after every import and take; a recording read once is not read again while its
// size and change time stay as the probe saw them. The library keeps one entry per recording it lists: each
// listing forgets the recordings no longer in it.
//
// Thread-safe: the listing on the pool looks recordings up while the main thread keeps what a probe found.

#include "app/Library/LibraryMediaProbe.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace App {

class LibraryProbeCache {
public:
    // One version of a file: its size and its last change, to the file system's precision.
    struct FileStamp {
        int64_t sizeBytes = 0;
        int64_t changedNs = 0;

        // The stamp of the file at `path` as it is now; nothing when there is no file to read. Blocks on the disk.
        static std::optional<FileStamp> of(const std::filesystem::path& path);

        bool operator==(const FileStamp&) const = default;
    };

    // What the probe found of the recording at `path` when its file had this stamp.
    std::optional<LibraryMediaProbe::Stats> find(const std::string& path, const FileStamp& stamp) const;
    void keep(const std::string& path, const FileStamp& stamp, const LibraryMediaProbe::Stats& stats);
    // Forgets every recording but these.
    void keepOnly(const std::unordered_set<std::string>& paths);

private:
    struct Found {
        FileStamp stamp;
        LibraryMediaProbe::Stats stats;
    };

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Found> found_; // guarded by mutex_
};

} // namespace App
