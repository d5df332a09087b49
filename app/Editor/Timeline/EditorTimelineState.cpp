#include "app/Editor/Timeline/EditorTimelineState.h"

#include "Editor/Audio/VoiceCleanupProject.h"
#include "Editor/Coordinator/EditorCoordinator.h"
#include "app/Editor/Model/EditorPlaybackModel.h"
#include "app/Editor/Model/EditorSoundModel.h"
#include "app/Editor/Model/EditorTimelineViewModel.h"
#include "app/Editor/Model/TimelineViewport.h"

#include <QSet>
#include <QUuid>

#include <algorithm>

namespace App {
namespace {

// The ids of the selected items of one kind: looked up for each item, never searched, as a selection may be long.
QSet<QUuid> selectedIDs(const std::vector<Editor::TimelineSelectedItem>& items,
                        Editor::TimelineSelectedItem::Kind kind) {
    QSet<QUuid> ids;
    for (const auto& item : items)
        if (item.kind == kind) ids.insert(item.id);
    return ids;
}

std::optional<double> sourceDuration(const EditorSoundModel& sound, const std::string& key) {
    auto found = sound.levels().find(key);
    if (found == sound.levels().end() || !(found->second.duration > 0)) return std::nullopt;
    return found->second.duration;
}

std::vector<EditorTimelineState::Clip> clipsOf(const EditorSoundModel& sound,
                                               const Editor::EditorCoordinator& coordinator,
                                               const std::vector<Editor::TimelineSelectedItem>& selection) {
    const QSet<QUuid> selected = selectedIDs(selection, Editor::TimelineSelectedItem::Kind::clip);
    std::vector<EditorTimelineState::Clip> clips;
    for (const Editor::EditorClip& clip : coordinator.clips().clips()) {
        EditorTimelineState::Clip item;
        item.clip = clip;
        item.thumbnail = sound.thumbnail(clip);
        item.selected = selected.contains(clip.clipID);
        item.loading = sound.loadingWaveforms().contains(Editor::voiceCleanupKey(clip.sourceID));
        // The clip's source may lack either recording track: what is off is judged against the tracks it has.
        item.mute = EditorTimelineState::clipMute(sound, &coordinator, clip);
        item.muted = item.mute.kind == EditorClipMute::Kind::all;
        double speed = std::max(clip.speed, 0.05);
        item.roomBefore = clip.sourceStart / speed;
        std::optional<double> duration = clip.sourceID ? sourceDuration(sound, *clip.sourceID)
                                                       : std::optional(coordinator.timeline().recordingDuration());
        if (duration) item.roomAfter = std::max(0.0, *duration - (clip.sourceStart + clip.duration() * speed)) / speed;
        clips.push_back(std::move(item));
    }
    return clips;
}

std::vector<EditorTimelineState::Audio> audioOf(const EditorSoundModel& sound,
                                                const Editor::EditorCoordinator& coordinator,
                                                const std::vector<Editor::EditorAudioClip>& clips,
                                                Editor::TimelineMuteRow row) {
    bool rowMuted = coordinator.audio().isRowMuted(row);
    auto selected = coordinator.audio().selectedAudioClipID();
    std::vector<EditorTimelineState::Audio> items;
    for (const Editor::EditorAudioClip& clip : clips) {
        EditorTimelineState::Audio item{clip, selected == clip.id, rowMuted || clip.muted || clip.volume <= 0, false,
                                        std::nullopt};
        item.loading = sound.loadingWaveforms().contains(clip.sourceID);
        if (auto duration = sourceDuration(sound, clip.sourceID)) {
            double speed = std::max(clip.speed, 0.05);
            item.roomAfter = std::max(0.0, *duration - (clip.sourceStart + clip.duration() * speed)) / speed;
        }
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

EditorTimelineState EditorTimelineState::make(const Window& window, const Editor::EditorCoordinator* coordinator,
                                              const EditorPlaybackModel& playback, const EditorTimelineViewModel& view,
                                              const EditorSoundModel& sound, bool acceptsDrops) {
    EditorTimelineState state;
    state.ready = window.phase == Editor::EditorLoadPhase::ready && coordinator;
    state.acceptsDrops = acceptsDrops;
    state.length = window.length;
    state.baseLength = TimelineViewport::baseLength(state.length);
    state.zoom = view.zoom();
    state.start = view.start();
    state.span = TimelineViewport{state.zoom, state.start, 0}.span(state.length);
    state.currentTime = playback.currentTime();
    state.showsVoiceRow = window.showsVoiceRow;
    state.showsMusicRow = window.showsMusicRow;
    state.liveTake = window.liveTake;
    state.levels = sound.levels();
    state.addingClipName = window.addingClipName;
    state.addingAudioName = window.addingAudioName;
    state.addingAudioRow = window.addingAudioRow;
    if (!coordinator) return state;

    state.frameDuration = coordinator->clips().frameDuration();
    auto selection = coordinator->clips().selectedItems();
    state.clips = clipsOf(sound, *coordinator, selection);
    const QSet<QUuid> selectedZooms = selectedIDs(selection, Editor::TimelineSelectedItem::Kind::zoom);
    for (const Editor::EditorZoomPill& pill : coordinator->zooms().zoomPills())
        state.zooms.push_back({pill, selectedZooms.contains(pill.id)});
    state.voice = audioOf(sound, *coordinator, coordinator->audio().audioClips(), Editor::TimelineMuteRow::voice);
    state.music = audioOf(sound, *coordinator, coordinator->audio().musicClips(), Editor::TimelineMuteRow::music);
    return state;
}

EditorClipMute EditorTimelineState::clipMute(const EditorSoundModel& sound,
                                             const Editor::EditorCoordinator* coordinator,
                                             const Editor::EditorClip& clip) {
    using Mute = EditorClipMute;
    EditorSoundModel::AudioRoles roles{true, true};
    const auto& known = sound.audioRoles();
    if (auto entry = known.find(Editor::voiceCleanupKey(clip.sourceID)); entry != known.end()) roles = entry->second;
    if (!roles.microphone && !roles.systemAudio) return {};
    if (coordinator && coordinator->audio().isRowMuted(Editor::TimelineMuteRow::clips)) return {Mute::Kind::all, {}};
    const auto& clipSound = clip.sound;
    const bool systemOff = !roles.systemAudio || clipSound.systemMuted || clipSound.systemVolume <= 0;
    if (clip.isRecording && roles.microphone) {
        const bool micOff = clipSound.micMuted || clipSound.micVolume <= 0;
        if (micOff && systemOff) return {Mute::Kind::all, {}};
        if (micOff) return {Mute::Kind::partly, "Mic off"};
        if (roles.systemAudio && (clipSound.systemMuted || clipSound.systemVolume <= 0))
            return {Mute::Kind::partly, "System audio off"};
        return {};
    }
    return systemOff ? Mute{Mute::Kind::all, {}} : Mute{};
}

} // namespace App
