#include "app/Editor/Inspector/EditorInspectorState.h"

#include "Editor/Audio/VoiceCleanupProject.h"
#include "Editor/Coordinator/EditorCoordinator.h"

#include <algorithm>

namespace App {
namespace {

using Sound = EditorInspectorState::Sound;

EditorInspectorState::Zoom zoomOf(const Editor::EditorCoordinator& coordinator) {
    EditorInspectorState::Zoom zoom;
    zoom.autoZoomsOn = coordinator.zooms().autoZoomsOn();
    zoom.autoZoomCount = coordinator.zooms().autoZoomCount();
    zoom.zoomCount = coordinator.zooms().zoomRegionCount();
    zoom.selected = coordinator.zooms().selectedZoom();
    return zoom;
}

std::optional<Editor::EditorClip> selectedVideoClip(const Editor::EditorCoordinator& coordinator) {
    if (coordinator.audio().selectedAudioClipID()) return std::nullopt;
    return coordinator.clips().selectedClip();
}

std::optional<Editor::EditorAudioClip> selectedAudioClip(const Editor::EditorCoordinator& coordinator) {
    auto id = coordinator.audio().selectedAudioClipID();
    if (!id) return std::nullopt;
    for (const auto& row : {coordinator.audio().audioClips(), coordinator.audio().musicClips()})
        for (const Editor::EditorAudioClip& clip : row)
            if (clip.id == *id) return clip;
    return std::nullopt;
}

// What the sound tab edits: two or more clips of any row together, else the one audio clip, else the one video
// clip; zoom regions never count.
Sound soundOf(const Editor::EditorCoordinator& coordinator, const std::set<std::string>& cleanedKeys) {
    Sound sound;
    auto items = coordinator.clips().selectedItems();
    auto clips = std::count_if(items.begin(), items.end(), [](const Editor::TimelineSelectedItem& item) {
        return item.kind != Editor::TimelineSelectedItem::Kind::zoom;
    });
    if (clips >= 2) {
        sound.target = Sound::Target::several;
        sound.count = int(clips);
    } else if (auto audio = selectedAudioClip(coordinator)) {
        sound.target = audio->isMusic ? Sound::Target::music : Sound::Target::voice;
        sound.cleaned = cleanedKeys.contains(audio->sourceID);
        sound.rowMuted = coordinator.audio().isRowMuted(audio->isMusic ? Editor::TimelineMuteRow::music
                                                                       : Editor::TimelineMuteRow::voice);
        sound.audioClip = std::move(audio);
    } else if (auto clip = selectedVideoClip(coordinator)) {
        sound.target = Sound::Target::video;
        sound.cleaned = cleanedKeys.contains(Editor::voiceCleanupKey(clip->sourceID));
        sound.rowMuted = coordinator.audio().isRowMuted(Editor::TimelineMuteRow::clips);
        sound.clip = std::move(clip);
    }
    return sound;
}

EditorInspectorState::Facecam facecamOf(const Editor::EditorCoordinator& coordinator) {
    EditorInspectorState::Facecam facecam;
    facecam.hasCamera = coordinator.clips().hasAnyCamera();
    facecam.anchor = coordinator.look().facecamAnchor();
    facecam.shape = coordinator.look().facecamShape();
    facecam.sizePercent = coordinator.look().facecamSizePercent();
    facecam.anchors = Editor::EditorLook::facecamAnchorNames();
    facecam.shapes = Editor::EditorLook::facecamShapeNames();
    auto clip = selectedVideoClip(coordinator);
    if (clip && clip->hasCamera) facecam.clip = std::move(clip);
    return facecam;
}

} // namespace

EditorInspectorState EditorInspectorState::make(EditorInspectorTab tab, const Editor::EditorCoordinator* coordinator,
                                                Editor::VoiceCleanupJobs::Status cleanup,
                                                std::set<std::string> cleanedKeys,
                                                Editor::CaptionJobs::Status captions) {
    EditorInspectorState state;
    state.tab = tab;
    state.ready = coordinator != nullptr;
    for (const std::string& name : Editor::EditorLook::backgroundNames())
        state.background.choices.push_back({name, Editor::EditorLook::backgroundSwatch(name)});
    state.facecam.anchors = Editor::EditorLook::facecamAnchorNames();
    state.facecam.shapes = Editor::EditorLook::facecamShapeNames();
    state.cursor.styles = Editor::EditorLook::cursorStyleNames();
    state.sound.cleanup = std::move(cleanup);
    state.captions.status = std::move(captions);
    if (!coordinator) return state;

    state.zoom = zoomOf(*coordinator);
    state.background.current = coordinator->look().currentBackgroundName();
    state.cursor.visible = coordinator->look().cursorVisible();
    state.cursor.style = coordinator->look().currentCursorStyle();
    state.cursor.size = coordinator->look().cursorSize();
    state.crop = {coordinator->look().cropRect(), coordinator->look().hasCrop()};
    state.facecam = facecamOf(*coordinator);
    Sound sound = soundOf(*coordinator, cleanedKeys);
    sound.cleanup = state.sound.cleanup;
    state.sound = std::move(sound);
    state.captions.on = coordinator->captionsOn();
    state.captions.style = coordinator->captions().captionStyle();
    // Only the captions tab lists the blocks, and placing every word of a long transcript is not free.
    if (tab == EditorInspectorTab::captions) state.captions.blocks = coordinator->captions().captionBlocks();
    return state;
}

} // namespace App
