#include "Editor/Captions/TranscriptCache.h"

#include "Platform/FileReading.h"
#include "Platform/FileWriting.h"
#include "Platform/Json.h"

#include <nlohmann/json.hpp>

namespace Editor::TranscriptCache {

std::optional<TimelineTranscript> read(const CaptionTarget& target) {
    try {
        std::string text = Platform::readRegularFile(target.cache, Platform::LinkPolicy::refuse);
        TimelineTranscript transcript = TimelineTranscript::fromJson(Platform::JsonReader(Platform::parseJson(text)));
        if (transcript.source != target.source || transcript.track != target.track) return std::nullopt;
        return transcript;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void write(const CaptionTarget& target, const TimelineTranscript& transcript) {
    Platform::writeAtomically(target.cache, Platform::dumpCompact(transcript.toJson()));
}

} // namespace Editor::TranscriptCache
