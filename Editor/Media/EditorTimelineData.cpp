#include "Editor/Media/EditorTimelineData.h"

#include "Editor/Foundation/EditorLog.h"
#include "Editor/Timeline/TimelineBounds.h"
#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"
#include "Editor/TimelinePlan/TimelinePlanIndex.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace Editor {
namespace {

double nonNegative(double length) { return length >= 0 ? length : 0; }

// A snapshot's sources by id, found once per update: looking each clip's source up among all of them cost clips
// times sources.
template <typename Source>
std::unordered_map<std::string_view, const Source*> byID(const SharedList<Source>& sources) {
    std::unordered_map<std::string_view, const Source*> found;
    found.reserve(sources.size());
    for (const Source& source : sources) found.emplace(source.id, &source); // the first of an id wins
    return found;
}

template <typename Source>
const Source* lookUp(const std::unordered_map<std::string_view, const Source*>& sources, const std::string& id) {
    auto found = sources.find(id);
    return found == sources.end() ? nullptr : found->second;
}

std::vector<EditorAudioClip> audioValues(const TimelineEditSnapshot& snapshot,
                                         const SharedList<TimelineAudioClip>& clips, bool music) {
    std::vector<EditorAudioClip> values;
    values.reserve(clips.size());
    const auto sources = byID(snapshot.audioSources);
    for (const TimelineAudioClip& clip : clips) {
        const TimelineAudioSource* source = lookUp(sources, clip.source);
        EditorAudioClip value;
        value.id = clip.id;
        value.sourceID = clip.source;
        value.name = source ? source->displayName : "Audio";
        value.isVoiceover = source && source->kind == TimelineAudioSource::Kind::voiceover;
        value.start = clip.start;
        value.end = clip.start + std::max(clip.sourceEnd - clip.sourceStart, 0.0) / std::max(clip.speed, 0.05);
        value.sourceStart = clip.sourceStart;
        value.speed = TimelineClipSpeed::normalized(clip.speed);
        value.volume = clip.volume;
        value.muted = clip.muted;
        value.isMusic = music;
        value.voiceCleanup = !music && clip.voiceCleanup.value_or(false);
        values.push_back(std::move(value));
    }
    return values;
}

// The preset's easing constant, as a softness of 0…1.
double presetSoftness(TimelineZoomAnimationPreset preset) {
    double constant = 0.33;
    switch (preset) {
    case TimelineZoomAnimationPreset::balanced:
        break;
    case TimelineZoomAnimationPreset::subtle:
        constant = 0.12;
        break;
    case TimelineZoomAnimationPreset::snappy:
        constant = 0.06;
        break;
    case TimelineZoomAnimationPreset::cinematic:
        constant = 0.36;
        break;
    case TimelineZoomAnimationPreset::guided:
        constant = 0.3;
        break;
    }
    return std::clamp(constant / 0.68, 0.0, 1.0);
}

TimelineZoomEasing presetEasing(TimelineZoomAnimationPreset preset) {
    if (preset == TimelineZoomAnimationPreset::snappy) return TimelineZoomEasing::easeOut;
    if (preset == TimelineZoomAnimationPreset::cinematic) return TimelineZoomEasing::easeInOut;
    return TimelineZoomEasing::smoothstep;
}

void noteUnplacedPills(std::size_t unplaced, std::size_t zooms) {
    // Once for each count, not at every update of the timeline.
    static std::atomic<std::size_t> lastNoted = 0;
    if (lastNoted.exchange(unplaced) == unplaced) return;
    qCWarning(editorLog, "%zu of %zu zoom regions cross too many segments to show: the last %zu show no pill", unplaced,
              zooms, unplaced);
}

} // namespace

double EditorClip::duration() const { return nonNegative(end - start); }
double EditorAudioClip::duration() const { return nonNegative(end - start); }
double EditorZoomPill::duration() const { return nonNegative(end - start); }

std::string_view title(EditorExportQuality quality) {
    switch (quality) {
    case EditorExportQuality::source:
        return "Source";
    case EditorExportQuality::p1080:
        return "1080p";
    case EditorExportQuality::p720:
        break;
    }
    return "720p";
}

EditorExportQuality forShare(EditorExportQuality quality) {
    return quality == EditorExportQuality::p720 ? EditorExportQuality::p720 : EditorExportQuality::p1080;
}

namespace EditorTimelineData {

std::vector<EditorClip> clips(const TimelineEditSnapshot& snapshot, double duration,
                              const std::function<bool(const std::optional<std::string>&)>& hasCamera) {
    std::vector<EditorClip> values;
    if (!(duration > 0)) return values;
    auto placed = TimelineClipList::placed(snapshot.clips(duration));
    values.reserve(placed.size());
    const auto sources = byID(snapshot.sources);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const TimelineClip& clip = placed[i].clip;
        const TimelineSource* source = clip.source ? lookUp(sources, *clip.source) : nullptr;
        EditorClip value;
        value.index = int(i);
        value.clipID = clip.id;
        value.start = placed[i].outputStart;
        value.end = placed[i].outputEnd;
        value.speed = TimelineClipSpeed::normalized(clip.speed);
        value.sourceID = clip.source;
        value.sourceStart = clip.start;
        if (source) value.sourceName = source->displayName;
        value.isRecording = !clip.source || (source && source->kind == TimelineSource::Kind::recording);
        value.sound = clip.sound.value_or(TimelineRecordingSound::defaultSound);
        value.hasCamera = hasCamera && hasCamera(clip.source);
        value.cameraLayout = clip.cameraLayout();
        values.push_back(std::move(value));
    }
    return values;
}

std::vector<EditorAudioClip> audioClips(const TimelineEditSnapshot& snapshot) {
    return audioValues(snapshot, snapshot.audioClips, false);
}

std::vector<EditorAudioClip> musicClips(const TimelineEditSnapshot& snapshot) {
    return audioValues(snapshot, snapshot.musicClips, true);
}

std::vector<EditorZoomPill> zoomPills(const TimelineEditSnapshot& snapshot, const TimelineExportEditPlan& plan) {
    const TimelinePlanIndex segments(plan);
    std::vector<EditorZoomPill> pills;
    std::size_t steps = 0;
    std::size_t unplaced = 0;
    for (const TimelineZoomRegion& region : snapshot.zoomRegions) {
        // Every zoom over thousands of clips that each play it is zooms times clips: past the total the rest of the
        // zooms show no pill (they stay in the project, and play).
        if (steps >= TimelineBounds::regionSteps) {
            ++unplaced;
            continue;
        }
        auto reach = segments.reach(region.span, region.source, steps);
        if (!reach) continue;
        pills.push_back({region.id, reach->start, reach->end, region.mode == TimelineZoomMode::automatic});
    }
    if (unplaced > 0) noteUnplacedPills(unplaced, snapshot.zoomRegions.size());
    return pills;
}

EditorZoomInspector zoomInspector(const TimelineZoomRegion& region) {
    TimelineZoomEasing easing = region.easing.value_or(presetEasing(region.animationPreset));
    return {region.id,
            region.depth,
            region.softness.value_or(presetSoftness(region.animationPreset)),
            easing != TimelineZoomEasing::easeOut,
            region.followsCursor.value_or(region.animationPreset == TimelineZoomAnimationPreset::guided),
            region.mode == TimelineZoomMode::automatic};
}

} // namespace EditorTimelineData

} // namespace Editor
