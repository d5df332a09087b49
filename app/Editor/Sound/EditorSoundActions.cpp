#include "app/Editor/Sound/EditorSoundActions.h"

#include "Editor/Audio/VoiceCleanupProject.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Timeline/EditorClipActions.h"

#include <QPointer>

#include <cmath>
#include <exception>
#include <functional>

namespace App {

namespace {

using SoundTargetValue = EditorSoundTarget;

bool soundActionsReady(const EditorViewModel& model) {
    return model.phase() == EditorViewModel::LoadPhase::ready && model.coordinator();
}

// One field of the selected video clip's sound, changed as one edit unless it already has the value.
void changeClipSound(EditorViewModel& model, const std::function<void(Editor::TimelineRecordingSound&)>& change) {
    if (!soundActionsReady(model)) return;
    auto clip = EditorClipActions::selectedClip(model);
    if (!clip) return;
    Editor::TimelineRecordingSound sound = clip->sound;
    change(sound);
    if (sound == clip->sound) return;
    model.coordinator()->audio().setClipSound(clip->clipID, sound);
    model.afterEdit();
}

// A volume that is not a number is no change anyone asked for.
bool isSoundVolume(double volume) { return std::isfinite(volume); }

} // namespace

EditorSoundTarget EditorSoundActions::soundTarget(const EditorViewModel& model) {
    const Editor::EditorCoordinator* coordinator = model.coordinator();
    int withSound = 0;
    if (coordinator)
        for (const auto& item : coordinator->clips().selectedItems())
            if (item.kind != Editor::TimelineSelectedItem::Kind::zoom) ++withSound;
    if (withSound >= 2) return SoundTargetValue{SoundTargetValue::Kind::several, {}, {}, withSound};
    if (auto audio = EditorClipActions::selectedAudioClip(model))
        return SoundTargetValue{
            audio->isMusic ? SoundTargetValue::Kind::music : SoundTargetValue::Kind::voice, {}, audio, 0};
    if (!coordinator) return {};
    auto index = coordinator->clips().selectedClipIndex();
    if (!index) return {};
    for (const auto& clip : coordinator->clips().clips())
        if (clip.index == *index) return SoundTargetValue{SoundTargetValue::Kind::video, clip, {}, 0};
    return {};
}

bool EditorSoundActions::soundTabEnabled(const EditorViewModel& model) {
    SoundTargetValue target = soundTarget(model);
    if (target.kind != SoundTargetValue::Kind::video) return true;
    const auto& roles = model.sound().audioRoles();
    auto entry = roles.find(Editor::voiceCleanupKey(target.clip->sourceID));
    return entry == roles.end() || entry->second.microphone || entry->second.systemAudio;
}

void EditorSoundActions::setClipMicVolume(EditorViewModel& model, double volume) {
    if (isSoundVolume(volume)) changeClipSound(model, [volume](auto& sound) { sound.micVolume = volume; });
}

void EditorSoundActions::setClipMicMuted(EditorViewModel& model, bool muted) {
    changeClipSound(model, [muted](auto& sound) { sound.micMuted = muted; });
}

void EditorSoundActions::setClipSystemVolume(EditorViewModel& model, double volume) {
    if (isSoundVolume(volume)) changeClipSound(model, [volume](auto& sound) { sound.systemVolume = volume; });
}

void EditorSoundActions::setClipSystemMuted(EditorViewModel& model, bool muted) {
    changeClipSound(model, [muted](auto& sound) { sound.systemMuted = muted; });
}

void EditorSoundActions::setClipVoiceCleanup(EditorViewModel& model, bool on) {
    changeClipSound(model, [on](auto& sound) { sound.voiceCleanup = on; });
}

void EditorSoundActions::applySoundToAllClips(EditorViewModel& model) {
    if (!soundActionsReady(model)) return;
    SoundTargetValue target = soundTarget(model);
    if (target.kind == SoundTargetValue::Kind::video) {
        model.coordinator()->audio().applySoundToAllClips(target.clip->clipID);
        model.afterEdit();
    } else if (target.kind == SoundTargetValue::Kind::voice) {
        model.coordinator()->audio().applyVoiceSettingsToAll(target.audioClip->id);
        model.afterEdit();
    }
}

QCoro::Task<void> EditorSoundActions::fitSelectedMusicToVideo(EditorViewModel& model) {
    return fitMusic(QPointer<EditorViewModel>(&model));
}

QCoro::Task<void> EditorSoundActions::fitMusic(QPointer<EditorViewModel> self) {
    if (!self || !soundActionsReady(*self)) co_return;
    auto clip = EditorClipActions::selectedAudioClip(*self);
    if (!clip || !clip->isMusic) co_return;
    std::optional<std::string> failure;
    try {
        auto fitting = self->coordinator()->audio().fitMusicToVideo(clip->id);
        co_await std::move(fitting);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!self) co_return;
    if (failure) {
        self->notices().setAddClipError(*failure);
        co_return;
    }
    self->afterEdit();
}

} // namespace App
