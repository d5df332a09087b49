#include "Editor/Media/EditorTimelineData.h"

#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace Editor {
namespace {

double nonNegative(double length) { return length >= 0 ? length : 0; }

const TimelineSource* clipSource(const TimelineEditSnapshot& snapshot, const std::optional<std::string>& id) {
    if (!id) return nullptr;
    for (const TimelineSource& source : snapshot.sources)
        if (source.id == *id) return &source;
    return nullptr;
}

std::vector<EditorAudioClip> audioValues(const TimelineEditSnapshot& snapshot,
                                         const SharedList<TimelineAudioClip>& clips, bool music) {
    std::vector<EditorAudioClip> values;
    for (const TimelineAudioClip& clip : clips) {
        const TimelineAudioSource* source = nullptr;
        for (const TimelineAudioSource& s : snapshot.audioSources)
            if (s.id == clip.source) {
                source = &s;
                break;
            }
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
        values.push_back(value);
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

// A plan's segments of each source sorted by where they start in it, so that the segments a source span overlaps are
// found without walking all of them: asking every zoom region of a long edit against every segment (and each zoom
// adds segments of its own) made each update of the timeline cost regions times segments.
class SegmentsBySource {
public:
    explicit SegmentsBySource(const TimelineExportEditPlan& plan) : plan_(plan) {
        for (std::size_t i = 0; i < plan.segments.size(); ++i) bySource_[plan.segments[i].source].byStart.push_back(i);
        for (auto& [source, sorted] : bySource_) {
            std::stable_sort(sorted.byStart.begin(), sorted.byStart.end(), [&](std::size_t a, std::size_t b) {
                return plan.segments[a].sourceStart < plan.segments[b].sourceStart;
            });
            double reach = -std::numeric_limits<double>::infinity();
            for (std::size_t i : sorted.byStart)
                sorted.reach.push_back(reach = std::max(reach, plan.segments[i].sourceEnd));
        }
    }

    // The plan's segments of `source` that overlap `span` at all, in the plan's order: a plan of which `outputSpans`
    // gives what the whole plan's gives.
    TimelineExportEditPlan overlapping(const TimelineSpan& span, const std::optional<std::string>& source) const {
        TimelineExportEditPlan overlaps;
        auto found = bySource_.find(source);
        if (found == bySource_.end() || !(span.end > span.start)) return overlaps;
        const Sorted& sorted = found->second;
        // Those starting before the span ends, walked back until none before can reach past its start.
        auto starting = std::partition_point(sorted.byStart.begin(), sorted.byStart.end(),
                                             [&](std::size_t i) { return plan_.segments[i].sourceStart < span.end; });
        std::vector<std::size_t> chosen;
        for (auto at = starting - sorted.byStart.begin(); at > 0 && sorted.reach[std::size_t(at - 1)] > span.start;
             --at) {
            const std::size_t i = sorted.byStart[std::size_t(at - 1)];
            if (plan_.segments[i].sourceEnd > span.start) chosen.push_back(i);
        }
        std::sort(chosen.begin(), chosen.end());
        for (std::size_t i : chosen) overlaps.segments.push_back(plan_.segments[i]);
        return overlaps;
    }

private:
    struct Sorted {
        std::vector<std::size_t> byStart; // positions in the plan
        std::vector<double> reach;        // the largest source end of the segments up to each of `byStart`
    };

    const TimelineExportEditPlan& plan_;
    std::map<std::optional<std::string>, Sorted> bySource_;
};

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
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const TimelineClip& clip = placed[i].clip;
        const TimelineSource* source = clipSource(snapshot, clip.source);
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
        values.push_back(value);
    }
    return values;
}

std::vector<EditorAudioClip> audioClips(const TimelineEditSnapshot& snapshot) {
    return audioValues(snapshot, snapshot.audioClips, false);
}

std::vector<EditorAudioClip> musicClips(const TimelineEditSnapshot& snapshot) {
    return audioValues(snapshot, snapshot.musicClips, true);
}

std::vector<EditorZoomPill> zoomPills(const TimelineEditSnapshot& snapshot, double duration) {
    auto plan = TimelineExportEditPlan::build(duration, snapshot);
    const SegmentsBySource segments(plan);
    std::vector<EditorZoomPill> pills;
    for (const TimelineZoomRegion& region : snapshot.zoomRegions) {
        auto spans = segments.overlapping(region.span, region.source).outputSpans(region.span, region.source);
        if (spans.empty()) continue;
        pills.push_back({region.id, spans.front().start, spans.back().end, region.mode == TimelineZoomMode::automatic});
    }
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
