#include "Editor/Audio/VoiceoverTakeMarker.h"

#include "Editor/Foundation/EditorLog.h"
#include "Platform/foundation/Json.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace Editor {

std::string VoiceoverTakeMarker::encoded() const {
    Platform::ordered_json object = Platform::ordered_json::object();
    object["name"] = name;
    object["start"] = start;
    return Platform::dumpCompact(object);
}

std::optional<VoiceoverTakeMarker> VoiceoverTakeMarker::decoded(const std::string& bytes) {
    try {
        const auto reader = Platform::JsonReader::parse(bytes);
        VoiceoverTakeMarker marker{reader.string("name"), reader.number("start")};
        // A start from elsewhere enters the timeline: only a usable time counts.
        if (!std::isfinite(marker.start)) return std::nullopt;
        return marker;
    } catch (const std::exception& error) {
        qCWarning(editorLog, "voiceover take marker unreadable: %s", error.what());
        return std::nullopt;
    }
}

} // namespace Editor
