#include "app/Editor/Timeline/EditorClipActions.h"

#include "Editor/Audio/VoiceCleanupProject.h"
#include "Editor/TimelineEdits/AutoZoomTelemetryProblem.h"
#include "app/Editor/Captions/EditorTranscriptActions.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Model/ReadyEdit.h"
#include "app/Editor/Timeline/EditorTimelineState.h"

#include <algorithm>
#include <cmath>

namespace App {

namespace {

using SelectionItem = Editor::TimelineSelectedItem;

// An undo or redo is no zoom: the after-edit step scales the view to the new length as for any edit (the seconds
// on screen stay), and then the zoom and scroll the person had come back. Without that, undoing a long addition
// would zoom the view in and could leave the playhead, clamped to the shorter timeline, off screen.
template <typename Step>
void stepHistory(EditorViewModel& model, Step step) {
    const double zoom = model.timelineView().zoom();
    const double start = model.timelineView().start();
    bool stepped = false;
    ModelCallbacks::readyEdit(model,
                              [&](Editor::EditorCoordinator& coordinator) { return stepped = step(coordinator); })();
    if (stepped) model.timelineView().restore(zoom, start);
}

} // namespace

void EditorClipActions::splitAtPlayhead(EditorViewModel& model) {
    ModelCallbacks::readyEditAtPlayhead(
        model, [](Editor::EditorCoordinator& c, double playhead) { return c.clips().splitSelection(playhead); })();
}

bool EditorClipActions::canDeleteSelected(const EditorViewModel& model) {
    return model.coordinator() && model.coordinator()->clips().canDeleteSelection();
}

void EditorClipActions::deleteSelected(EditorViewModel& model) {
    if (model.transcript().showsTranscript() && model.transcript().selection()) {
        EditorTranscriptActions::deleteTranscriptSelection(model);
        return;
    }
    ModelCallbacks::readyEdit(model, [](Editor::EditorCoordinator& c) { return c.clips().deleteSelection(); })();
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
    ModelCallbacks::readyEditAtPlayhead(model, [](Editor::EditorCoordinator& c, double playhead, double speed) {
        return c.setSelectionSpeed(speed, playhead);
    })(speed);
}

void EditorClipActions::cycleClipSpeed(EditorViewModel& model) {
    ModelCallbacks::readyEditAtPlayhead(
        model, [](Editor::EditorCoordinator& c, double playhead) { return c.cycleSelectionSpeed(playhead); })();
}

void EditorClipActions::selectAudioClip(EditorViewModel& model, const QUuid& id, std::optional<double> at) {
    if (!model.isReady()) return;
    model.transcript().clearSelection();
    if (at) model.playback().seek(*at);
    ModelCallbacks::changeSelection(model, [&id](Editor::EditorCoordinator& c) { c.audio().selectAudioClip(id); });
    model.setActiveTab(EditorInspectorTab::sound);
}

void EditorClipActions::toggleSelection(EditorViewModel& model, const SelectionItem& item) {
    if (!model.isReady()) return;
    model.transcript().clearSelection();
    model.exportModel().hidePanels();
    ModelCallbacks::changeSelection(model, [&item](Editor::EditorCoordinator& c) { c.clips().toggleSelected(item); });
    model.announce();
}

void EditorClipActions::selectClip(EditorViewModel& model, int index) {
    if (!model.isReady()) return;
    model.transcript().clearSelection();
    ModelCallbacks::changeSelection(model, [index](Editor::EditorCoordinator& c) {
        if (const auto id = c.clips().clipID(index)) c.clips().selectClip(*id);
    });
    model.announce();
}

void EditorClipActions::selectClipAtOutputTime(EditorViewModel& model, double time) {
    if (!model.isReady()) return;
    model.transcript().clearSelection();
    model.playback().seek(time);
    const double playhead = model.playback().currentTime();
    ModelCallbacks::changeSelection(
        model, [playhead](Editor::EditorCoordinator& c) { c.clips().selectClipAtOutputTime(playhead); });
    model.announce();
}

void EditorClipActions::selectZoom(EditorViewModel& model, const QUuid& id) {
    model.transcript().clearSelection();
    model.exportModel().hidePanels();
    model.setActiveTab(EditorInspectorTab::zoom);
    ModelCallbacks::changeSelection(model, [&id](Editor::EditorCoordinator& c) { c.zooms().selectZoom(id); });
    model.announce();
}

void EditorClipActions::deselect(EditorViewModel& model) {
    model.transcript().clearSelection();
    ModelCallbacks::changeSelection(model, [](Editor::EditorCoordinator& c) { c.zooms().clearZoomSelection(); });
    model.announce();
}

std::optional<Editor::EditorClip> EditorClipActions::selectedClip(const EditorViewModel& model) {
    const Editor::EditorCoordinator* coordinator = model.coordinator();
    if (!coordinator || coordinator->audio().selectedAudioClipID()) return std::nullopt;
    return coordinator->clips().selectedClip();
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

std::optional<std::string> EditorClipActions::autoZoomProblemMessage(const EditorViewModel& model) {
    if (model.phase() == EditorViewModel::LoadPhase::analyzing || !model.coordinator()) return std::nullopt;
    auto problem = model.coordinator()->zooms().autoZoomTelemetryProblem();
    if (!problem) return std::nullopt;
    return Editor::message(*problem);
}

void EditorClipActions::setAutoZoomsOn(EditorViewModel& model, bool on) {
    ModelCallbacks::readyEdit(model, [](Editor::EditorCoordinator& c, bool on) {
        if (c.zooms().autoZoomsOn() == on) return false;
        c.zooms().setAutoZoomsOn(on);
        return true;
    })(on);
}

void EditorClipActions::undo(EditorViewModel& model) {
    stepHistory(model, [](Editor::EditorCoordinator& c) {
        if (!c.timeline().canUndo()) return false;
        c.timeline().undo();
        return true;
    });
}

void EditorClipActions::redo(EditorViewModel& model) {
    stepHistory(model, [](Editor::EditorCoordinator& c) {
        if (!c.timeline().canRedo()) return false;
        c.timeline().redo();
        return true;
    });
}

bool EditorClipActions::addZoom(Editor::EditorCoordinator& coordinator, double playhead) {
    return coordinator.zooms().addManualZoom(playhead).has_value();
}

void EditorClipActions::toggleMuted(EditorViewModel& model) { model.playback().setMuted(!model.playback().isMuted()); }

EditorClipMute EditorClipActions::muteState(const EditorViewModel& model, const Editor::EditorClip& clip) {
    return EditorTimelineState::clipMute(model.sound(), model.coordinator(), clip);
}

} // namespace App
