#include "Editor/Project/ProjectSummary.h"

#include "Editor/Foundation/JsonOptionals.h"
#include "Editor/Project/ProjectTitle.h"

namespace Editor {

ProjectSummary ProjectSummary::fromJson(const Platform::JsonReader& reader) {
    ProjectSummary summary;
    summary.id = reader.string("id");
    summary.title = ProjectTitle::clamped(reader.string("title"));
    summary.path = reader.string("path");
    summary.recordingPath = reader.optionalString("recordingPath");
    summary.screenshotPath = reader.optionalString("screenshotPath");
    summary.sourceName = reader.optionalString("sourceName");
    summary.createdAt = reader.string("createdAt");
    summary.updatedAt = reader.string("updatedAt");
    summary.lastOpenedAt = reader.string("lastOpenedAt");
    summary.missing = reader.boolean("missing");
    summary.interruptedCause = reader.optionalString("interruptedCause");
    return summary;
}

Platform::json ProjectSummary::toJson() const {
    Platform::json object = {{"id", id},
                             {"title", title},
                             {"path", path},
                             {"createdAt", createdAt},
                             {"updatedAt", updatedAt},
                             {"lastOpenedAt", lastOpenedAt},
                             {"missing", missing}};
    putIfPresent(object, "recordingPath", recordingPath);
    putIfPresent(object, "screenshotPath", screenshotPath);
    putIfPresent(object, "sourceName", sourceName);
    putIfPresent(object, "interruptedCause", interruptedCause);
    return object;
}

} // namespace Editor
