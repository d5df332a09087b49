#include "app/Editor/Timeline/EditorTimelineState.h"

#include "Editor/Audio/VoiceCleanupProject.h"
#include "Editor/Coordinator/EditorCoordinator.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Timeline/EditorClipActions.h"

#include <algorithm>

namespace App {
namespace {

bool isAmong(const std::vector<Editor::TimelineSelectedItem>& items, Editor::TimelineSelectedItem item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

std::optional<double> sourceDuration(const EditorViewModel& model, const std::string& key) {
    auto found = model.sound().levels().find(key);
    if (found == model.sound().levels().end() || !(found->second.duration > 0)) return std::nullopt;
    return found->second.duration;
}

std::vector<EditorTimelineState::Clip> clipsOf(const EditorViewModel& model,
                                               const std::vector<Editor::TimelineSelectedItem>& selection) {
    const Editor::EditorCoordinator& coordinator = *model.coordinator();
    std::vector<EditorTimelineState::Clip> clips;
    for (const Editor::EditorClip& clip : coordinator.clips().clips()) {
        EditorTimelineState::Clip item;
        item.clip = clip;
        item.thumbnail = model.sound().thumbnail(clip);
        item.selected = isAmong(selection, Editor::TimelineSelectedItem::clip(clip.clipID));
        // The clip's source may lack either recording track: what is off is judged against the tracks it has.
        item.mute = EditorClipActions::muteState(model, clip);
        item.muted = item.mute.kind == EditorViewModel::ClipMute::Kind::all;
        double speed = std::max(clip.speed, 0.05);
        item.roomBefore = clip.sourceStart / speed;
        std::optional<double> duration = clip.sourceID ? sourceDuration(model, *clip.sourceID)
                                                       : std::optional(coordinator.timeline().recordingDuration());
        if (duration) item.roomAfter = std::max(0.0, *duration - (clip.sourceStart + clip.duration() * speed)) / speed;
        clips.push_back(std::move(item));
    }
    return clips;
}

std::vector<EditorTimelineState::Audio>
audioOf(const EditorViewModel& model, const std::vector<Editor::EditorAudioClip>& clips, Editor::TimelineMuteRow row) {
    const Editor::EditorCoordinator& coordinator = *model.coordinator();
    bool rowMuted = coordinator.audio().isRowMuted(row);
    auto selected = coordinator.audio().selectedAudioClipID();
    std::vector<EditorTimelineState::Audio> items;
    for (const Editor::EditorAudioClip& clip : clips) {
        EditorTimelineState::Audio item{clip, selected == clip.id, rowMuted || clip.muted || clip.volume <= 0, false,
                                        std::nullopt};
        item.loading = model.sound().loadingWaveforms().contains(clip.sourceID);
        if (auto duration = sourceDuration(model, clip.sourceID)) {
            double speed = std::max(clip.speed, 0.05);
            item.roomAfter = std::max(0.0, *duration - (clip.sourceStart + clip.duration() * speed)) / speed;
        }
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

EditorTimelineState EditorTimelineState::make(const EditorViewModel& model, bool acceptsDrops) {
    EditorTimelineState state;
    state.ready = model.phase() == EditorViewModel::LoadPhase::ready && model.coordinator();
    state.acceptsDrops = acceptsDrops;
    state.length = model.timelineLength();
    state.baseLength = TimelineViewport::baseLength(state.length);
    state.zoom = model.timelineView().zoom();
    state.start = model.timelineView().start();
    state.span = TimelineViewport{state.zoom, state.start, 0}.span(state.length);
    state.currentTime = model.playback().currentTime();
    state.showsVoiceRow = model.showsVoiceRow();
    state.showsMusicRow = model.showsMusicRow();
    state.liveTake = model.liveTake();
    state.levels = model.sound().levels();
    state.addingClipName = model.addingClipName();
    state.addingAudioName = model.addingAudioName();
    state.addingAudioRow = model.addingAudioRow();
    const Editor::EditorCoordinator* coordinator = model.coordinator();
    if (!coordinator) return state;

    state.frameDuration = coordinator->clips().frameDuration();
    auto selection = coordinator->clips().selectedItems();
    state.clips = clipsOf(model, selection);
    for (const Editor::EditorZoomPill& pill : coordinator->zooms().zoomPills())
        state.zooms.push_back({pill, isAmong(selection, Editor::TimelineSelectedItem::zoom(pill.id))});
    state.voice = audioOf(model, coordinator->audio().audioClips(), Editor::TimelineMuteRow::voice);
    state.music = audioOf(model, coordinator->audio().musicClips(), Editor::TimelineMuteRow::music);
    return state;
}

} // namespace App
