#include "app/Editor/Sound/EditorSoundActions.h"

#include "Editor/Audio/VoiceCleanupProject.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Model/ReadyEdit.h"
#include "app/Editor/Timeline/EditorClipActions.h"

#include <QPointer>

#include <cmath>
#include <exception>
#include <functional>

namespace App {

namespace {

using SoundTargetValue = EditorSoundTarget;

using Coordinator = Editor::EditorCoordinator;
using Sound = Editor::TimelineRecordingSound;

// One field of the selected video clip's sound, changed as one edit unless it already has the value.
template <typename Value>
void changeClipSound(EditorViewModel& model, Value value, void (*set)(Sound&, Value)) {
    ModelCallbacks::readyEdit(model, [set](Coordinator& c, Value value) {
        return c.audio().changeSelectedClipSound([&](Sound& sound) { set(sound, value); });
    })(value);
}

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
    if (auto clip = coordinator->clips().selectedClip())
        return SoundTargetValue{SoundTargetValue::Kind::video, clip, {}, 0};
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
    changeClipSound<double>(model, volume, [](Sound& sound, double value) { sound.micVolume = value; });
}

void EditorSoundActions::setClipMicMuted(EditorViewModel& model, bool muted) {
    changeClipSound<bool>(model, muted, [](Sound& sound, bool value) { sound.micMuted = value; });
}

void EditorSoundActions::setClipSystemVolume(EditorViewModel& model, double volume) {
    changeClipSound<double>(model, volume, [](Sound& sound, double value) { sound.systemVolume = value; });
}

void EditorSoundActions::setClipSystemMuted(EditorViewModel& model, bool muted) {
    changeClipSound<bool>(model, muted, [](Sound& sound, bool value) { sound.systemMuted = value; });
}

void EditorSoundActions::setClipVoiceCleanup(EditorViewModel& model, bool on) {
    changeClipSound<bool>(model, on, [](Sound& sound, bool value) { sound.voiceCleanup = value; });
}

void EditorSoundActions::applySoundToAllClips(EditorViewModel& model) {
    SoundTargetValue target = soundTarget(model);
    if (target.kind == SoundTargetValue::Kind::video) {
        ModelCallbacks::readyEdit(model, [](Coordinator& c, const QUuid& clip) {
            c.audio().applySoundToAllClips(clip);
            return true;
        })(target.clip->clipID);
    } else if (target.kind == SoundTargetValue::Kind::voice) {
        ModelCallbacks::readyEdit(model, [](Coordinator& c, const QUuid& clip) {
            c.audio().applyVoiceSettingsToAll(clip);
            return true;
        })(target.audioClip->id);
    }
}

QCoro::Task<void> EditorSoundActions::fitSelectedMusicToVideo(EditorViewModel& model) {
    return fitMusic(QPointer<EditorViewModel>(&model));
}

QCoro::Task<void> EditorSoundActions::fitMusic(QPointer<EditorViewModel> self) {
    if (!self || !self->isReady()) co_return;
    auto clip = EditorClipActions::selectedAudioClip(*self);
    if (!clip || !clip->isMusic) co_return;
    std::optional<std::string> failure;
    try {
        auto fitting = ModelCallbacks::importStep(
            *self, [&clip](Editor::EditorCoordinator& c) { return c.audio().fitMusicToVideo(clip->id); });
        if (fitting) co_await std::move(*fitting);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!self) co_return;
    if (failure) {
        self->notices().setAddClipError(*failure);
        co_return;
    }
    ModelCallbacks::landEdit(*self);
}

} // namespace App
