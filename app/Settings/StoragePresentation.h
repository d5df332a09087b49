#pragma once

// The Storage tab's figures, computed from the save folder, its volume and the project store: the ten storage
// fields of `SettingsData`. Blocks on the disk: call from a pool thread.

#include "Editor/Project/ProjectStore.h"
#include "Platform/foundation/Iso8601.h"
#include "app/Settings/SettingsData.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace App {

struct StoragePresentation {
    // Takes older than this many days are offered for clearing.
    static constexpr int clearAfterDays = 30;

    // The folder as shown: "~" in place of the home folder when the folder is the home folder or inside it (by
    // whole path components: "/home/ann2" is not inside "/home/ann"); the full path otherwise.
    static std::string displayPath(const std::filesystem::path& folder, const std::filesystem::path& home);

    struct VolumeInfo {
        std::string name;  // "this computer" when the volume has no name
        int64_t total = 0; // 0 when unknown
    };
    // The volume of the folder's nearest existing ancestor.
    static VolumeInfo volumeInfo(const std::filesystem::path& folder);

    // Fills volume, verdict, free and total, used fraction, recordings count and size, path, and the old takes.
    // `freeBytes` none: the volume did not tell (shown as unknown, never as plenty).
    static void fill(SettingsData& data, const std::filesystem::path& folder, const std::filesystem::path& home,
                     const Editor::ProjectStore& store, std::optional<int64_t> freeBytes, Platform::Date now);
};

} // namespace App
