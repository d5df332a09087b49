#include "app/Library/LibraryMediaRemoval.h"

#include "CaptureEngine/Movie/RecoveryService.h"

#include <algorithm>

namespace App::LibraryMediaRemoval {

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> resolved(const fs::path& folder) {
    if (!folder.is_absolute()) return std::nullopt;
    std::error_code error;
    fs::path path = fs::weakly_canonical(folder, error);
    if (error) return std::nullopt;
    return path;
}

bool isWithin(const fs::path& folder, const fs::path& root) {
    auto [rootEnd, folderAt] = std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
    // A trailing empty element ("/a/b/") is no part of the root's name.
    return rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty());
}

} // namespace

bool isInside(const fs::path& screenVideo, const std::vector<fs::path>& folders) {
    if (!screenVideo.has_filename()) return false;
    auto folder = resolved(screenVideo.parent_path());
    if (!folder) return false;
    return std::any_of(folders.begin(), folders.end(), [&](const fs::path& candidate) {
        auto root = resolved(candidate);
        return root && root->has_relative_path() && isWithin(*folder, *root);
    });
}

bool discardTake(const fs::path& screenVideo, const std::vector<fs::path>& folders) {
    if (!isInside(screenVideo, folders)) return false;
    CaptureEngine::RecoveryService::removeArtifacts(screenVideo);
    return true;
}

} // namespace App::LibraryMediaRemoval
