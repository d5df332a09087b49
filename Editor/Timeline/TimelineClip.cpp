#include "Editor/Timeline/TimelineClip.h"

namespace Editor {

const TimelineRecordingSound TimelineRecordingSound::defaultSound{};

TimelineCameraLayout TimelineClip::cameraLayout() const {
    if (cameraHidden == true) return TimelineCameraLayout::hidden;
    if (cameraFullScreen == true) return TimelineCameraLayout::fullScreen;
    return TimelineCameraLayout::bubble;
}

void TimelineClip::setCameraLayout(TimelineCameraLayout layout) {
    cameraHidden = layout == TimelineCameraLayout::hidden ? std::optional(true) : std::nullopt;
    cameraFullScreen = layout == TimelineCameraLayout::fullScreen ? std::optional(true) : std::nullopt;
}

std::size_t hashValue(const TimelineRecordingSound& sound) {
    return hashMembers(sound.micVolume, sound.micMuted, sound.systemVolume, sound.systemMuted, sound.voiceCleanup);
}

std::size_t hashValue(const TimelineClip& clip) {
    return hashMembers(clip.id, clip.start, clip.end, clip.speed, clip.source, clip.sound, clip.cameraHidden,
                       clip.cameraFullScreen);
}

} // namespace Editor
