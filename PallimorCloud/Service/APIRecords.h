#pragma once

// The answers of the cloud service's JSON calls and the captions statement of a completion. The answers are read
// strictly: a required key that is missing, null or of the wrong type fails the whole record; an optional key
// may be missing or null, but not of the wrong type. Keys not named here are not read.

#include "Platform/foundation/Json.h"

#include <optional>
#include <string>

namespace PallimorCloud {

struct Me {
    std::string id;
    std::string email;
    std::optional<std::string> name;

    static Me read(const Platform::JsonReader& json);
    bool operator==(const Me&) const = default;
};

struct UploadReservation {
    std::string videoId;
    std::string slug;
    std::string shareURL;
    std::string putVideoURL;
    std::string putThumbURL;
    std::optional<std::string> putCaptionsURL;

    static UploadReservation read(const Platform::JsonReader& json);
    bool operator==(const UploadReservation&) const = default;
};

struct RefreshResult {
    std::string videoId;
    std::string slug;
    std::string shareURL;
    std::string putVideoURL;
    std::string putThumbURL;
    bool videoPresent = false;
    bool thumbPresent = false;
    std::optional<std::string> putCaptionsURL;
    std::optional<bool> captionsPresent; // absent: the service does not say

    static RefreshResult read(const Platform::JsonReader& json);
    bool operator==(const RefreshResult&) const = default;
};

struct CompleteResult {
    std::string videoId;
    std::string slug;
    std::string status; // the upload counts as complete only when this is "ready"

    static CompleteResult read(const Platform::JsonReader& json);
    bool operator==(const CompleteResult&) const = default;
};

// What a completion says about captions.
struct CaptionsDeclaration {
    enum class Kind {
        language,  // the video carries captions in `languageCode` ("en-US"): {"captions": {"language": code}}
        unchanged, // no statement: no "captions" member
        none,      // the video has no captions: {"captions": null}
    };
    Kind kind = Kind::unchanged;
    std::string languageCode;

    static CaptionsDeclaration language(std::string code) { return {Kind::language, std::move(code)}; }
    static CaptionsDeclaration unchanged() { return {Kind::unchanged, {}}; }
    static CaptionsDeclaration none() { return {Kind::none, {}}; }
    bool operator==(const CaptionsDeclaration&) const = default;

    // Adds the declaration's member to a completion body.
    void addTo(Platform::json& body) const;
};

} // namespace PallimorCloud
