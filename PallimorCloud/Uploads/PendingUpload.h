#pragma once

// One upload to the cloud service, as saved between its steps so that it can be resumed after a failure, a
// quit or a crash: what is sent, what the service answered, what it already holds, and the retry bookkeeping.
// Stored as one JSON document (keys sorted, optional keys omitted when absent, dates in UTC to whole seconds).
//
// The id doubles as the stem of the record's file name, so only the 36-character upper-case UUID form is
// accepted, from a new record and from a file alike.

#include "PallimorCloud/Service/APIRecords.h"
#include "Platform/foundation/Iso8601.h"
#include "Platform/foundation/Json.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace PallimorCloud {

struct PendingUpload {
    std::string id;
    Platform::Date createdAt;
    std::string videoPath;
    std::optional<std::string> thumbPath;
    std::optional<std::string> title;
    int64_t sizeBytes = 0;
    int64_t durationMs = 0;
    int64_t width = 0;
    int64_t height = 0;
    std::optional<std::string> videoId;
    std::optional<std::string> slug;
    std::optional<std::string> shareURL;
    std::optional<std::string> putVideoURL;
    std::optional<std::string> putThumbURL;
    std::optional<Platform::Date> presignExpiresAt;
    std::optional<bool> captionsDeclared;
    std::optional<std::string> captionsPath;
    std::optional<std::string> captionsLanguage;
    std::optional<std::string> putCaptionsURL;
    std::optional<bool> captionsUploaded;
    bool videoUploaded = false;
    bool thumbUploaded = false;
    bool completed = false;
    int64_t attempts = 0;
    std::optional<std::string> lastError;
    std::optional<Platform::Date> lastAttemptAt;
    std::optional<bool> blockedOnAuth;
    // When the video file was last modified as the record was made (with `sizeBytes`, its size then): a file
    // changed or replaced before its bytes are sent is refused. Absent in older records, which resume unchecked.
    std::optional<Platform::Date> videoModifiedAt;

    // A new record: a new id, created now, nothing reserved or sent.
    static PendingUpload make(std::string videoPath, std::optional<std::string> thumbPath,
                              std::optional<std::string> title, int64_t sizeBytes, int64_t durationMs, int64_t width,
                              int64_t height);

    std::filesystem::path url() const { return videoPath; }
    // The reservation may be used as it stands: ids present and the addresses good for more than 60 seconds.
    bool reservationIsValid(Platform::Date now) const;
    bool reservationIsValid() const;
    bool isFinished() const { return completed; }
    // The file's modification time, to whole seconds as stored; nothing when it cannot be read.
    static std::optional<Platform::Date> modificationTime(const std::string& path);
    // False when the record knows its file and the file at `videoPath` now has another size or time (a missing
    // file is left for the transfer to report).
    bool videoFileUnchanged() const;
    CaptionsDeclaration captionsDeclaration() const;

    // A failed resume: one more attempt, its text and time, no longer waiting for sign-in.
    void recordFailure(std::string error, Platform::Date now);
    // A resume that failed because the sign-in expired: not counted as an attempt.
    void recordWaitForSignIn(std::string error, Platform::Date now);

    // Throws Platform::JsonError for a missing required key, a wrong type, a date in another form or an id
    // that is not an upper-case UUID.
    static PendingUpload read(const Platform::JsonReader& json);
    Platform::json toJson() const;

    static bool isValidId(const std::string& id);

    bool operator==(const PendingUpload&) const = default;
};

} // namespace PallimorCloud
