#include "app/Editor/Window/EditorViewBindings.h"

#include "app/Editor/Common/ModelCallbacks.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Model/ReadyEdit.h"
#include "app/Editor/Timeline/EditorClipActions.h"

namespace App {

using ModelCallbacks::whileModelLives;

EditorHeaderActions EditorViewBindings::header(EditorViewModel& model) {
    EditorHeaderActions actions;
    actions.undo = whileModelLives(model, &EditorClipActions::undo);
    actions.redo = whileModelLives(model, &EditorClipActions::redo);
    actions.saveToFile = whileModelLives(model.exportModel(), &EditorExportModel::openExportPanel);
    actions.share = whileModelLives(model.exportModel(), &EditorExportModel::openSharePanel);
    return actions;
}

EditorToolRailActions EditorViewBindings::toolRail(EditorViewModel& model) {
    EditorToolRailActions actions;
    actions.toggleTranscript = whileModelLives(model, [](EditorViewModel& self) {
        self.transcript().setShowsTranscript(!self.transcript().showsTranscript());
    });
    actions.split = whileModelLives(model, &EditorClipActions::splitAtPlayhead);
    // The playhead is read at the click, so the zoom lands where the playhead stands then, also while playing.
    actions.addZoom = ModelCallbacks::readyEditAtPlayhead(model, &EditorClipActions::addZoom);
    return actions;
}

EditorTransportBar::Actions EditorViewBindings::transport(EditorViewModel& model) {
    EditorTransportBar::Actions actions;
    actions.togglePlay = whileModelLives(model.playback(), &EditorPlaybackModel::togglePlay);
    actions.toggleMuted = whileModelLives(model, &EditorClipActions::toggleMuted);
    actions.setClipSpeed = whileModelLives(model, &EditorClipActions::setClipSpeed);
    actions.deleteSelected = whileModelLives(model, &EditorClipActions::deleteSelected);
    return actions;
}

std::function<void()> EditorViewBindings::dismissMicBanner(EditorViewModel& model) {
    return whileModelLives(model, [](EditorViewModel& self) { self.notices().setMicBannerDismissed(true); });
}

std::function<void()> EditorViewBindings::dismissEditorNotice(EditorViewModel& model) {
    return whileModelLives(model, [](EditorViewModel& self) { self.notices().setEditorNotice(std::nullopt); });
}

} // namespace App
