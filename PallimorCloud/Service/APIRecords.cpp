#include "PallimorCloud/Service/APIRecords.h"

#include <nlohmann/json.hpp>

namespace PallimorCloud {

Me Me::read(const Platform::JsonReader& json) {
    return {json.string("id"), json.string("email"), json.optionalString("name")};
}

UploadReservation UploadReservation::read(const Platform::JsonReader& json) {
    return {json.string("video_id"),      json.string("slug"),          json.string("share_url"),
            json.string("put_video_url"), json.string("put_thumb_url"), json.optionalString("put_captions_url")};
}

RefreshResult RefreshResult::read(const Platform::JsonReader& json) {
    return {json.string("video_id"),
            json.string("slug"),
            json.string("share_url"),
            json.string("put_video_url"),
            json.string("put_thumb_url"),
            json.boolean("video_present"),
            json.boolean("thumb_present"),
            json.optionalString("put_captions_url"),
            json.optionalBoolean("captions_present")};
}

CompleteResult CompleteResult::read(const Platform::JsonReader& json) {
    return {json.string("video_id"), json.string("slug"), json.string("status")};
}

void CaptionsDeclaration::addTo(Platform::json& body) const {
    switch (kind) {
    case Kind::language:
        body["captions"] = Platform::json{{"language", languageCode}};
        break;
    case Kind::unchanged:
        break;
    case Kind::none:
        body["captions"] = nullptr;
        break;
    }
}

} // namespace PallimorCloud
