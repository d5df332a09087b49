#include "app/Editor/Canvas/EditorCanvasBindings.h"

#include "app/Common/RevealFile.h"
#include "app/Editor/Common/ModelCallbacks.h"
#include "app/Editor/Model/EditorPlaybackModel.h"

namespace App {

EditorCanvasActions EditorCanvasBindings::actions(EditorPlaybackModel& playback) {
    EditorCanvasActions actions;
    actions.togglePlay = ModelCallbacks::whileModelLives(playback, &EditorPlaybackModel::togglePlay);
    actions.reveal = [](const std::filesystem::path& file) { revealFile(file); };
    return actions;
}

} // namespace App
