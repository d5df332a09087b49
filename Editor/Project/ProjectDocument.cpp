#include "Editor/Project/ProjectDocument.h"

#include "Editor/Foundation/JsonOptionals.h"
#include "Editor/Project/ProjectTitle.h"

namespace Editor {

ProjectDocument ProjectDocument::fromJson(const Platform::JsonReader& reader) {
    ProjectDocument document;
    document.schemaVersion = reader.integer("schemaVersion");
    document.title = ProjectTitle::clamped(reader.string("title"));
    document.recordingPath = reader.optionalString("recordingPath");
    document.screenshotPath = reader.optionalString("screenshotPath");
    document.sourceName = reader.optionalString("sourceName");
    document.createdAt = reader.string("createdAt");
    document.updatedAt = reader.string("updatedAt");
    if (auto state = reader.optional("editorState")) document.editorState = ProjectEditorState::fromJson(*state);
    if (auto session = reader.optional("recordingSession"))
        document.recordingSession = RecordingSession::fromJson(*session);
    document.id = reader.string("id");
    document.share = ProjectShareRecord::fromJson(reader.at("share"));
    document.interruptedCause = reader.optionalString("interruptedCause");
    return document;
}

Platform::json ProjectDocument::toJson() const {
    Platform::json object = {{"schemaVersion", schemaVersion}, {"title", title}, {"createdAt", createdAt},
                             {"updatedAt", updatedAt},         {"id", id},       {"share", share.toJson()}};
    putIfPresent(object, "recordingPath", recordingPath);
    putIfPresent(object, "screenshotPath", screenshotPath);
    putIfPresent(object, "sourceName", sourceName);
    if (editorState) object["editorState"] = editorState->toJson();
    if (recordingSession) object["recordingSession"] = recordingSession->toJson();
    putIfPresent(object, "interruptedCause", interruptedCause);
    return object;
}

} // namespace Editor
