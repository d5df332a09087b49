#include "Editor/Project/BundleManifest.h"

#include "Editor/Foundation/JsonOptionals.h"
#include "Editor/Project/ProjectTitle.h"

namespace Editor {

BundleManifest BundleManifest::of(const ProjectDocument& document) {
    BundleManifest manifest;
    manifest.title = document.title;
    manifest.sourceName = document.sourceName;
    manifest.createdAt = document.createdAt;
    manifest.updatedAt = document.updatedAt;
    if (document.recordingSession) manifest.facecamOffsetMs = document.recordingSession->facecamOffsetMs;
    manifest.share = document.share;
    manifest.interruptedCause = document.interruptedCause;
    return manifest;
}

BundleManifest BundleManifest::fromJson(const Platform::JsonReader& reader) {
    BundleManifest manifest;
    manifest.schemaVersion = reader.integer("schemaVersion");
    manifest.title = ProjectTitle::clamped(reader.string("title"));
    manifest.sourceName = reader.optionalString("sourceName");
    manifest.createdAt = reader.string("createdAt");
    manifest.updatedAt = reader.string("updatedAt");
    manifest.facecamOffsetMs = reader.optionalInteger("facecamOffsetMs");
    manifest.share = ProjectShareRecord::fromJson(reader.at("share"));
    manifest.interruptedCause = reader.optionalString("interruptedCause");
    return manifest;
}

Platform::json BundleManifest::toJson() const {
    Platform::json object = {{"schemaVersion", schemaVersion},
                             {"title", title},
                             {"createdAt", createdAt},
                             {"updatedAt", updatedAt},
                             {"share", share.toJson()}};
    putIfPresent(object, "sourceName", sourceName);
    putIfPresent(object, "facecamOffsetMs", facecamOffsetMs);
    putIfPresent(object, "interruptedCause", interruptedCause);
    return object;
}

} // namespace Editor
