#pragma once

// What the save folder holds, for the Storage tab: its recordings (top-level, non-hidden regular files whose
// name ends in "mp4" or "mov" in any case), their count and size, and the takes that may be cleared.
//
// Clearing works by project, never by file name and date: a take is one the project store knows, whose screen
// video lies inside the save folder (links and folders resolved, so nothing outside can be reached through
// them), and it is old when its project has not changed for more than the given days. Clearing removes the
// take's files that lie inside the folder, then the project, so the library lists no project without its media;
// files of the take outside the folder, other projects and unknown files are never touched.
//
// Everything blocks on the disk: call from a pool thread. Reads never throw: an unreadable folder is empty, an
// unreadable size 0; a file that cannot be removed is skipped and keeps its project.

#include "Editor/Project/ProjectStore.h"
#include "Platform/foundation/Iso8601.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace App {

struct RecordingsInventory {
    int64_t count = 0;
    int64_t bytes = 0;

    static std::vector<std::filesystem::path> recordingFiles(const std::filesystem::path& folder);
    static RecordingsInventory scan(const std::filesystem::path& folder);

    struct KnownTake {
        std::string projectId;
        std::vector<std::filesystem::path> files; // those inside the folder that exist
        int64_t bytes = 0;
    };
    // The store's takes in `folder` whose projects last changed more than `days` days before `now`.
    static std::vector<KnownTake> takesOlderThan(int days, const Editor::ProjectStore& store,
                                                 const std::filesystem::path& folder, Platform::Date now);

    struct ClearReport {
        int64_t removed = 0; // takes whose files are all gone
        int64_t bytes = 0;   // bytes of the files removed
        int64_t failed = 0;  // takes with a file that could not be removed
        bool operator==(const ClearReport&) const = default;
    };
    static ClearReport clearOlderThan(int days, const Editor::ProjectStore& store, const std::filesystem::path& folder,
                                      Platform::Date now);
    // "Removed 3 recordings (1.2 GB)", with the takes that could not be removed when there are any.
    static std::string describe(const ClearReport& report);
};

} // namespace App
