#include "Editor/Project/ProjectShareRecord.h"

#include "Editor/Foundation/JsonOptionals.h"

namespace Editor {

ProjectShareRecord ProjectShareRecord::fromJson(const Platform::JsonReader& reader) {
    ProjectShareRecord record;
    record.slug = reader.optionalString("slug");
    record.shareURL = reader.optionalString("shareURL");
    record.status = readRawValue<ProjectShareStatus>(reader.at("status"));
    record.lastUploadedEditFingerprint = reader.optionalString("lastUploadedEditFingerprint");
    record.lastUploadError = reader.optionalString("lastUploadError");
    record.videoId = reader.optionalString("videoId");
    record.uploadedSizeBytes = reader.optionalInteger("uploadedSizeBytes");
    return record;
}

Platform::json ProjectShareRecord::toJson() const {
    Platform::json object = {{"status", rawValue(status)}};
    putIfPresent(object, "slug", slug);
    putIfPresent(object, "shareURL", shareURL);
    putIfPresent(object, "lastUploadedEditFingerprint", lastUploadedEditFingerprint);
    putIfPresent(object, "lastUploadError", lastUploadError);
    putIfPresent(object, "videoId", videoId);
    putIfPresent(object, "uploadedSizeBytes", uploadedSizeBytes);
    return object;
}

} // namespace Editor
