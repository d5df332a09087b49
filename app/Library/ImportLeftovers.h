#pragma once

// The copies a bundle import is making in the media folder, and what an import killed part-way left there.
//
// Before its first copy an import creates the marker "<stem>.importing" beside the copies it is about to make
// ("<stem>.mp4", "<stem>.cursor.json", "<stem>.facecam.mov", "<stem>.source-…", the stem being "Imported-" and a fresh
// UUID). The marker holds the id the project will have, is made durable before any copy, stays locked (flock) while
// the import runs, and is removed when the import ends, whether it brought the project in or took its copies back out.
// A marker found unlocked later belongs to an import that died (kill -9, a crash, a power cut): the launch's sweep
// removes the copies of its stem, unless the store holds the project they were for, and then the marker. Nothing but
// a file whose name begins with such a marker's stem is ever removed, so a user's file in the folder is never touched.

#include "Editor/Project/ProjectStore.h"
#include "Platform/files/HeldMarker.h"

#include <filesystem>
#include <optional>
#include <string>

namespace App::ImportLeftovers {

inline constexpr const char* markerSuffix = ".importing";

// Held by an import for as long as it copies. Blocks on the disk.
class Marker {
public:
    // Creates, locks and syncs "<stem>.importing" in `mediaDirectory`, holding `projectId`. Throws FileError.
    Marker(const std::filesystem::path& mediaDirectory, const std::string& stem, const std::string& projectId);
    // Removes the marker: the import has ended, one way or the other.
    ~Marker();
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;

private:
    std::filesystem::path path_;
    std::optional<Platform::HeldMarker> held_;
};

// Settles every marker in `mediaDirectory` that no live import holds, as above. Returns the number of killed imports
// whose copies it removed. Blocks on the disk; never throws.
int sweep(const Editor::ProjectStore& store, const std::filesystem::path& mediaDirectory);

} // namespace App::ImportLeftovers
