#pragma once

// The media files a project's deletion may remove. A project document names its recording by path, and a
// document can come from elsewhere (an imported bundle's manifest, a hand-edited store): deleting the project
// must never turn that path into a deletion of whatever file it names. So a take's files are removed only when
// its screen video sits inside one of the application's own media folders (the recordings folders, where takes
// and imported bundles land), judged after resolving links and "..", and otherwise left where they are.
//
// Blocks on the file system: call it off the main thread.

#include <filesystem>
#include <vector>

namespace App::LibraryMediaRemoval {

// Whether the screen video's folder is one of `folders` or lies below one of them.
bool isInside(const std::filesystem::path& screenVideo, const std::vector<std::filesystem::path>& folders);

// Removes the take's files (the video, its facecam, telemetry, marker and added sources) when `isInside`;
// returns whether it did. Never throws.
bool discardTake(const std::filesystem::path& screenVideo, const std::vector<std::filesystem::path>& folders);

} // namespace App::LibraryMediaRemoval
