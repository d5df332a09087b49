#include "app/Editor/Inspector/EditorInspectorBindings.h"

#include "app/Common/Detached.h"
#include "app/Editor/Common/ModelCallbacks.h"
#include "app/Editor/Model/ReadyEdit.h"
#include "app/Editor/Sound/EditorSoundActions.h"
#include "app/Editor/Timeline/EditorClipActions.h"

namespace App {

namespace {

using Coordinator = Editor::EditorCoordinator;
using ModelCallbacks::readyEdit;
using ModelCallbacks::whileModelLives;

void bindZoomTab(EditorInspectorActions& actions, EditorViewModel& model) {
    actions.setAutoZoomsOn = whileModelLives(model, &EditorClipActions::setAutoZoomsOn);
    actions.setZoomAmount = readyEdit(model, [](Coordinator& c, double amount) {
        c.zooms().setSelectedZoomAmount(amount);
        return true;
    });
    actions.setZoomSoftness = readyEdit(model, [](Coordinator& c, double softness) {
        c.zooms().setSelectedZoomSoftness(softness);
        return true;
    });
    actions.setZoomFollowsCursor = readyEdit(model, [](Coordinator& c, bool follows) {
        c.zooms().setSelectedZoomFollowsCursor(follows);
        return true;
    });
    actions.removeZoom = readyEdit(model, [](Coordinator& c) {
        c.zooms().removeSelectedZoom();
        return true;
    });
}

// The background and cursor tabs.
void bindLookTabs(EditorInspectorActions& actions, EditorViewModel& model) {
    actions.applyBackground = readyEdit(model, [](Coordinator& c, const std::string& name) {
        c.look().applyBackground(name);
        return true;
    });

    actions.setCursorVisible = readyEdit(model, [](Coordinator& c, bool visible) {
        c.look().setCursorVisible(visible);
        return true;
    });
    actions.setCursorStyle = readyEdit(model, [](Coordinator& c, const std::string& style) {
        c.look().setCursorStyle(style);
        return true;
    });
    actions.setCursorSize = readyEdit(model, [](Coordinator& c, double size) {
        c.look().setCursorSize(size);
        return true;
    });
}

void bindCropTab(EditorInspectorActions& actions, EditorViewModel& model) {
    actions.applyCrop = readyEdit(model, [](Coordinator& c, const Editor::Rect& rect) {
        c.look().applyCrop(rect);
        return true;
    });
    actions.clearCrop = readyEdit(model, [](Coordinator& c) {
        c.look().clearCrop();
        return true;
    });
}

// The facecam tab, with the clip's camera layout.
void bindFacecamTab(EditorInspectorActions& actions, EditorViewModel& model) {
    actions.setFacecamShape = readyEdit(model, [](Coordinator& c, const std::string& shape) {
        c.look().setFacecamShape(shape);
        return true;
    });
    actions.setFacecamAnchor = readyEdit(model, [](Coordinator& c, const std::string& anchor) {
        c.look().setFacecamAnchor(anchor);
        return true;
    });
    actions.setFacecamSizePercent = readyEdit(model, [](Coordinator& c, double percent) {
        c.look().setFacecamSizePercent(percent);
        return true;
    });
    actions.setClipCameraLayout =
        readyEdit(model, [](Coordinator& c, const QUuid& clipID, Editor::TimelineCameraLayout layout) {
            c.clips().setClipCameraLayout(clipID, layout);
            return true;
        });
}

void bindSoundTab(EditorInspectorActions& actions, EditorViewModel& model) {
    actions.setClipMicVolume = whileModelLives(model, &EditorSoundActions::setClipMicVolume);
    actions.setClipMicMuted = whileModelLives(model, &EditorSoundActions::setClipMicMuted);
    actions.setClipSystemVolume = whileModelLives(model, &EditorSoundActions::setClipSystemVolume);
    actions.setClipSystemMuted = whileModelLives(model, &EditorSoundActions::setClipSystemMuted);
    actions.setClipVoiceCleanup = whileModelLives(model, &EditorSoundActions::setClipVoiceCleanup);
    actions.setAudioClipVolume = readyEdit(model, [](Coordinator& c, const QUuid& id, double volume) {
        c.audio().setAudioClipVolume(id, volume);
        return true;
    });
    actions.setAudioClipMuted = readyEdit(model, [](Coordinator& c, const QUuid& id, bool muted) {
        c.audio().setAudioClipMuted(id, muted);
        return true;
    });
    actions.setAudioClipCleanup = readyEdit(model, [](Coordinator& c, const QUuid& id, bool on) {
        c.audio().setAudioClipCleanup(id, on);
        return true;
    });
    actions.applySoundToAllClips = whileModelLives(model, &EditorSoundActions::applySoundToAllClips);
    actions.fitSelectedMusicToVideo = ModelCallbacks::readyImport(
        model, [](EditorViewModel& self) { runDetached(EditorSoundActions::fitSelectedMusicToVideo(self)); });
}

void bindCaptionsTab(EditorInspectorActions& actions, EditorViewModel& model) {
    actions.setCaptionsOn = readyEdit(model, [](Coordinator& c, bool on) {
        c.captions().setCaptionsOn(on);
        return true;
    });
    actions.setCaptionStyle = readyEdit(model, [](Coordinator& c, Editor::TimelineCaptionStyle style) {
        c.captions().setCaptionStyle(style);
        return true;
    });
    actions.editCaption =
        readyEdit(model, [](Coordinator& c, const Editor::CaptionBlock& block, const std::string& text) {
            c.captions().editCaption(block, text);
            return true;
        });
}

} // namespace

EditorInspectorState EditorInspectorBindings::state(EditorViewModel& model) {
    EditorInspectorState state =
        EditorInspectorState::make(model.activeTab(), model.coordinator(), model.voiceCleanup().status(),
                                   model.voiceCleanup().cleanedKeys(), model.captionJobs().status());
    state.ready = model.isReady();
    state.zoom.autoZoomProblem = EditorClipActions::autoZoomProblemMessage(model);
    state.soundTabEnabled = EditorSoundActions::soundTabEnabled(model);
    return state;
}

EditorInspectorActions EditorInspectorBindings::actions(EditorViewModel& model) {
    EditorInspectorActions actions;
    actions.selectTab = whileModelLives(model, &EditorViewModel::setActiveTab);
    bindZoomTab(actions, model);
    bindLookTabs(actions, model);
    bindCropTab(actions, model);
    bindFacecamTab(actions, model);
    bindSoundTab(actions, model);
    bindCaptionsTab(actions, model);
    return actions;
}

} // namespace App
