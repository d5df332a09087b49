#include "PallimorCloud/Uploads/PendingUpload.h"

#include "Platform/foundation/TextFormat.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>

namespace PallimorCloud {

namespace {

using Platform::JsonError;
using Platform::JsonReader;

// Only the stored form: UTC, whole seconds, a trailing "Z".
Platform::Date readDate(const JsonReader& value) {
    auto text = value.string();
    auto date = Platform::parseIso8601(text);
    if (!date || Platform::formatIso8601(*date) != text) {
        value.fail(JsonError::Kind::wrongType, "expected a UTC date to whole seconds");
    }
    return *date;
}

std::optional<Platform::Date> readOptionalDate(const JsonReader& json, const std::string& key) {
    auto value = json.optional(key);
    return value ? std::optional(readDate(*value)) : std::nullopt;
}

template <typename T>
void putOptional(Platform::json& json, const char* key, const std::optional<T>& value) {
    if (value) json[key] = *value;
}

void putOptionalDate(Platform::json& json, const char* key, const std::optional<Platform::Date>& value) {
    if (value) json[key] = Platform::formatIso8601(*value);
}

} // namespace

PendingUpload PendingUpload::make(std::string videoPath, std::optional<std::string> thumbPath,
                                  std::optional<std::string> title, int64_t sizeBytes, int64_t durationMs,
                                  int64_t width, int64_t height) {
    PendingUpload upload;
    upload.id = Platform::newUuidString();
    upload.createdAt = std::chrono::system_clock::now();
    upload.videoPath = std::move(videoPath);
    upload.thumbPath = std::move(thumbPath);
    upload.title = std::move(title);
    upload.sizeBytes = sizeBytes;
    upload.durationMs = durationMs;
    upload.width = width;
    upload.height = height;
    return upload;
}

bool PendingUpload::reservationIsValid(Platform::Date now) const {
    return videoId && putVideoURL && presignExpiresAt && *presignExpiresAt - now > std::chrono::seconds(60);
}

bool PendingUpload::reservationIsValid() const { return reservationIsValid(std::chrono::system_clock::now()); }

std::optional<Platform::Date> PendingUpload::modificationTime(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // A file's time is outside input: one the clock's nanoseconds cannot hold (past the year 2200) is no time.
    constexpr int64_t largestSeconds = 7'000'000'000;
    if (info.st_mtim.tv_sec > largestSeconds || info.st_mtim.tv_sec < -largestSeconds) return std::nullopt;
    return Platform::Date(std::chrono::seconds(info.st_mtim.tv_sec));
}

bool PendingUpload::videoFileUnchanged() const {
    if (!videoModifiedAt) return true;
    struct stat info {};
    if (::stat(videoPath.c_str(), &info) != 0) return true;
    return info.st_size == sizeBytes && modificationTime(videoPath) == videoModifiedAt;
}

CaptionsDeclaration PendingUpload::captionsDeclaration() const {
    if (!captionsDeclared.value_or(false)) return CaptionsDeclaration::unchanged();
    if (!captionsPath || !captionsLanguage) return CaptionsDeclaration::none();
    return CaptionsDeclaration::language(*captionsLanguage);
}

void PendingUpload::recordFailure(std::string error, Platform::Date now) {
    if (attempts < INT64_MAX) attempts += 1; // the count comes from a file: it must not overflow
    lastError = std::move(error);
    lastAttemptAt = now;
    blockedOnAuth = false;
}

void PendingUpload::recordWaitForSignIn(std::string error, Platform::Date now) {
    blockedOnAuth = true;
    lastError = std::move(error);
    lastAttemptAt = now;
}

bool PendingUpload::isValidId(const std::string& id) {
    auto uuid = Platform::parseUuidString(id);
    return uuid && Platform::uuidString(*uuid) == id;
}

PendingUpload PendingUpload::read(const JsonReader& json) {
    PendingUpload upload;
    upload.id = json.string("id");
    if (!isValidId(upload.id)) json.at("id").fail(JsonError::Kind::wrongType, "expected an upper-case UUID");
    upload.createdAt = readDate(json.at("createdAt"));
    upload.videoPath = json.string("videoPath");
    upload.thumbPath = json.optionalString("thumbPath");
    upload.title = json.optionalString("title");
    upload.sizeBytes = json.integer("sizeBytes");
    upload.durationMs = json.integer("durationMs");
    upload.width = json.integer("width");
    upload.height = json.integer("height");
    upload.videoId = json.optionalString("videoId");
    upload.slug = json.optionalString("slug");
    upload.shareURL = json.optionalString("shareURL");
    upload.putVideoURL = json.optionalString("putVideoURL");
    upload.putThumbURL = json.optionalString("putThumbURL");
    upload.presignExpiresAt = readOptionalDate(json, "presignExpiresAt");
    upload.captionsDeclared = json.optionalBoolean("captionsDeclared");
    upload.captionsPath = json.optionalString("captionsPath");
    upload.captionsLanguage = json.optionalString("captionsLanguage");
    upload.putCaptionsURL = json.optionalString("putCaptionsURL");
    upload.captionsUploaded = json.optionalBoolean("captionsUploaded");
    upload.videoUploaded = json.boolean("videoUploaded");
    upload.thumbUploaded = json.boolean("thumbUploaded");
    upload.completed = json.boolean("completed");
    upload.attempts = json.integer("attempts");
    upload.lastError = json.optionalString("lastError");
    upload.lastAttemptAt = readOptionalDate(json, "lastAttemptAt");
    upload.blockedOnAuth = json.optionalBoolean("blockedOnAuth");
    upload.videoModifiedAt = readOptionalDate(json, "videoModifiedAt");
    return upload;
}

Platform::json PendingUpload::toJson() const {
    Platform::json json{
        {"id", id},
        {"createdAt", Platform::formatIso8601(createdAt)},
        {"videoPath", videoPath},
        {"sizeBytes", sizeBytes},
        {"durationMs", durationMs},
        {"width", width},
        {"height", height},
        {"videoUploaded", videoUploaded},
        {"thumbUploaded", thumbUploaded},
        {"completed", completed},
        {"attempts", attempts},
    };
    putOptional(json, "thumbPath", thumbPath);
    putOptional(json, "title", title);
    putOptional(json, "videoId", videoId);
    putOptional(json, "slug", slug);
    putOptional(json, "shareURL", shareURL);
    putOptional(json, "putVideoURL", putVideoURL);
    putOptional(json, "putThumbURL", putThumbURL);
    putOptionalDate(json, "presignExpiresAt", presignExpiresAt);
    putOptional(json, "captionsDeclared", captionsDeclared);
    putOptional(json, "captionsPath", captionsPath);
    putOptional(json, "captionsLanguage", captionsLanguage);
    putOptional(json, "putCaptionsURL", putCaptionsURL);
    putOptional(json, "captionsUploaded", captionsUploaded);
    putOptional(json, "lastError", lastError);
    putOptionalDate(json, "lastAttemptAt", lastAttemptAt);
    putOptional(json, "blockedOnAuth", blockedOnAuth);
    putOptionalDate(json, "videoModifiedAt", videoModifiedAt);
    return json;
}

} // namespace PallimorCloud
