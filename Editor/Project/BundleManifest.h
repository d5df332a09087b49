#pragma once

// The project JSON of a bundle ("project.json"): what a project carries to another store besides its editor
// state and media. It holds no id and no paths; the importing side chooses both.

#include "Editor/Project/ProjectDocument.h"
#include "Editor/Project/ProjectShareRecord.h"
#include "Platform/foundation/Json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Editor {

struct BundleManifest {
    // The bundle's own layout version, unrelated to the document's; readers do not look at it.
    static constexpr int64_t writtenSchemaVersion = 1;

    int64_t schemaVersion = writtenSchemaVersion;
    std::string title;
    std::optional<std::string> sourceName;
    std::string createdAt;
    std::string updatedAt; // written for the reader's information; an import stamps its own
    std::optional<int64_t> facecamOffsetMs;
    ProjectShareRecord share;
    std::optional<std::string> interruptedCause;

    static BundleManifest of(const ProjectDocument& document);

    // Strict: "schemaVersion", "title", "createdAt", "updatedAt" and "share" (with its "status") are required;
    // unknown keys are ignored.
    static BundleManifest fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;
};

} // namespace Editor
