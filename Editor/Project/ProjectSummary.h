#pragma once

// One entry of the project store's index. Dates are carried as the text the store wrote.

#include "Platform/foundation/Json.h"

#include <optional>
#include <string>

namespace Editor {

// Read strictly; absent optionals are never written.
struct ProjectSummary {
    std::string id;
    std::string title;
    std::string path; // the project's document file
    std::optional<std::string> recordingPath;
    std::optional<std::string> screenshotPath;
    std::optional<std::string> sourceName;
    std::string createdAt;
    std::string updatedAt;
    std::string lastOpenedAt;
    bool missing = false;
    std::optional<std::string> interruptedCause;

    static ProjectSummary fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const ProjectSummary&) const = default;
};

} // namespace Editor
