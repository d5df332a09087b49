#pragma once

// The project side of uploads, as the launch-time reconciler sees it: which project a share link's slug
// belongs to, and the status and failure text of that project's share record. The application gives it over
// its project store; the cloud module knows nothing else of projects.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PallimorCloud {

class ProjectShares {
public:
    enum class Status { pending, ready };

    virtual ~ProjectShares() = default;

    // Every project's id with the slug of its share record, when it has one, in the store's order.
    virtual std::vector<std::pair<std::string, std::optional<std::string>>> shareSlugs() const = 0;
    // Sets the status and the last upload error of the project's share record, every other field kept. False
    // when the project's share record cannot be read (the project is gone); throws when it cannot be written.
    virtual bool markShare(const std::string& projectId, Status status,
                           std::optional<std::string> lastUploadError) const = 0;
};

} // namespace PallimorCloud
