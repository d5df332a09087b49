#pragma once

// The whole persisted project: one JSON document per project in the store's folder. The store decides file names,
// the encoder settings and the form of the date texts; this type carries the dates as read.

#include "Editor/Project/ProjectEditorState.h"
#include "Editor/Project/ProjectShareRecord.h"
#include "Editor/Project/RecordingSession.h"
#include "Platform/foundation/Json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Editor {

// Read strictly: "schemaVersion", "title", "createdAt", "updatedAt", "id" and "share" are required. Absent
// optionals are never written. Deliberately without equality: compare what you need.
struct ProjectDocument {
    // New documents are written with 3; a save keeps the version read. Nothing depends on it.
    static constexpr int64_t currentSchemaVersion = 3;

    int64_t schemaVersion = currentSchemaVersion;
    std::string title;
    std::optional<std::string> recordingPath;
    std::optional<std::string> screenshotPath;
    std::optional<std::string> sourceName;
    std::string createdAt;
    std::string updatedAt;
    std::optional<ProjectEditorState> editorState;
    std::optional<RecordingSession> recordingSession;
    std::string id; // also the stem of the document's file name
    ProjectShareRecord share;
    // Only for a take that did not end by a normal stop: a short phrase of the cause.
    std::optional<std::string> interruptedCause;

    static ProjectDocument fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;
};

} // namespace Editor
