#include "app/Editor/Timeline/EditorClipActions.h"

#include "Editor/Audio/VoiceCleanupProject.h"
#include "Editor/TimelineEdits/AutoZoomTelemetryProblem.h"
#include "app/Editor/Captions/EditorTranscriptActions.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Timeline/EditorTimelineState.h"

#include <algorithm>
#include <cmath>

namespace App {

namespace {

using SelectionItem = Editor::TimelineSelectedItem;

bool clipActionsReady(const EditorViewModel& model) {
    return model.phase() == EditorViewModel::LoadPhase::ready && model.coordinator();
}

bool isClipSelected(const std::vector<SelectionItem>& selected, const Editor::EditorClip& clip) {
    return std::find(selected.begin(), selected.end(), SelectionItem::clip(clip.clipID)) != selected.end();
}

// A selection that holds every video clip besides zooms or audio clips would empty the timeline's video: the clips
// leave the selection first, so that the delete takes only the rest.
void keepOneClip(Editor::EditorCoordinator& coordinator) {
    const auto selected = coordinator.clips().selectedItems();
    const auto clips = coordinator.clips().clips();
    const bool every = !clips.empty() && std::all_of(clips.begin(), clips.end(), [&](const Editor::EditorClip& clip) {
        return isClipSelected(selected, clip);
    });
    if (!every) return;
    for (const auto& clip : clips) coordinator.clips().toggleSelected(SelectionItem::clip(clip.clipID));
}

// An undo or redo is no zoom: the after-edit step scales the view to the new length as for any edit (the seconds
// on screen stay), and then the zoom and scroll the person had come back. Without that, undoing a long addition
// would zoom the view in and could leave the playhead, clamped to the shorter timeline, off screen.
template <typename Step>
void stepHistory(EditorViewModel& model, Step step) {
    const double zoom = model.timelineView().zoom();
    const double start = model.timelineView().start();
    step();
    model.afterEdit();
    model.timelineView().restore(zoom, start);
}

} // namespace

void EditorClipActions::splitAtPlayhead(EditorViewModel& model) {
    if (!clipActionsReady(model) || !model.coordinator()->clips().canSplitSelected(model.playback().currentTime()))
        return;
    model.coordinator()->clips().splitSelected(model.playback().currentTime());
    model.afterEdit();
}

bool EditorClipActions::canDeleteSelected(const EditorViewModel& model) {
    const Editor::EditorCoordinator* coordinator = model.coordinator();
    if (!coordinator) return false;
    const auto selected = coordinator->clips().selectedItems();
    if (selected.empty()) return false;
    const bool onlyClips = std::all_of(selected.begin(), selected.end(), [](const SelectionItem& item) {
        return item.kind == SelectionItem::Kind::clip;
    });
    if (!onlyClips) return true;
    const auto clips = coordinator->clips().clips();
    return std::any_of(clips.begin(), clips.end(),
                       [&](const Editor::EditorClip& clip) { return !isClipSelected(selected, clip); });
}

void EditorClipActions::deleteSelected(EditorViewModel& model) {
    if (model.transcript().showsTranscript() && model.transcript().selection()) {
        EditorTranscriptActions::deleteTranscriptSelection(model);
        return;
    }
    if (!clipActionsReady(model) || !canDeleteSelected(model)) return;
    Editor::EditorCoordinator& coordinator = *model.coordinator();
    keepOneClip(coordinator);
    const auto selected = coordinator.clips().selectedItems();
    std::optional<double> earliest;
    for (const auto& clip : coordinator.clips().clips())
        if (isClipSelected(selected, clip)) earliest = std::min(earliest.value_or(clip.start), clip.start);
    coordinator.clips().deleteSelectedItems();
    if (earliest) model.playback().placePlayhead(std::min(*earliest, coordinator.timeline().outputDuration()));
    model.afterEdit();
}

std::string EditorClipActions::deleteSelectedHint(const EditorViewModel& model) {
    const auto selected =
        model.coordinator() ? model.coordinator()->clips().selectedItems() : std::vector<SelectionItem>{};
    if (selected.empty()) return "Select a clip or a zoom to delete";
    if (!canDeleteSelected(model)) return "The only clip can't be deleted";
    if (selected.size() == 1) return "Delete the selected item (Del)";
    return "Delete the " + std::to_string(selected.size()) + " selected items (Del)";
}

std::optional<double> EditorClipActions::clipSpeedAtPlayhead(const EditorViewModel& model) {
    if (model.phase() != EditorViewModel::LoadPhase::ready) return std::nullopt;
    if (auto audio = selectedAudioClip(model)) return audio->speed;
    if (!model.coordinator()) return std::nullopt;
    return model.coordinator()->clips().clipSpeed(model.playback().currentTime());
}

void EditorClipActions::setClipSpeed(EditorViewModel& model, double speed) {
    if (!std::isfinite(speed)) return;
    if (auto audio = selectedAudioClip(model)) {
        model.coordinator()->audio().setAudioClipSpeed(audio->id, speed);
        model.afterEdit();
        return;
    }
    if (!clipActionsReady(model)) return;
    if (auto time = model.coordinator()->clips().setClipSpeed(speed, model.playback().currentTime())) {
        model.playback().placePlayhead(*time);
        model.afterEdit();
    }
}

void EditorClipActions::cycleClipSpeed(EditorViewModel& model) {
    if (auto audio = selectedAudioClip(model)) {
        model.coordinator()->audio().cycleAudioClipSpeed(audio->id);
        model.afterEdit();
        return;
    }
    if (!clipActionsReady(model)) return;
    if (auto time = model.coordinator()->clips().cycleClipSpeed(model.playback().currentTime())) {
        model.playback().placePlayhead(*time);
        model.afterEdit();
    }
}

void EditorClipActions::selectAudioClip(EditorViewModel& model, const QUuid& id, std::optional<double> at) {
    if (!clipActionsReady(model)) return;
    model.transcript().clearSelection();
    if (at) model.playback().seek(*at);
    model.coordinator()->audio().selectAudioClip(id);
    model.setActiveTab(EditorInspectorTab::sound);
}

void EditorClipActions::toggleSelection(EditorViewModel& model, const SelectionItem& item) {
    if (!clipActionsReady(model)) return;
    model.transcript().clearSelection();
    model.exportModel().hidePanels();
    model.coordinator()->clips().toggleSelected(item);
    model.announce();
}

void EditorClipActions::selectClip(EditorViewModel& model, int index) {
    if (!clipActionsReady(model)) return;
    model.transcript().clearSelection();
    model.coordinator()->clips().selectClip(index);
    model.announce();
}

void EditorClipActions::selectClipAtOutputTime(EditorViewModel& model, double time) {
    if (!clipActionsReady(model)) return;
    model.transcript().clearSelection();
    model.playback().seek(time);
    model.coordinator()->clips().selectClipAtOutputTime(model.playback().currentTime());
    model.announce();
}

void EditorClipActions::selectZoom(EditorViewModel& model, const QUuid& id) {
    model.transcript().clearSelection();
    model.exportModel().hidePanels();
    model.setActiveTab(EditorInspectorTab::zoom);
    if (model.coordinator()) model.coordinator()->zooms().selectZoom(id);
    model.announce();
}

void EditorClipActions::deselect(EditorViewModel& model) {
    model.transcript().clearSelection();
    if (model.coordinator()) model.coordinator()->zooms().clearZoomSelection();
    model.announce();
}

std::optional<Editor::EditorClip> EditorClipActions::selectedClip(const EditorViewModel& model) {
    const Editor::EditorCoordinator* coordinator = model.coordinator();
    if (!coordinator || coordinator->audio().selectedAudioClipID()) return std::nullopt;
    auto index = coordinator->clips().selectedClipIndex();
    if (!index) return std::nullopt;
    for (const auto& clip : coordinator->clips().clips())
        if (clip.index == *index) return clip;
    return std::nullopt;
}

std::optional<Editor::EditorAudioClip> EditorClipActions::selectedAudioClip(const EditorViewModel& model) {
    const Editor::EditorCoordinator* coordinator = model.coordinator();
    if (!coordinator) return std::nullopt;
    auto id = coordinator->audio().selectedAudioClipID();
    if (!id) return std::nullopt;
    for (const auto& row : {coordinator->audio().audioClips(), coordinator->audio().musicClips()})
        for (const auto& clip : row)
            if (clip.id == *id) return clip;
    return std::nullopt;
}

void EditorClipActions::trimClip(EditorViewModel& model, int index, bool leadingEdge, double time) {
    if (!clipActionsReady(model) || !std::isfinite(time)) return;
    const auto clips = model.coordinator()->clips().clips();
    auto clip = std::find_if(clips.begin(), clips.end(),
                             [index](const Editor::EditorClip& each) { return each.index == index; });
    if (clip == clips.end()) return;
    const double startBefore = clip->start;
    model.coordinator()->clips().trimClip(index, leadingEdge, time);
    selectClipAtOutputTime(model, startBefore);
    model.afterEdit();
}

std::optional<std::string> EditorClipActions::autoZoomProblemMessage(const EditorViewModel& model) {
    if (model.phase() == EditorViewModel::LoadPhase::analyzing || !model.coordinator()) return std::nullopt;
    auto problem = model.coordinator()->zooms().autoZoomTelemetryProblem();
    if (!problem) return std::nullopt;
    return Editor::message(*problem);
}

void EditorClipActions::setAutoZoomsOn(EditorViewModel& model, bool on) {
    if (!clipActionsReady(model) || model.coordinator()->zooms().autoZoomsOn() == on) return;
    model.coordinator()->zooms().setAutoZoomsOn(on);
    model.afterEdit();
}

void EditorClipActions::undo(EditorViewModel& model) {
    Editor::EditorCoordinator* coordinator = model.coordinator();
    if (coordinator && coordinator->timeline().canUndo())
        stepHistory(model, [coordinator] { coordinator->timeline().undo(); });
}

void EditorClipActions::redo(EditorViewModel& model) {
    Editor::EditorCoordinator* coordinator = model.coordinator();
    if (coordinator && coordinator->timeline().canRedo())
        stepHistory(model, [coordinator] { coordinator->timeline().redo(); });
}

void EditorClipActions::toggleMuted(EditorViewModel& model) { model.playback().setMuted(!model.playback().isMuted()); }

EditorClipMute EditorClipActions::muteState(const EditorViewModel& model, const Editor::EditorClip& clip) {
    return EditorTimelineState::clipMute(model.sound(), model.coordinator(), clip);
}

} // namespace App
