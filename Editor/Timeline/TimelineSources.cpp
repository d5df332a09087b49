#include "Editor/Timeline/TimelineSources.h"

namespace Editor {

std::size_t hashValue(const TimelineSource& source) {
    return hashMembers(source.id, source.kind, source.fileExtension, source.facecamOffsetMs, source.displayName);
}

std::size_t hashValue(const TimelineAudioSource& source) {
    return hashMembers(source.id, source.kind, source.fileExtension, source.displayName);
}

std::size_t hashValue(const TimelineAudioClip& clip) {
    return hashMembers(clip.id, clip.source, clip.start, clip.sourceStart, clip.sourceEnd, clip.speed, clip.volume,
                       clip.muted, clip.voiceCleanup);
}

} // namespace Editor
