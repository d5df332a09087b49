#include "Editor/TimelineEdits/TimelineRowEdits.h"

#include "Editor/Timeline/TimelineAudioTrack.h"
#include "Editor/Timeline/TimelineMusic.h"
#include "Editor/Timeline/TimelineVolume.h"
#include "Editor/TimelineEdits/TimelineAudioEdits.h"
#include "Editor/TimelineEdits/TimelineSelectionEdits.h"
#include "Platform/foundation/ElidedName.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace Editor::TimelineRowEdits {
namespace {

using Row = TimelineAudioTrack::Row;
using RowEdit = TimelineAudioEdits::RowEdit;

// Applies an edit to whichever row holds the clip; nothing when neither does.
void editRowHolding(TimelineEditState& state, const QUuid& id, const std::optional<std::string>& refused,
                    const RowEdit& edit) {
    if (auto row = state.snapshot.audioRow(id)) TimelineAudioEdits::editAudio(state, *row, refused, edit);
}

void store(TimelineEditState& state, SharedList<TimelineAudioClip>& row, std::optional<Row> edited) {
    if (!edited) return;
    row = std::move(*edited);
    TimelineSelectionEdits::pruneSelectedAudioClip(state);
}

void addSourceIfNew(TimelineEditSnapshot& snapshot, const TimelineAudioSource& source) {
    if (std::none_of(snapshot.audioSources.begin(), snapshot.audioSources.end(),
                     [&](const auto& known) { return known.id == source.id; }))
        snapshot.audioSources.push_back(source);
}

std::optional<Row> withCleanup(const Row& row, const QUuid& id, bool on) {
    auto clip = std::find_if(row.begin(), row.end(), [&](const auto& candidate) { return candidate.id == id; });
    if (clip == row.end() || clip->voiceCleanup.value_or(false) == on) return std::nullopt;
    Row result = row;
    result[std::size_t(clip - row.begin())].voiceCleanup = on ? std::optional(true) : std::nullopt;
    return result;
}

} // namespace

void addAudioClip(TimelineEditState& state, const TimelineAudioClip& clip, const TimelineAudioSource& source) {
    addSourceIfNew(state.snapshot, source);
    state.snapshot.audioClips = TimelineAudioTrack::placing(clip, state.snapshot.audioClips);
    state.clearSelection();
    state.selectedAudioClipID = clip.id;
    state.statusMessage = "Added " + Platform::elidedName(source.displayName) + ".";
}

void deleteAudioClip(TimelineEditState& state, const QUuid& id) {
    editRowHolding(state, id, std::nullopt, [&](const Row& row) { return TimelineAudioTrack::deleteClip(row, id); });
}

void deleteAudioRange(TimelineEditState& state, double start, double end) {
    store(state, state.snapshot.audioClips, TimelineAudioTrack::deleteRange(state.snapshot.audioClips, start, end));
}

void trimAudioClip(TimelineEditState& state, const QUuid& id, bool leadingEdge, double time) {
    editRowHolding(state, id, TimelineAudioEdits::trimRefusal,
                   [&](const Row& row) { return TimelineAudioTrack::trim(row, id, leadingEdge, time); });
}

void moveAudioClip(TimelineEditState& state, const QUuid& id, double toStart) {
    editRowHolding(state, id, std::nullopt, [&](const Row& row) { return TimelineAudioTrack::move(row, id, toStart); });
}

void setAudioClipSpeed(TimelineEditState& state, const QUuid& id, double speed) {
    editRowHolding(state, id, std::nullopt,
                   [&](const Row& row) { return TimelineAudioTrack::setSpeed(row, id, speed); });
}

void setAudioClipVolume(TimelineEditState& state, const QUuid& id, double volume) {
    if (state.snapshot.audioRow(id) == TimelineAudioRow::music) {
        store(state, state.snapshot.musicClips, TimelineMusic::setVolume(state.snapshot.musicClips, id, volume));
        return;
    }
    editRowHolding(state, id, std::nullopt,
                   [&](const Row& row) { return TimelineAudioTrack::setVolume(row, id, volume); });
}

void setAudioClipMuted(TimelineEditState& state, const QUuid& id, bool muted) {
    if (state.snapshot.audioRow(id) == TimelineAudioRow::music) {
        store(state, state.snapshot.musicClips, TimelineMusic::setMuted(state.snapshot.musicClips, id, muted));
        return;
    }
    editRowHolding(state, id, std::nullopt,
                   [&](const Row& row) { return TimelineAudioTrack::setMuted(row, id, muted); });
}

void setAudioClipCleanup(TimelineEditState& state, const QUuid& id, bool on) {
    editRowHolding(state, id, std::nullopt, [&](const Row& row) { return withCleanup(row, id, on); });
}

void setAllVoiceClips(TimelineEditState& state, double volume, bool muted, bool cleanup) {
    Row row = state.snapshot.audioClips;
    for (auto& clip : row) {
        clip.volume = heldVolume(volume);
        clip.muted = muted;
        clip.voiceCleanup = cleanup ? std::optional(true) : std::nullopt;
    }
    if (state.snapshot.audioClips == row) return;
    store(state, state.snapshot.audioClips, std::move(row));
}

void addMusicClips(TimelineEditState& state, const std::vector<TimelineAudioClip>& clips,
                   const TimelineAudioSource& source) {
    if (clips.empty()) return;
    addSourceIfNew(state.snapshot, source);
    Row row = state.snapshot.musicClips;
    bool rowNormalized = false;
    for (const auto& clip : clips) {
        // A clip that starts at or after the end of a normalized row is where `placing` would put it, last: a fill of
        // thousands of copies is laid in one pass rather than sorting the whole row again for each.
        if (rowNormalized && !row.empty() && clip.start >= TimelineAudioTrack::end(row.back()))
            row.push_back(clip);
        else
            row = TimelineAudioTrack::placing(clip, row);
        rowNormalized = true;
    }
    state.snapshot.musicClips = std::move(row);
    state.clearSelection();
    state.selectedAudioClipID = clips.front().id;
    state.statusMessage = "Added " + Platform::elidedName(source.displayName) + " to the music row.";
}

void deleteMusicRange(TimelineEditState& state, double start, double end) {
    store(state, state.snapshot.musicClips, TimelineAudioTrack::deleteRange(state.snapshot.musicClips, start, end));
}

void replaceMusicRow(TimelineEditState& state, const std::vector<TimelineAudioClip>& clips, const std::string& status) {
    Row row = TimelineAudioTrack::normalized(clips);
    if (state.snapshot.musicClips == row) return;
    state.snapshot.musicClips = row;
    if (!row.empty()) {
        state.clearSelection();
        state.selectedAudioClipID = row.front().id;
    } else {
        TimelineSelectionEdits::pruneSelectedAudioClip(state);
    }
    state.statusMessage = status;
}

} // namespace Editor::TimelineRowEdits
