#include "Editor/TimelinePlan/TimelineHeldLengths.h"

#include "Editor/Timeline/TimelineAudioTrack.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace Editor::TimelineHeldLengths {

namespace {

// The smallest change that counts: a number this close to the held one stays as it was saved.
constexpr double leeway = 0.001;
// How far past everything before it an audio clip may start: a gap a user can leave by dragging a clip into the
// empty part of the timeline, as long as the timeline before it or an hour, whichever is longer.
constexpr double longestGap = 3600;

std::optional<double> knownLength(const std::map<std::string, double>& lengths, const std::string& id) {
    auto found = lengths.find(id);
    if (found == lengths.end() || !std::isfinite(found->second) || !(found->second > 0)) return std::nullopt;
    return found->second;
}

// Holds a range within [0, length]; true when it changed by more than the leeway.
bool holdRange(double& start, double& end, double length) {
    double heldStart = std::clamp(start, 0.0, length);
    double heldEnd = std::clamp(end, 0.0, length);
    if (std::abs(heldStart - start) <= leeway && std::abs(heldEnd - end) <= leeway) return false;
    start = heldStart;
    end = heldEnd;
    return true;
}

// What a video clip's source holds: the added source's file, or the recording.
std::optional<double> playableLength(const TimelineClip& clip, double recordingDuration, const SourceLengths& lengths) {
    if (clip.source) return knownLength(lengths.videos, *clip.source);
    if (recordingDuration > 0) return recordingDuration;
    return std::nullopt;
}

void holdVideoClips(TimelineEditSnapshot& edits, double recordingDuration, const SourceLengths& lengths) {
    if (!edits.clipList) return;
    std::vector<TimelineClip> clips = edits.clipList->get();
    bool held = false;
    for (TimelineClip& clip : clips) {
        std::optional<double> length = playableLength(clip, recordingDuration, lengths);
        if (length && holdRange(clip.start, clip.end, *length)) held = true;
    }
    if (held) edits.clipList = SharedList<TimelineClip>(std::move(clips));
}

void holdSourceRanges(std::vector<TimelineAudioClip>& row, const SourceLengths& lengths) {
    for (TimelineAudioClip& clip : row)
        if (auto length = knownLength(lengths.audios, clip.source))
            holdRange(clip.sourceStart, clip.sourceEnd, *length);
}

// Brings each clip that starts too far past everything before it (the video and the clips of both rows that start
// earlier) to the end of that.
void holdStarts(std::vector<TimelineAudioClip>& voice, std::vector<TimelineAudioClip>& music, double videoEnd) {
    std::vector<TimelineAudioClip*> all;
    for (auto* row : {&voice, &music})
        for (TimelineAudioClip& clip : *row) all.push_back(&clip);
    std::stable_sort(all.begin(), all.end(), [](const auto* a, const auto* b) { return a->start < b->start; });
    double reach = std::max(videoEnd, 0.0);
    for (TimelineAudioClip* clip : all) {
        if (clip->start > reach + std::max(reach, longestGap)) clip->start = reach;
        double end = TimelineAudioTrack::end(*clip);
        if (std::isfinite(end)) reach = std::max(reach, end);
    }
}

// Where the video ends: the length of its plan, which the cuts at zoom, annotation and camera edges never change, so
// the plan is built without them (a crafted project's clips times its zooms' edges would be cut only to be added up).
double videoEnd(const TimelineEditSnapshot& edits, double recordingDuration) {
    TimelineEditSnapshot clipsOnly;
    clipsOnly.clipList = edits.clipList;
    clipsOnly.trimRegions = edits.trimRegions;
    clipsOnly.clipSplitTimes = edits.clipSplitTimes;
    clipsOnly.clipSpeeds = edits.clipSpeeds;
    return TimelineExportEditPlan::build(recordingDuration, clipsOnly).outputDuration;
}

} // namespace

void hold(TimelineEditSnapshot& edits, double recordingDuration, const SourceLengths& lengths) {
    holdVideoClips(edits, recordingDuration, lengths);
    if (edits.audioClips.empty() && edits.musicClips.empty()) return;
    std::vector<TimelineAudioClip> voice = edits.audioClips.get();
    std::vector<TimelineAudioClip> music = edits.musicClips.get();
    holdSourceRanges(voice, lengths);
    holdSourceRanges(music, lengths);
    holdStarts(voice, music, videoEnd(edits, recordingDuration));
    if (voice != edits.audioClips.get()) edits.audioClips = TimelineAudioTrack::normalized(voice);
    if (music != edits.musicClips.get()) edits.musicClips = TimelineAudioTrack::normalized(music);
}

} // namespace Editor::TimelineHeldLengths
