#pragma once

// A project's cloud share, kept inside its document and its bundle. A new project starts with `ProjectShareRecord{}`:
// status none and nothing else, stored as {"status": "none"}.

#include "Editor/Foundation/RawValueEnum.h"
#include "Platform/foundation/Json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace Editor {

enum class ProjectShareStatus {
    none,    // never shared
    pending, // a share was started and its upload is not confirmed yet
    ready,   // the share link is live
};

template <>
struct RawValues<ProjectShareStatus> {
    static constexpr std::array table{std::pair{ProjectShareStatus::none, "none"},
                                      std::pair{ProjectShareStatus::pending, "pending"},
                                      std::pair{ProjectShareStatus::ready, "ready"}};
};

// JSON keys are the field names; absent optionals are left out, never written as null.
struct ProjectShareRecord {
    std::optional<std::string> slug; // the share's short identifier on the cloud service
    std::optional<std::string> shareURL;
    ProjectShareStatus status = ProjectShareStatus::none;
    std::optional<std::string> lastUploadedEditFingerprint;
    std::optional<std::string> lastUploadError;
    std::optional<std::string> videoId;
    std::optional<int64_t> uploadedSizeBytes;

    // Strict: "status" required and one of the raw values; every other key may be absent or null.
    static ProjectShareRecord fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const ProjectShareRecord&) const = default;
};

} // namespace Editor
