#include "Editor/TimelineEdits/TimelineClipEdits.h"

#include "Editor/Timeline/TimelineAudioTrack.h"
#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/Timeline/TimelineVolume.h"
#include "Editor/TimelineEdits/TimelineAudioEdits.h"
#include "Platform/foundation/ElidedName.h"

#include <algorithm>
#include <cmath>

namespace Editor::TimelineClipEdits {
namespace {

const std::string openVideoFirst = "Open a video before editing clips.";
// A removed span shorter than this moves nothing.
constexpr double smallestChange = 0.001;
// Within this, clip edges meet when cut material is put back.
constexpr double edgeSlack = 0.002;

using OutputSpans = std::vector<TimelineSpan>;
using TimelineAudioEdits::rippleVoiceRow;

std::vector<TimelineClip> currentClips(const TimelineEditState& state, double duration) {
    return state.snapshot.clips(duration);
}

// Stores a clip list and prunes the selection against the clips that are now held, which are the given ones
// unless the list went back to its legacy form (whose clips carry derived ids).
void storeClips(TimelineEditState& state, std::vector<TimelineClip> clips, double duration) {
    state.snapshot.setClips(std::move(clips), duration);
    pruneClipSelection(state, currentClips(state, duration));
}

std::optional<std::size_t> clipIndex(const std::vector<TimelineClip>& clips, const QUuid& id) {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].id == id) return i;
    return std::nullopt;
}

bool containsID(const std::vector<TimelineClip>& clips, const QUuid& id) { return clipIndex(clips, id).has_value(); }

std::optional<std::vector<TimelineClip>> withSounds(const std::vector<TimelineClip>& clips,
                                                    const std::map<QUuid, TimelineRecordingSound>& sounds) {
    std::vector<TimelineClip> result = clips;
    bool changed = false;
    for (auto& clip : result) {
        auto found = sounds.find(clip.id);
        if (found == sounds.end()) continue;
        TimelineRecordingSound held = found->second;
        held.micVolume = heldVolume(held.micVolume);
        held.systemVolume = heldVolume(held.systemVolume);
        auto sound = held.isDefault() ? std::nullopt : std::optional(held);
        if (clip.sound == sound) continue;
        clip.sound = sound;
        changed = true;
    }
    if (!changed) return std::nullopt;
    return result;
}

std::optional<std::vector<TimelineClip>> withLayout(const std::vector<TimelineClip>& clips, const QUuid& id,
                                                    TimelineCameraLayout layout) {
    auto i = clipIndex(clips, id);
    if (!i || clips[*i].cameraLayout() == layout) return std::nullopt;
    std::vector<TimelineClip> result = clips;
    result[*i].setCameraLayout(layout);
    return result;
}

// How a restore changes the clips, and where and how much output time it opens in the voice row.
struct Restore {
    std::vector<TimelineClip> clips;
    double at = 0;
    double length = 0;
};

// The clip of the source ending last at or before `lo` (`before`), or starting first at or after `hi`; the first
// in list order wins a tie.
std::optional<std::size_t> neighbour(const std::vector<TimelinePlacedClip>& placed,
                                     const std::optional<std::string>& source, double lo, double hi, bool before) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const TimelineClip& clip = placed[i].clip;
        if (clip.source != source) continue;
        if (before ? clip.end > lo + edgeSlack : clip.start < hi - edgeSlack) continue;
        if (!best || (before ? clip.end > placed[*best].clip.end : clip.start < placed[*best].clip.start)) best = i;
    }
    return best;
}

Restore extending(const std::vector<TimelinePlacedClip>& placed, std::size_t prev, double newEnd) {
    Restore restore;
    for (const auto& p : placed) restore.clips.push_back(p.clip);
    const TimelineClip& clip = placed[prev].clip;
    restore.at = placed[prev].outputEnd;
    restore.length = (newEnd - clip.end) / TimelineClipList::rate(clip);
    restore.clips[prev].end = newEnd;
    return restore;
}

Restore restoring(const std::vector<TimelinePlacedClip>& placed, std::optional<std::size_t> prev,
                  std::optional<std::size_t> next, double hi, double limit) {
    if (!next) return extending(placed, *prev, std::max(hi, limit));
    if (!prev) {
        Restore restore;
        for (const auto& p : placed) restore.clips.push_back(p.clip);
        const TimelineClip& clip = placed[*next].clip;
        restore.at = placed[*next].outputStart;
        restore.length = clip.start / TimelineClipList::rate(clip);
        restore.clips[*next].start = 0;
        return restore;
    }
    const TimelineClip& left = placed[*prev].clip;
    const TimelineClip& right = placed[*next].clip;
    if (*next != *prev + 1 || !TimelineEditState::sameClipSettings(left, right))
        return extending(placed, *prev, right.start);
    Restore restore = extending(placed, *prev, right.start);
    restore.clips[*prev].end = right.end;
    restore.clips.erase(restore.clips.begin() + std::ptrdiff_t(*next));
    return restore;
}

} // namespace

bool isUsableDuration(double duration) { return std::isfinite(duration) && duration > 0; }

void pruneClipSelection(TimelineEditState& state, const std::vector<TimelineClip>& clips) {
    if (state.selectedClipID && !containsID(clips, *state.selectedClipID)) state.selectedClipID.reset();
    auto& items = state.additionalSelection;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const TimelineSelectedItem& item) {
                                   return item.kind == TimelineSelectedItem::Kind::clip && !containsID(clips, item.id);
                               }),
                items.end());
}

bool editClips(TimelineEditState& state, double duration, const std::optional<std::string>& refused,
               const ClipTransform& transform) {
    if (!isUsableDuration(duration)) {
        state.statusMessage = openVideoFirst;
        return false;
    }
    auto edited = transform(currentClips(state, duration));
    if (!edited) {
        if (refused) state.statusMessage = *refused;
        return false;
    }
    storeClips(state, std::move(*edited), duration);
    return true;
}

void splitClip(TimelineEditState& state, double outputTime, double duration) {
    editClips(state, duration, "Move the playhead inside a clip before splitting.",
              [&](const auto& clips) { return TimelineClipList::split(clips, outputTime); });
}

void deleteClips(TimelineEditState& state, const std::set<QUuid>& ids, double duration) {
    if (!isUsableDuration(duration)) return;
    OutputSpans removed;
    std::vector<TimelineClip> remaining;
    for (const auto& placed : TimelineClipList::placed(currentClips(state, duration))) {
        if (ids.count(placed.clip.id) > 0)
            removed.push_back({placed.outputStart, placed.outputEnd});
        else
            remaining.push_back(placed.clip);
    }
    if (removed.empty()) return;
    if (remaining.empty()) {
        state.statusMessage = "Cannot delete the only playable clip.";
        return;
    }
    storeClips(state, std::move(remaining), duration);
    rippleVoiceRow(state, removed);
}

void deleteClip(TimelineEditState& state, const QUuid& id, double duration) {
    deleteClips(state, {id}, duration);
    if (state.selectedClipID == id) state.selectedClipID.reset();
}

void deleteOutputRange(TimelineEditState& state, double start, double end, double duration) {
    double outputDuration = TimelineClipList::outputDuration(currentClips(state, duration));
    bool cut = editClips(state, duration, "Nothing would be left to play.",
                         [&](const auto& clips) { return TimelineClipList::deleteOutputRange(clips, start, end); });
    if (!cut) return;
    double lo = std::max(std::min(start, end), 0.0);
    double hi = std::min(std::max(start, end), outputDuration);
    if (lo < hi) rippleVoiceRow(state, {{lo, hi}});
}

void trimClip(TimelineEditState& state, const QUuid& id, bool leadingEdge, double outputTime, double duration) {
    if (!isUsableDuration(duration)) return;
    auto clips = currentClips(state, duration);
    auto before = std::find_if(clips.begin(), clips.end(), [&](const auto& clip) { return clip.id == id; });
    if (before == clips.end()) return;
    double lengthBefore = TimelineClipList::outputLength(*before);
    double startBefore = TimelineClipList::outputDuration({clips.begin(), before});
    auto trimmed = TimelineClipList::trim(clips, id, leadingEdge, outputTime);
    if (!trimmed) {
        state.statusMessage = "That clip can't be trimmed further.";
        return;
    }
    // The trimmed clip is measured in the list handed to `setClips`: read back, a list that went back to its
    // legacy form carries derived ids, and the voice row must follow the cut all the same.
    double removed = lengthBefore - TimelineClipList::outputLength((*trimmed)[*clipIndex(*trimmed, id)]);
    storeClips(state, std::move(*trimmed), duration);
    if (removed <= smallestChange) return;
    double endBefore = startBefore + lengthBefore;
    if (leadingEdge)
        rippleVoiceRow(state, {{startBefore, startBefore + removed}});
    else
        rippleVoiceRow(state, {{endBefore - removed, endBefore}});
}

void setClipSpeed(TimelineEditState& state, const QUuid& id, double speed, double duration) {
    editClips(state, duration, std::nullopt,
              [&](const auto& clips) { return TimelineClipList::setSpeed(clips, id, speed); });
}

void addClip(TimelineEditState& state, const TimelineClip& clip, const TimelineSource& source,
             const std::vector<TimelineZoomRegion>& zooms, double duration, std::optional<int64_t> index) {
    if (!isUsableDuration(duration)) return;
    auto& snapshot = state.snapshot;
    if (std::none_of(snapshot.sources.begin(), snapshot.sources.end(),
                     [&](const auto& known) { return known.id == source.id; }))
        snapshot.sources.push_back(source);
    for (const auto& zoom : zooms) {
        bool hidden = snapshot.autoZoomsOff && zoom.mode == TimelineZoomMode::automatic;
        (hidden ? snapshot.hiddenAutoZooms : snapshot.zoomRegions).push_back(zoom);
    }
    auto clips = currentClips(state, duration);
    auto count = int64_t(clips.size());
    int64_t at = index ? std::clamp(*index, int64_t(0), count) : count;
    clips.insert(clips.begin() + at, clip);
    state.snapshot.setClips(std::move(clips), duration);
    state.clearSelection();
    state.selectedClipID = clip.id;
    state.statusMessage = "Added " + Platform::elidedName(source.displayName) + ".";
}

void moveClip(TimelineEditState& state, const QUuid& id, int64_t toIndex, double duration) {
    editClips(state, duration, std::nullopt,
              [&](const auto& clips) { return TimelineClipList::move(clips, id, toIndex); });
}

void setClipSounds(TimelineEditState& state, const std::map<QUuid, TimelineRecordingSound>& sounds, double duration) {
    editClips(state, duration, std::nullopt, [&](const auto& clips) { return withSounds(clips, sounds); });
}

void setClipCameraLayout(TimelineEditState& state, const QUuid& id, TimelineCameraLayout layout, double duration) {
    editClips(state, duration, std::nullopt, [&](const auto& clips) { return withLayout(clips, id, layout); });
}

void restoreVideoGap(TimelineEditState& state, const std::optional<std::string>& source, double lo, double hi,
                     double limit, double duration) {
    // A span that is empty or reversed names nothing that was cut; extending a clip to it would cut instead.
    if (!isUsableDuration(duration) || !(lo < hi)) return;
    auto placed = TimelineClipList::placed(currentClips(state, duration));
    bool alreadyPlays = std::any_of(placed.begin(), placed.end(), [&](const auto& p) {
        return p.clip.source == source && p.clip.start < hi - edgeSlack && lo + edgeSlack < p.clip.end;
    });
    if (alreadyPlays) {
        state.statusMessage = "Those words already play.";
        return;
    }
    auto prev = neighbour(placed, source, lo, hi, true);
    auto next = neighbour(placed, source, lo, hi, false);
    if (!prev && !next) {
        state.statusMessage = "Nothing of this video plays any more, so there is nowhere to put it back.";
        return;
    }
    Restore restore = restoring(placed, prev, next, hi, limit);
    auto voice = TimelineAudioTrack::insertTime(state.snapshot.audioClips, restore.at, restore.length);
    if (!voice) {
        state.statusMessage = "A voice clip now plays across this spot. It can't be put back exactly any more. "
                              "Use ⌘Z to undo the cut.";
        return;
    }
    state.snapshot.setClips(std::move(restore.clips), duration);
    if (!(state.snapshot.audioClips == *voice)) state.snapshot.audioClips = std::move(*voice);
    state.statusMessage = "Restored.";
}

} // namespace Editor::TimelineClipEdits
