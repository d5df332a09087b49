#include "Editor/Audio/VoiceCleanupProject.h"

#include "Editor/Project/ProjectSourceFiles.h"

namespace Editor {

std::string voiceCleanupKey(const std::optional<std::string>& sourceID) {
    return sourceID ? *sourceID : std::string(ProjectSourceFiles::primaryKey);
}

std::set<std::string> voiceCleanupKeys(const TimelineEditSnapshot& snapshot, double duration) {
    std::set<std::string> keys;
    for (const auto& clip : snapshot.clips(duration)) {
        if (clip.sound && clip.sound->voiceCleanup) keys.insert(voiceCleanupKey(clip.source));
    }
    for (const auto& clip : snapshot.audioClips) {
        if (clip.voiceCleanup.value_or(false)) keys.insert(clip.source);
    }
    return keys;
}

} // namespace Editor
