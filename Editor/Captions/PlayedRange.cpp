#include "Editor/Captions/PlayedRange.h"

#include <algorithm>

namespace Editor {
namespace {

// A rate that is not a number counts as the smallest too.
double rateOf(double speed) { return speed > 0.05 ? speed : 0.05; }

} // namespace

PlayedRange PlayedRange::of(const TimelineExportEditPlan::Segment& segment) {
    return {segment.sourceStart, segment.sourceEnd, segment.outputStart, segment.outputEnd, rateOf(segment.speed)};
}

PlayedRange PlayedRange::of(const TimelineAudioClip& clip) {
    double rate = rateOf(clip.speed);
    double end = clip.start + std::max(clip.sourceEnd - clip.sourceStart, 0.0) / rate;
    return {clip.sourceStart, clip.sourceEnd, clip.start, end, rate};
}

std::optional<PlayedRange::Placement> PlayedRange::place(const TimelineCaptionWord& word) const {
    double mid = (word.start + word.end) * 0.5;
    if (!(sourceStart <= mid && mid < sourceEnd)) return std::nullopt;
    double a = outputStart + (std::max(word.start, sourceStart) - sourceStart) / rate;
    double b = outputStart + (std::min(word.end, sourceEnd) - sourceStart) / rate;
    return Placement{std::max(a, outputStart), std::min(std::max(b, a), outputEnd)};
}

bool isAudible(TimelineTranscriptTrack track, const TimelineRecordingSound& sound) {
    if (track == TimelineTranscriptTrack::mic) return !sound.micMuted && sound.micVolume > 0;
    return !sound.systemMuted && sound.systemVolume > 0;
}

} // namespace Editor
