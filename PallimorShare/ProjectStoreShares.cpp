#include "PallimorShare/ProjectStoreShares.h"

namespace PallimorShare {

std::vector<std::pair<std::string, std::optional<std::string>>> ProjectStoreShares::shareSlugs() const {
    std::vector<std::pair<std::string, std::optional<std::string>>> slugs;
    for (const auto& entry : store_.shareRecords()) slugs.emplace_back(entry.id, entry.share.slug);
    return slugs;
}

bool ProjectStoreShares::markShare(const std::string& projectId, Status status,
                                   std::optional<std::string> lastUploadError) const {
    auto record = store_.share(projectId);
    if (!record) return false;
    record->status = status == Status::ready ? Editor::ProjectShareStatus::ready : Editor::ProjectShareStatus::pending;
    record->lastUploadError = std::move(lastUploadError);
    store_.updateShare(*record, projectId);
    return true;
}

} // namespace PallimorShare
