#pragma once

// The project store as the launch-time upload reconciler sees it: each project's link slug, and the status and
// failure text of a project's share record. Safe from any thread; blocks on the store's small files.

#include "Editor/Project/ProjectStore.h"
#include "PallimorCloud/Uploads/ProjectShares.h"

namespace PallimorShare {

class ProjectStoreShares : public PallimorCloud::ProjectShares {
public:
    explicit ProjectStoreShares(Editor::ProjectStore store) : store_(std::move(store)) {}

    std::vector<std::pair<std::string, std::optional<std::string>>> shareSlugs() const override;
    bool markShare(const std::string& projectId, Status status,
                   std::optional<std::string> lastUploadError) const override;

private:
    Editor::ProjectStore store_;
};

} // namespace PallimorShare
