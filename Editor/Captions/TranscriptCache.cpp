#include "Editor/Captions/TranscriptCache.h"

#include "Editor/Foundation/EditorLog.h"
#include "Platform/files/FileReading.h"
#include "Platform/files/FileWriting.h"
#include "Platform/foundation/Json.h"

#include <nlohmann/json.hpp>

#include <cerrno>

namespace Editor::TranscriptCache {

std::optional<TimelineTranscript> read(const CaptionTarget& target) {
    try {
        std::string text = Platform::readRegularFile(target.cache, Platform::LinkPolicy::refuse);
        TimelineTranscript transcript = TimelineTranscript::fromJson(Platform::JsonReader::parse(text));
        if (transcript.source != target.source || transcript.track != target.track) return std::nullopt;
        return transcript;
    } catch (const Platform::FileError& error) {
        // No cached transcript yet is the usual case; only one that cannot be read is worth a line.
        if (error.errorNumber() != ENOENT)
            qCWarning(editorLog, "cached transcript %s unreadable: %s", target.cache.c_str(), error.what());
        return std::nullopt;
    } catch (const std::exception& error) {
        qCWarning(editorLog, "cached transcript %s unreadable: %s", target.cache.c_str(), error.what());
        return std::nullopt;
    }
}

void write(const CaptionTarget& target, const TimelineTranscript& transcript) {
    Platform::writeAtomically(target.cache, Platform::dumpCompact(transcript.toJson()));
}

} // namespace Editor::TranscriptCache
